// The main window's message hook: dropped files and Escape. It never
// consumes a message and never writes the result.
#include "PellLoader.h"

#include <shellapi.h>

#include "FileInfo.h"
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
    if (open != nullptr) faulted = !GuardedListOpnFile(open, PluginWindow, path);
  }
  DragFinish(drop);
  if (faulted) ShowError(MainForm.handle, "Exception in ListOpnFile");
}

}  // namespace

bool FormMessage(form::Message& message, LRESULT&) {
  switch (message.message) {
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(message.wParam));
      break;
    case WM_KEYDOWN:
      // The whole value is compared: Escape with any other bits set is not Escape.
      if (message.wParam == VK_ESCAPE) form::RequestClose(MainForm);
      break;
  }
  return false;
}
