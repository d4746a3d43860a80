#include "FindDialog.h"

#include <commdlg.h>
#include <dlgs.h>

#include "PellLoader.h"
#include "PluginCall.h"
#include "Report.h"
#include "Strings.h"
#include "SystemLibrary.h"

namespace {

using FindTextProc = HWND WINAPI(FINDREPLACEW*);

const WORD kMaxText = 256;

// Made when the dialog first opens: a run that never searches carries none of it.
struct FindState {
  FINDREPLACEW find;  // the open dialog's
  wchar_t text[kMaxText];
  wchar_t searchedText[kMaxText];  // of the last search; another text starts anew
  DWORD options = FR_DOWN;         // what the dialog last said
};
FindState* g_state = nullptr;
UINT g_findMessage = 0;
// Loaded on first use: start-up does not pay for the dialog library.
FindTextProc* g_findText = nullptr;

bool PluginSearchesText() {
  return g_pluginModule != nullptr && g_pluginWindow != nullptr &&
         (FIND_EXPORT(g_pluginModule, ListSearchTextW) != nullptr ||
          FIND_EXPORT(g_pluginModule, ListSearchText) != nullptr);
}

// A plug-in with a search dialog of its own is asked first; false when the
// host's is wanted after all.
bool ItsOwnDialog(int findNext) {
  if (g_pluginModule == nullptr || g_pluginWindow == nullptr) return false;
  ListSearchDialogProc* dialog = FIND_EXPORT(g_pluginModule, ListSearchDialog);
  if (dialog == nullptr) return false;
  int answer = LISTPLUGIN_ERROR;
  CallPlugin("ListSearchDialog", [&] { answer = dialog(g_pluginWindow, findNext); });
  return answer != LISTPLUGIN_ERROR;
}

FindTextProc* LoadFindText() {
  if (g_findText == nullptr) g_findText = reinterpret_cast<FindTextProc*>(SystemEntry(L"comdlg32.dll", "FindTextW"));
  return g_findText;
}

void Search(int flags) {
  int answer = LISTPLUGIN_OK;
  bool ok = false;
  const char* fault = "ListSearchTextW";
  // A plug-in may take the focus to its own control inside the call: the
  // dialog the user typed into stays the active window.
  HWND dialog = g_mainForm.dialog;
  bool dialogActive = dialog != nullptr && GetActiveWindow() == dialog;
  if (ListSearchTextWProc* searchW = FIND_EXPORT(g_pluginModule, ListSearchTextW)) {
    ok = CallPlugin(nullptr, [&] { answer = searchW(g_pluginWindow, g_state->text, flags); });
  } else if (ListSearchTextProc* search = FIND_EXPORT(g_pluginModule, ListSearchText)) {
    fault = "ListSearchText";
    char text[kMaxText * 2];
    if (WideCharToMultiByte(CP_ACP, 0, g_state->text, -1, text, sizeof text, nullptr, nullptr) == 0) text[0] = 0;
    ok = CallPlugin(nullptr, [&] { answer = search(g_pluginWindow, text, flags); });
  }
  if (dialogActive && IsWindow(dialog)) {
    SetActiveWindow(dialog);
    SetFocus(GetDlgItem(dialog, edt1));
  }
  // Kept before any box: a search from the dialog while it is open goes on
  // from this one.
  AppendString(g_state->searchedText, g_state->text);
  if (!ok) {
    ShowFault(fault);
  } else if (answer == LISTPLUGIN_ERROR) {
    // Not an error of the run: the exit code stays as it is.
    wchar_t box[kMaxText + 32];
    AppendString(AppendString(box, L"Text not found:\r"), g_state->text);
    TextBox(g_mainForm.handle, box, MB_ICONINFORMATION);
  }
}

int FlagsOf(DWORD dialogFlags, bool backwards) {
  int flags = 0;
  if (g_state->searchedText[0] == 0 || !SameString(g_state->searchedText, g_state->text)) flags |= lcs_findfirst;
  if (dialogFlags & FR_MATCHCASE) flags |= lcs_matchcase;
  if (dialogFlags & FR_WHOLEWORD) flags |= lcs_wholewords;
  if (backwards) flags |= lcs_backwards;
  return flags;
}

}  // namespace

bool PluginSearches() {
  return PluginSearchesText() ||
         (g_pluginModule != nullptr && FIND_EXPORT(g_pluginModule, ListSearchDialog) != nullptr);
}

void OpenFind() {
  if (!PluginSearches() || ItsOwnDialog(0) || !PluginSearchesText()) return;
  if (g_mainForm.dialog != nullptr) {
    SetActiveWindow(g_mainForm.dialog);
    return;
  }
  FindTextProc* findText = LoadFindText();
  if (findText == nullptr) return;
  if (g_state == nullptr) g_state = new FindState{};
  if (g_findMessage == 0) g_findMessage = RegisterWindowMessageW(FINDMSGSTRINGW);
  g_state->find = FINDREPLACEW{};
  g_state->find.lStructSize = sizeof g_state->find;
  g_state->find.hwndOwner = g_mainForm.handle;
  g_state->find.Flags = g_state->options & (FR_DOWN | FR_MATCHCASE | FR_WHOLEWORD);
  g_state->find.lpstrFindWhat = g_state->text;
  g_state->find.wFindWhatLen = kMaxText;
  g_mainForm.dialog = findText(&g_state->find);
}

void RepeatFind(bool backwards) {
  if (BoxOpen() || (!backwards && ItsOwnDialog(1))) return;
  if (g_state == nullptr || g_state->text[0] == 0 || !PluginSearchesText()) return;
  Search(FlagsOf(g_state->options, backwards));
}

bool OnFindMessage(UINT message, LPARAM lParam) {
  if (g_findMessage == 0 || message != g_findMessage || g_state == nullptr) return false;
  const FINDREPLACEW* find = reinterpret_cast<const FINDREPLACEW*>(lParam);
  if (find->Flags & FR_DIALOGTERM) {
    g_mainForm.dialog = nullptr;
  } else if ((find->Flags & FR_FINDNEXT) && PluginSearchesText() && !BoxOpen()) {
    g_state->options = find->Flags;
    Search(FlagsOf(g_state->options, (g_state->options & FR_DOWN) == 0));
  }
  return true;
}
