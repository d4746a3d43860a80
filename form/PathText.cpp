/*
 * Finds a path's folder by searching its bytes alone.
 */
#include "PathText.h"

namespace form {

std::string FolderOf(const std::string& path) {
  size_t cut = path.find_last_of(":\\/");
  if (cut == std::string::npos) return std::string();
  // The + 1 keeps the separator: "C:a.txt" gives "C:".
  return path.substr(0, cut + 1);
}

}  // namespace form
