#pragma once
#include <string>

namespace form {

// The argument at `index` (0 is the program name) of a command-line text,
// with one pair of enclosing quotation marks removed; empty when absent.
std::string CommandArgument(const char* text, int index);

}  // namespace form
