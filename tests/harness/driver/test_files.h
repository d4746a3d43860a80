// Files of a test's own folder, read and written whole; by UTF-16 name, or
// by an 8-bit one in the code page.
#pragma once
#include <cstdint>
#include <string>

namespace pelltest {

bool WriteBytes(const std::string& path, const std::string& bytes);
// Empty when the file cannot be read; shared, so a file still open works.
std::string ReadBytes(const std::string& path);
bool PathExists(const std::string& path);
// -1 when missing.
int64_t SizeOf(const std::string& path);
// A file of this size, sparse where the volume can, so that 4 GiB cost nothing.
bool MakeSizedFile(const std::string& path, int64_t size);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
std::string ReadBytes(const std::wstring& path);
bool PathExists(const std::wstring& path);
int64_t SizeOf(const std::wstring& path);
bool MakeSizedFile(const std::wstring& path, int64_t size);
// Removes a folder (ending with a backslash) and all it holds.
bool RemoveTree(const std::string& dir);
// A new, empty folder <parent><stem>-<n>\ (parent ending with a backslash),
// its name taken by no other process, even one of another Wine prefix,
// whose process ids repeat this one's; empty when none can be made.
std::string NewFolderIn(const std::string& parent, const std::string& stem);

}  // namespace pelltest
