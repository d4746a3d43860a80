#include "SystemLibrary.h"

#include <windows.h>

#include "Strings.h"

void* SystemEntry(const wchar_t* library, const char* entry) {
  wchar_t path[MAX_PATH + 32];  // room for a short file name after the folder
  UINT n = GetSystemDirectoryW(path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  AppendString(AppendString(path + n, L"\\"), library);
  HMODULE module = LoadLibraryW(path);
  return module != nullptr ? reinterpret_cast<void*>(GetProcAddress(module, entry)) : nullptr;
}
