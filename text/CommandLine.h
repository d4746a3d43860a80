#pragma once
#include <string>

namespace form {

// The argument at `index` (0 is the program name) of a command-line text,
// with one pair of enclosing quotation marks removed; empty when absent.
// The 8-bit and the UTF-16 text are scanned by the same rules, unit by unit.
std::string CommandArgument(const char* text, int index);
std::wstring CommandArgument(const wchar_t* text, int index);

}  // namespace form

namespace form {

// Whether a command-line argument asks for the usage: "/?", "-h" or
// "--help", exactly, in any case.
bool IsHelpRequest(const std::wstring& argument);

}  // namespace form
