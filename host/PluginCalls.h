#pragma once
// The plug-in boundary: finding an entry point, and every call into one
// inside the exception guard.
#include <windows.h>

#include "Lister.h"
#include "PluginGuard.h"

// The module's export of that name, typed by the interface's declaration.
template <typename Proc>
Proc* FindExport(HMODULE module, const char* name) {
  return reinterpret_cast<Proc*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
#define FIND_EXPORT(module, entry) FindExport<decltype(entry)>(module, #entry)

// Calls an entry point inside the guard. False when an exception escaped
// the plug-in; `result` is then left as it was.
template <typename Result, typename Proc, typename... Args>
bool GuardedResult(Result& result, Proc* proc, Args... args) {
  Result answer{};
  if (!guard::Call([&] { answer = proc(args...); })) return false;
  result = answer;
  return true;
}

// The same for an entry point whose result is not used.
template <typename Proc, typename... Args>
bool GuardedCall(Proc* proc, Args... args) {
  return guard::Call([&] { proc(args...); });
}

// ListLoad or ListLoadW with this host's show flags.
bool GuardedListLoad(ListLoadProc* listLoad, HWND parent, char* file, HWND& window);
bool GuardedListLoad(ListLoadWProc* listLoad, HWND parent, WCHAR* file, HWND& window);
// ListCloseWindow when the plug-in offers it, else DestroyWindow when
// `mayDestroy` allows it.
bool GuardedCloseWindow(HMODULE module, HWND window, bool mayDestroy);
