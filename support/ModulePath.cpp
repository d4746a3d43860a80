#include "ModulePath.h"

#include <windows.h>

#include "PathText.h"

namespace {

template <typename Char>
std::basic_string<Char> Whole(unsigned long (*query)(Char*, unsigned long)) {
  // A cut path would name another folder, and a library would then be
  // loaded from there.
  for (unsigned long size = 261; size <= 0x100000; size *= 2) {
    std::basic_string<Char> path(size, Char());
    unsigned long length = query(path.data(), size);
    if (length < size) return std::basic_string<Char>(path.data(), length);
  }
  return {};
}

}  // namespace

std::string WholeModulePath(ModulePathQuery query) { return Whole(query); }
std::wstring WholeModulePath(WideModulePathQuery query) { return Whole(query); }

std::wstring WideExeFolderOf() {
  std::wstring path = WholeModulePath(
      [](wchar_t* buffer, unsigned long size) -> unsigned long { return GetModuleFileNameW(nullptr, buffer, size); });
  return form::FolderOf(path);
}
