#include "ModulePath.h"

#include <windows.h>

#include "PathText.h"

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

std::string ExeFolderOf() {
  std::string path = WholeModulePath(
      [](char* buffer, unsigned long size) -> unsigned long { return GetModuleFileNameA(nullptr, buffer, size); });
  return form::FolderOf(path);
}
