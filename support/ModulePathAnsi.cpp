// The 8-bit form of the exe's folder, for the tests and benchmarks. In a
// file of its own: the exe takes the UTF-16 form only, and the linker keeps
// the imports of every object it pulls in.
#include <windows.h>

#include "ModulePath.h"
#include "PathText.h"

std::string ExeFolderOf() {
  std::string path = WholeModulePath(
      [](char* buffer, unsigned long size) -> unsigned long { return GetModuleFileNameA(nullptr, buffer, size); });
  return form::FolderOf(path, [](unsigned char byte) { return IsDBCSLeadByte(byte) != 0; });
}
