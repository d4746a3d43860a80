#pragma once
#include <string>

namespace form {

// The path up to and including its last ':', '\' or '/'; empty when it has none.
std::string FolderOf(const std::string& path);

}  // namespace form
