#include "OpenDialog.h"

#include <windows.h>
#include <commdlg.h>

#include "Drops.h"
#include "PellLoader.h"

namespace {

using OpenFileNameProc = BOOL WINAPI(OPENFILENAMEW*);

// Room for any path the dialog gives; the rules of a drop then judge it.
const DWORD kMaxChosenPath = 1024;

// Loaded on first use, from the system folder only, never by a bare name.
OpenFileNameProc* LoadOpenFileName() {
  static OpenFileNameProc* openFileName = nullptr;
  if (openFileName != nullptr) return openFileName;
  wchar_t path[MAX_PATH + 16];
  UINT n = GetSystemDirectoryW(path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  lstrcatW(path, L"\\comdlg32.dll");
  HMODULE library = LoadLibraryW(path);
  if (library == nullptr) return nullptr;
  openFileName = reinterpret_cast<OpenFileNameProc*>(reinterpret_cast<void*>(GetProcAddress(library, "GetOpenFileNameW")));
  return openFileName;
}

}  // namespace

void ChooseFileToOpen() {
  if (g_pluginModule == nullptr || g_pluginWindow == nullptr) return;
  OpenFileNameProc* openFileName = LoadOpenFileName();
  if (openFileName == nullptr) return;
  std::wstring chosen(kMaxChosenPath, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = g_mainForm.handle;
  dialog.lpstrFilter = L"All files\0*.*\0";
  dialog.lpstrFile = chosen.data();
  dialog.nMaxFile = kMaxChosenPath;
  // The current folder is the user's: the dialog leaves it as it was.
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!openFileName(&dialog)) return;
  chosen.resize(lstrlenW(chosen.c_str()));
  OpenAsDropped(chosen);
}
