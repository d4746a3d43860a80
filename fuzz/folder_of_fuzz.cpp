// The folder of a path is a prefix of it that ends in a separator (or is
// empty), and what follows it holds no separator.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "PathText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path(reinterpret_cast<const char*>(data), size);
  std::string folder = form::FolderOf(path);
  if (path.compare(0, folder.size(), folder) != 0) abort();
  if (!folder.empty() && std::string(":\\/").find(folder.back()) == std::string::npos) abort();
  if (path.find_first_of(":\\/", folder.size()) != std::string::npos) abort();
  return 0;
}
