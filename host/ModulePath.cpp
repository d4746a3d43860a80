#include "ModulePath.h"

std::string WholeModulePath(ModulePathQuery query) {
  std::string path;
  // A cut path would name another folder, and a library would then be
  // loaded from there.
  for (unsigned long size = 261; size <= 0x100000; size *= 2) {
    path.resize(size);
    unsigned long length = query(path.data(), size);
    if (length < size) {
      path.resize(length);
      return path;
    }
  }
  return std::string();
}
