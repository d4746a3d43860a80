// The plug-in's exported entry points, typed by the lister interface.
#include "Lister.h"
#include "View.h"

using namespace pell::viewer;

namespace pell::viewer {
// MappedFile.cpp, beside the 8-bit form that View.h declares.
bool LoadFile(const wchar_t* path, MappedFile& out);
}  // namespace pell::viewer

namespace {

// A view window of the loaded file, which it then owns; null on failure,
// the file freed.
HWND OpenView(HWND parentWin, MappedFile& f, int showFlags) {
  View* v = static_cast<View*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(View)));
  if (!v || !RegisterViewClass()) {
    if (v) HeapFree(GetProcessHeap(), 0, v);
    FreeFile(f);
    return nullptr;
  }
  *v = View{};
  v->file = f;
  // One read of the settings file for both.
  ViewerSettings saved = LoadSettings();
  v->hex = LooksBinary(v->file.bytes, v->file.size) || saved.hex;
  // Wrapped from the first size on, so that no other scroll range shows.
  v->wrap.on = (showFlags & lcp_wraptext) != 0 || saved.wrap;
  BuildAnsiTable();
  bool adopted = false;
  HWND wnd = CreateViewWindow(parentWin, v, adopted);
  if (!wnd) {
    // Once the window took the view, its WM_NCDESTROY has freed it.
    if (!adopted) {
      FreeFile(v->file);
      HeapFree(GetProcessHeap(), 0, v);
    }
    return nullptr;
  }
  if (v->wrap.on && !v->wrap.firstRow) OnSize(*v);
  SetFocus(wnd);
  return wnd;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // A class left registered would point into the unloaded image.
  if (reason == DLL_PROCESS_DETACH && !reserved) {
    UnregisterViewClass();
    FreeSharedFont();
    FreeSearchTables();
  }
  return TRUE;
}

__declspec(dllexport) HWND WINAPI ListLoad(HWND parentWin, char* fileToLoad, int showFlags) {
  MappedFile f;
  if (!fileToLoad || !LoadFile(fileToLoad, f)) return nullptr;
  return OpenView(parentWin, f, showFlags);
}

__declspec(dllexport) HWND WINAPI ListLoadW(HWND parentWin, WCHAR* fileToLoad, int showFlags) {
  MappedFile f;
  if (!fileToLoad || !LoadFile(fileToLoad, f)) return nullptr;
  return OpenView(parentWin, f, showFlags);
}

__declspec(dllexport) void WINAPI ListCloseWindow(HWND listWin) {
  if (ViewOf(listWin)) DestroyWindow(listWin);
}

__declspec(dllexport) int WINAPI ListOpnFile(HWND listWin, char* fileToLoad) {
  View* v = ViewOf(listWin);
  MappedFile f;
  if (!v || !fileToLoad || !LoadFile(fileToLoad, f)) return LISTPLUGIN_ERROR;
  // The encoding chosen was for the file before; the mode is chosen anew.
  v->charset = Charset::Auto;
  v->hex = StartsInHex(f);
  ShowFile(*v, f);
  return LISTPLUGIN_OK;
}

// Called before ListLoad; a host that never calls it keeps no settings.
__declspec(dllexport) void WINAPI ListSetDefaultParams(ListDefaultParamStruct* params) {
  if (!params || params->size < int(sizeof *params)) {
    SetSettingsFile(nullptr, 0);
    return;
  }
  SetSettingsFile(params->DefaultIniName, sizeof params->DefaultIniName);
}

__declspec(dllexport) int WINAPI ListSearchTextW(HWND listWin, WCHAR* searchString, int searchParameter) {
  View* v = ViewOf(listWin);
  return v ? SearchView(*v, searchString, searchParameter) : LISTPLUGIN_ERROR;
}

// The 8-bit text is in the ANSI code page.
__declspec(dllexport) int WINAPI ListSearchText(HWND listWin, char* searchString, int searchParameter) {
  View* v = ViewOf(listWin);
  if (!v || !searchString) return LISTPLUGIN_ERROR;
  int length = MultiByteToWideChar(CP_ACP, 0, searchString, -1, nullptr, 0);
  if (length <= 1) return LISTPLUGIN_ERROR;
  HANDLE heap = GetProcessHeap();
  wchar_t* wide = static_cast<wchar_t*>(HeapAlloc(heap, 0, sizeof(wchar_t) * size_t(length)));
  if (!wide) return LISTPLUGIN_ERROR;
  int result = MultiByteToWideChar(CP_ACP, 0, searchString, -1, wide, length) == length
                   ? SearchView(*v, wide, searchParameter)
                   : LISTPLUGIN_ERROR;
  HeapFree(heap, 0, wide);
  return result;
}

__declspec(dllexport) int WINAPI ListSendCommand(HWND listWin, int command, int parameter) {
  View* v = ViewOf(listWin);
  if (!v) return LISTPLUGIN_ERROR;
  switch (command) {
    case lc_copy:
      return CopySelection(*v) ? LISTPLUGIN_OK : LISTPLUGIN_ERROR;
    case lc_selectall:
      SelectAll(*v);
      return LISTPLUGIN_OK;
    case lc_newparams:
      SetWrap(*v, (parameter & lcp_wraptext) != 0);
      return LISTPLUGIN_OK;
    default:
      return LISTPLUGIN_ERROR;
  }
}

}  // extern "C"
