// The main window's message hook: dropped files and Escape, and what must
// wait while a plug-in call runs. Only what it holds back is consumed.
#include "PellLoader.h"

#include <shellapi.h>

#include "FileInfo.h"
#include "HeldBack.h"
#include "Placement.h"
#include "PluginCalls.h"
#include "Report.h"

namespace {

const int64_t MaxDroppedFileSize = 1000000;  // a decimal million
const UINT kMaxDroppedPath = 256;            // what ListOpnFile takes

void OnDropFiles(HDROP drop) {
  char path[kMaxDroppedPath + 1] = {};
  // A cut path names another file, or none: hand on only a whole one.
  UINT length = DragQueryFileA(drop, 0, nullptr, 0);
  bool whole = length <= kMaxDroppedPath && DragQueryFileA(drop, 0, path, sizeof path) == length;
  bool faulted = false;
  if (whole && form::FileSize(path) <= MaxDroppedFileSize && PluginModule != nullptr) {
    ListOpnFileProc* open = FIND_EXPORT(PluginModule, ListOpnFile);
    if (open != nullptr) {
      EnterPluginCall();
      faulted = !GuardedListOpnFile(open, PluginWindow, path);
      LeavePluginCall();
    }
  }
  DragFinish(drop);
  if (faulted) ShowError(MainForm.handle, "Exception in ListOpnFile");
}

}  // namespace

bool FormMessage(form::Message& message, LRESULT& result) {
  switch (message.message) {
    case WM_CLOSE:
      if (!InPluginCall()) break;
      HoldBack(message.message, message.wParam, message.lParam);
      result = 0;
      return true;
    case WM_DROPFILES:
      if (InPluginCall()) {
        HoldBack(message.message, message.wParam, message.lParam);
        result = 0;
        return true;
      }
      OnDropFiles(reinterpret_cast<HDROP>(message.wParam));
      break;
    case WM_ENDSESSION:
      // The process ends after this message: the placement cannot wait for
      // the call, and nothing may be closed under it.
      if (message.wParam == 0 || !InPluginCall()) break;
      SavePlacement();
      result = 0;
      return true;
    case WM_KEYDOWN:
      // The whole value is compared: Escape with any other bits set is not Escape.
      if (message.wParam == VK_ESCAPE) form::RequestClose(MainForm);
      break;
  }
  return false;
}
