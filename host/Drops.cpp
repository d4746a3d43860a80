// A file dropped onto the main window, shown in the plug-in's window.
#include "Drops.h"

#include "FileInfo.h"
#include "HeldBack.h"
#include "PellLoader.h"
#include "PluginCalls.h"
#include "Report.h"

namespace {

const int64_t MaxDroppedFileSize = 1000000;  // a decimal million
const UINT kMaxDroppedPath = 256;            // what ListOpnFile takes

enum class Outcome { Ignored, Shown, NotShown, Faulted };

// Plug-ins that lack this host's ListOpnFile load the next file the way
// file managers ask them to. `fault` is the box for an exception.
Outcome LoadNext(char* path, const char*& fault) {
  int answer = LISTPLUGIN_OK;
  bool ok = true;
  if (ListLoadNextProc* next = FIND_EXPORT(PluginModule, ListLoadNext)) {
    fault = "Exception in ListLoadNext";
    ok = GuardedResult(answer, next, MainForm.handle, PluginWindow, path, static_cast<int>(lcp_forceshow));
  } else if (ListLoadNextWProc* nextW = FIND_EXPORT(PluginModule, ListLoadNextW)) {
    fault = "Exception in ListLoadNextW";
    wchar_t wide[kMaxDroppedPath + 1];
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, kMaxDroppedPath + 1) == 0) return Outcome::Ignored;
    ok = GuardedResult(answer, nextW, MainForm.handle, PluginWindow, wide, static_cast<int>(lcp_forceshow));
  } else {
    return Outcome::Ignored;
  }
  if (!ok) return Outcome::Faulted;
  return answer == LISTPLUGIN_ERROR ? Outcome::NotShown : Outcome::Shown;
}

Outcome HandOn(char* path, const char*& fault) {
  if (ListOpnFileProc* open = FIND_EXPORT(PluginModule, ListOpnFile)) {
    fault = "Exception in ListOpnFile";
    return GuardedCall(open, PluginWindow, path) ? Outcome::Shown : Outcome::Faulted;
  }
  return LoadNext(path, fault);
}

}  // namespace

void OnDropFiles(HDROP drop) {
  char path[kMaxDroppedPath + 1] = {};
  // A cut path names another file, or none: hand on only a whole one.
  UINT length = DragQueryFileA(drop, 0, nullptr, 0);
  bool whole = length <= kMaxDroppedPath && DragQueryFileA(drop, 0, path, sizeof path) == length;
  Outcome outcome = Outcome::Ignored;
  const char* fault = "";
  if (whole && form::FileSize(path) <= MaxDroppedFileSize && PluginModule != nullptr) {
    EnterPluginCall();
    outcome = HandOn(path, fault);
    LeavePluginCall();
  }
  DragFinish(drop);
  if (outcome == Outcome::Faulted) ShowError(MainForm.handle, fault);
  if (outcome == Outcome::NotShown) ShowError(MainForm.handle, std::string("Could not load file:\r") + path);
}
