#include "OpenDialog.h"

#include <windows.h>
#include <commdlg.h>

#include "Drops.h"
#include "PellLoader.h"
#include "SystemLibrary.h"

namespace {

// Room for any path the dialog gives; the rules of a drop then judge it.
const DWORD kMaxChosenPath = 1024;

}  // namespace

void ChooseFileToOpen() {
  if (g_pluginModule == nullptr || g_pluginWindow == nullptr) return;
  auto* openFileName =
      reinterpret_cast<BOOL(WINAPI*)(OPENFILENAMEW*)>(SystemEntry(L"comdlg32.dll", "GetOpenFileNameW"));
  if (openFileName == nullptr) return;
  wchar_t chosen[kMaxChosenPath];
  chosen[0] = 0;
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = g_mainForm.handle;
  dialog.lpstrFilter = L"All files\0*.*\0";
  dialog.lpstrFile = chosen;
  dialog.nMaxFile = kMaxChosenPath;
  // The current folder is the user's: the dialog leaves it as it was.
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!openFileName(&dialog)) return;
  OpenAsDropped(chosen);
}
