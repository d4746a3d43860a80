// A file dropped onto the main window, shown in the plug-in's window.
#include "Drops.h"

#include "PellLoader.h"
#include "PluginCall.h"
#include "PluginWindow.h"
#include "Printing.h"
#include "Report.h"
#include "VekFProc.h"

namespace {

const int64_t kMaxDroppedFileSize = 1000000;  // a decimal million
const UINT kMaxDroppedPath = 256;             // what ListOpnFile takes

// After a fault in the close, nothing is loaded over what may remain.
const char* CloseOld() { return ClosePluginWindow(false) ? nullptr : kCloseFault; }

// A plug-in that cannot show another file in its window is loaded again on
// it, as file managers do: the old window closes first. Its settings call
// is not repeated. A name it cannot take leaves the old window as it was.
Outcome Reload(FileName& name, const char*& fault) {
  Outcome outcome = LoadPluginWindow(name, CloseOld, false, fault);
  if (outcome == Outcome::Shown) FitPluginWindow();
  return outcome;
}

// Plug-ins that lack this host's ListOpnFile load the next file the way
// file managers ask them to. `fault` names the entry point of an exception,
// whose box the caller shows once the drop is released.
Outcome LoadNext(FileName& name, const char*& fault) {
  int answer = LISTPLUGIN_OK;
  bool ok = true;
  ListLoadNextProc* next = FIND_EXPORT(g_pluginModule, ListLoadNext);
  ListLoadNextWProc* nextW = FIND_EXPORT(g_pluginModule, ListLoadNextW);
  if (nextW != nullptr && (next == nullptr || !name.exact)) {
    fault = "ListLoadNextW";
    ok = CallPlugin(nullptr,
                    [&] { answer = nextW(g_mainForm.handle, g_pluginWindow, name.wide.data(), lcp_forceshow); });
  } else if (next != nullptr) {
    fault = "ListLoadNext";
    std::string ansi = AnsiFormOf(name);
    if (ansi.empty() && !name.exact) return Outcome::NoName;
    ok = CallPlugin(nullptr, [&] { answer = next(g_mainForm.handle, g_pluginWindow, ansi.data(), lcp_forceshow); });
  } else {
    return Reload(name, fault);
  }
  if (!ok) return Outcome::Faulted;
  return answer == LISTPLUGIN_ERROR ? Outcome::NotShown : Outcome::Shown;
}

Outcome HandOn(FileName& name, const char*& fault) {
  if (ListOpnFileProc* open = FIND_EXPORT(g_pluginModule, ListOpnFile)) {
    fault = "ListOpnFile";
    std::string ansi = AnsiFormOf(name);
    if (ansi.empty() && !name.exact) return Outcome::NoName;
    return CallPlugin(nullptr, [&] { open(g_pluginWindow, ansi.data()); }) ? Outcome::Shown : Outcome::Faulted;
  }
  return LoadNext(name, fault);
}

// A name the plug-in's 8-bit entry points could take whole.
bool FitsPath(const FileName& name) { return !name.exact || name.ansi.size() <= kMaxDroppedPath; }

Outcome Open(FileName& name, const char*& fault) {
  if (g_pluginModule == nullptr) return Outcome::Ignored;
  if (QueryFileSize(name.wide) > kMaxDroppedFileSize) return Outcome::TooBig;
  return HandOn(name, fault);
}

void Report(Outcome outcome, const char* fault, const FileName& name) {
  if (outcome == Outcome::Faulted) ShowFault(fault);
  if (outcome == Outcome::NotShown) ShowError(g_mainForm.handle, "Could not load file:\r", name);
  if (outcome == Outcome::NoName) ShowError(g_mainForm.handle, "The plugin cannot take this file name:\r", name);
  // The run has no error in it: the exit code stays as it is.
  if (outcome == Outcome::TooBig) {
    NameBox(g_mainForm.handle, "File too big to open by dropping:\r", name, "", MB_ICONINFORMATION);
  }
}

// `drop` is released before any box, which may wait long for the user.
void OpenDropped(const wchar_t* path, bool whole, HDROP drop) {
  FileName name = NameOf(whole ? path : L"");
  Outcome outcome = Outcome::Ignored;
  const char* fault = "";
  if (whole && FitsPath(name)) outcome = Open(name, fault);
  if (outcome == Outcome::Shown) KeepShownFile(name);
  if (drop != nullptr) DragFinish(drop);
  Report(outcome, fault, name);
}

}  // namespace

void OnDropFiles(HDROP drop) {
  wchar_t path[kMaxDroppedPath + 1] = {};
  // A cut path names another file, or none: hand on only a whole one. A
  // name's 8-bit form is never shorter than its UTF-16 one.
  UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  bool whole = length <= kMaxDroppedPath && DragQueryFileW(drop, 0, path, kMaxDroppedPath + 1) == length;
  OpenDropped(path, whole, drop);
}

void OpenAsDropped(const wchar_t* path) { OpenDropped(path, wcslen(path) <= kMaxDroppedPath, nullptr); }
