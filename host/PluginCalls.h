#pragma once
// The plug-in boundary: finding an entry point, and every call into one
// inside the exception guard.
#include <windows.h>

#include "Lister.h"

// The module's export of that name, typed by the interface's declaration.
template <typename Proc>
Proc* FindExport(HMODULE module, const char* name) {
  return reinterpret_cast<Proc*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
#define FIND_EXPORT(module, entry) FindExport<decltype(entry)>(module, #entry)

// Each returns false when an exception escaped the plug-in.
bool GuardedListLoad(ListLoadProc* listLoad, HWND parent, char* file, HWND& window);
// ListCloseWindow when the plug-in offers it, else DestroyWindow when
// `mayDestroy` allows it.
bool GuardedCloseWindow(HMODULE module, HWND window, bool mayDestroy);
bool GuardedListOpnFile(ListOpnFileProc* listOpnFile, HWND window, char* file);
