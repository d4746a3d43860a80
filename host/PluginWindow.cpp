#include "PluginWindow.h"

#include "PellLoader.h"
#include "PluginCall.h"

namespace {

// The host moves and destroys only a window it hosts: a child of the main
// window in this process. A plug-in may hand back any handle at all.
bool IsHostedWindow(HWND window) {
  DWORD process = 0;
  return window != nullptr && g_mainForm.handle != nullptr &&
         GetAncestor(window, GA_PARENT) == g_mainForm.handle &&
         GetWindowThreadProcessId(window, &process) != 0 && process == GetCurrentProcessId();
}

}  // namespace

LoadEntry PickLoad(const FileName& file) {
  ListLoadProc* narrow = FIND_EXPORT(g_pluginModule, ListLoad);
  ListLoadWProc* wide = FIND_EXPORT(g_pluginModule, ListLoadW);
  if (wide != nullptr && (narrow == nullptr || !file.exact)) return {nullptr, wide, {}, Pick::Ok};
  LoadEntry entry{narrow, nullptr, AnsiFormOf(file), Pick::Ok};
  if (narrow == nullptr) {
    entry.pick = Pick::NoEntry;
  } else if (entry.ansi.empty() && !file.exact) {
    entry.pick = Pick::NoName;
  }
  return entry;
}

const char* LoadFault(const LoadEntry& entry) {
  return entry.wide != nullptr ? "Exception in ListLoadW" : "Exception in ListLoad";
}

bool LoadPluginWindow(LoadEntry& entry, FileName& file, bool showFault) {
  return CallPlugin(showFault ? LoadFault(entry) : nullptr, [&] {
    g_pluginWindow = entry.wide != nullptr ? entry.wide(g_mainForm.handle, file.wide.data(), lcp_forceshow)
                                           : entry.narrow(g_mainForm.handle, entry.ansi.data(), lcp_forceshow);
  });
}

void FitPluginWindow() {
  if (g_pluginModule == nullptr || !IsHostedWindow(g_pluginWindow)) return;
  SetWindowPos(g_pluginWindow, HWND_TOP, 0, 0, form::ClientWidth(g_mainForm), form::ClientHeight(g_mainForm), 0);
}

bool ClosePluginWindow(bool showFault) {
  // Only the window ListLoad returned is closed: none before it has returned.
  if (g_pluginWindow == nullptr) return true;
  ListCloseWindowProc* close = FIND_EXPORT(g_pluginModule, ListCloseWindow);
  bool mayDestroy = IsHostedWindow(g_pluginWindow);
  bool ok = CallPlugin(showFault ? kCloseFault : nullptr, [&] {
    if (close != nullptr) {
      close(g_pluginWindow);
    } else if (mayDestroy) {
      DestroyWindow(g_pluginWindow);
    }
  });
  g_pluginWindow = nullptr;
  return ok;
}
