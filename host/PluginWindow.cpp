/*
 * Opens a file in the plug-in, keeps the returned window in g_pluginWindow, and sizes, probes and
 * closes that window. The load and close calls run through CallPlugin, and a false result from it
 * becomes Faulted or false. Sizing and destroying first ask IsHostedWindow, while ListCloseWindow
 * is handed the handle as it is.
 */
#include "PluginWindow.h"

#include "PellLoader.h"
#include "PluginCall.h"

namespace {

// The host moves and destroys only a window it hosts: a child of the main
// window in this process. A plug-in may hand back any handle at all.
bool IsHostedWindow(HWND window) {
  DWORD process = 0;
  // GA_PARENT yields the immediate parent, so a window nested deeper in the main window fails too.
  return window != nullptr && g_mainForm.handle != nullptr && GetAncestor(window, GA_PARENT) == g_mainForm.handle &&
         GetWindowThreadProcessId(window, &process) != 0 && process == GetCurrentProcessId();
}

// A dead handle yields thread 0, which counts as another thread; callers therefore check the
// window first.
bool OfAnotherThread(HWND window) { return GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId(); }

}  // namespace

Outcome LoadPluginWindow(FileName& file, BeforeLoad before, bool showFault, const char*& fault) {
  ListLoadProc* narrow = FIND_EXPORT(g_pluginModule, ListLoad);
  ListLoadWProc* wide = FIND_EXPORT(g_pluginModule, ListLoadW);
  bool useWide = wide != nullptr && (narrow == nullptr || !file.exact);
  std::string ansi = useWide ? std::string() : AnsiFormOf(file);
  if (!useWide) {
    if (narrow == nullptr) return Outcome::Ignored;
    if (ansi.empty() && !file.exact) return Outcome::NoName;
  }
  // Runs only after the entry point and name are settled, so Ignored and NoName return without its
  // effects.
  fault = before();
  if (fault != nullptr) return Outcome::Faulted;
  // Set ahead of the call to name it if it faults. It stays set after success, so callers must go
  // by the outcome.
  fault = useWide ? "ListLoadW" : "ListLoad";
  if (!CallPlugin(showFault ? fault : nullptr, [&] {
        g_pluginWindow = useWide ? wide(g_mainForm.handle, file.wide.data(), lcp_forceshow)
                                 : narrow(g_mainForm.handle, ansi.data(), lcp_forceshow);
      }))
    return Outcome::Faulted;
  return g_pluginWindow != nullptr ? Outcome::Shown : Outcome::NotShown;
}

void FitPluginWindow() {
  if (g_pluginModule == nullptr || !IsHostedWindow(g_pluginWindow)) return;
  UINT flags = OfAnotherThread(g_pluginWindow) ? SWP_ASYNCWINDOWPOS : 0;
  SetWindowPos(g_pluginWindow, HWND_TOP, 0, 0, form::ClientWidth(g_mainForm), form::ClientHeight(g_mainForm), flags);
}

bool PluginThreadAnswers() {
  if (g_pluginWindow == nullptr || !IsWindow(g_pluginWindow) || !OfAnotherThread(g_pluginWindow)) return true;
  DWORD_PTR answer = 0;
  // WM_NULL asks for no work: a reply shows only that the thread still handles messages.
  return SendMessageTimeoutW(g_pluginWindow, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) != 0;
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
  // A second call now returns at the first check instead of closing the same handle twice.
  g_pluginWindow = nullptr;
  return ok;
}
