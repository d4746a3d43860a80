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
HWND OpenView(HWND parentWin, MappedFile& f) {
  View* v = static_cast<View*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(View)));
  if (!v || !RegisterViewClass()) {
    if (v) HeapFree(GetProcessHeap(), 0, v);
    FreeFile(f);
    return nullptr;
  }
  *v = View{};
  v->file = f;
  v->hex = StartsInHex(v->file);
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
  }
  return TRUE;
}

__declspec(dllexport) HWND WINAPI ListLoad(HWND parentWin, char* fileToLoad, int /*showFlags*/) {
  MappedFile f;
  if (!fileToLoad || !LoadFile(fileToLoad, f)) return nullptr;
  return OpenView(parentWin, f);
}

__declspec(dllexport) HWND WINAPI ListLoadW(HWND parentWin, WCHAR* fileToLoad, int /*showFlags*/) {
  MappedFile f;
  if (!fileToLoad || !LoadFile(fileToLoad, f)) return nullptr;
  return OpenView(parentWin, f);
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

}  // extern "C"
