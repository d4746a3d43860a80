#pragma once
#include <string>

namespace form {

// Whether a byte of an 8-bit text opens a double-byte character of its code
// page (IsDBCSLeadByte's question); none does in a single-byte code page.
using LeadByteTest = bool (*)(unsigned char byte);

// The path up to and including its last ':', '\' or '/'; empty when it has
// none. An 8-bit path is read character by character: the second byte of a
// double-byte character is never taken for a separator, whatever its value.
std::string FolderOf(const std::string& path, LeadByteTest isLeadByte = nullptr);
std::wstring FolderOf(const std::wstring& path);

}  // namespace form
