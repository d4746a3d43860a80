// The plug-in's exported entry points, typed by the lister interface.
#include "Fallback.h"
#include "Follow.h"
#include "Font.h"
#include "Lister.h"
#include "Modes.h"
#include "Notice.h"
#include "OpenFailure.h"
#include "Scoped.h"
#include "Search.h"
#include "Selection.h"
#include "Settings.h"
#include "StatusLine.h"
#include "Sync.h"
#include "SystemText.h"
#include "Window.h"

using namespace pell::viewer;

namespace {

// An 8-bit text of the ANSI code page in UTF-16, on the heap; null when it
// converts to nothing or memory runs out.
scoped::HeapBuffer<wchar_t> WideOf(const char* text) {
  int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) return {};
  scoped::HeapBuffer<wchar_t> wide(static_cast<size_t>(length));
  if (!wide || MultiByteToWideChar(CP_ACP, 0, text, -1, wide.get(), length) != length) return {};
  return wide;
}

// A view window of the loaded file, which it then owns; null on failure,
// the file freed.
HWND OpenView(HWND parentWin, MappedFile& f, const wchar_t* path, int showFlags, bool noFile = false) {
  View* v = static_cast<View*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(View)));
  if (!v || !RegisterViewClass()) {
    if (v) HeapFree(GetProcessHeap(), 0, v);
    FreeFile(f);
    return nullptr;
  }
  *v = View{};
  v->file = f;
  v->noFile = noFile;
  SetFileName(*v, path);
  // One read of the settings file for all.
  ViewerSettings saved = LoadSettings();
  v->statusLine = saved.statusLine;
  v->gutter = saved.gutter;
  v->layout.hex = StartsInHex(v->file, saved);
  v->points = saved.points;
  // Wrapped from the first size on, so that no other scroll range shows.
  v->layout.wrap.on = (showFlags & lcp_wraptext) != 0 || saved.wrap;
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
  if (v->layout.wrap.on && !v->layout.wrap.firstRow) Resize(*v, true);
  SetFocus(wnd);
  return wnd;
}

// A host started without a file gives an empty name: the view then shows
// no file, and how to open one.
HWND OpenEmptyView(HWND parentWin, int showFlags) {
  MappedFile f;
  if (!OpenDocument(nullptr, 0, f.doc)) return nullptr;
  return OpenView(parentWin, f, L"", showFlags, true);
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // A class left registered would point into the unloaded image.
  if (reason == DLL_PROCESS_DETACH && !reserved) {
    UnregisterViewClass();
    FreeSharedFont();
    FreeFallbackFonts();
    FreeSearchTables();
  }
  return TRUE;
}

// An 8-bit name is the code page's form of a UTF-16 one: the file is
// opened by that, as by every other name.
__declspec(dllexport) HWND WINAPI ListLoad(HWND parentWin, char* fileToLoad, int showFlags) {
  MappedFile f;
  if (!fileToLoad) return nullptr;
  if (!fileToLoad[0]) return OpenEmptyView(parentWin, showFlags);
  scoped::HeapBuffer<wchar_t> name = WideOf(fileToLoad);
  if (!name || !LoadFile(name.get(), f, CodePageOf(false))) return nullptr;
  return OpenView(parentWin, f, name.get(), showFlags);
}

__declspec(dllexport) HWND WINAPI ListLoadW(HWND parentWin, WCHAR* fileToLoad, int showFlags) {
  MappedFile f;
  if (fileToLoad && !fileToLoad[0]) return OpenEmptyView(parentWin, showFlags);
  if (!fileToLoad || !LoadFile(fileToLoad, f, CodePageOf(false))) return nullptr;
  return OpenView(parentWin, f, fileToLoad, showFlags);
}

__declspec(dllexport) void WINAPI ListCloseWindow(HWND listWin) {
  if (ViewOf(listWin)) DestroyWindow(listWin);
}

__declspec(dllexport) int WINAPI ListOpnFile(HWND listWin, char* fileToLoad) {
  View* v = ViewOf(listWin);
  MappedFile f;
  if (!v || !fileToLoad) return LISTPLUGIN_ERROR;
  scoped::HeapBuffer<wchar_t> name = WideOf(fileToLoad);
  if (!name) return LISTPLUGIN_ERROR;
  SetLastError(0);
  if (!LoadFile(name.get(), f, CodePageOf(false))) {
    SayNotOpened(*v, name.get(), GetLastError());
    return LISTPLUGIN_ERROR;
  }
  // The encoding chosen was for the file before; the mode is chosen anew.
  v->charset = Charset::Auto;
  v->caretPlaced = false;
  v->caretColumn.offset = kNoOffset;
  SetFileName(*v, name.get());
  SetNotice(*v, nullptr);
  ShowFile(*v, f, StartsInHex(f, LoadSettings()));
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
  int result = LISTPLUGIN_ERROR;
  if (v) OnViewBytes(*v, [&] { result = SearchView(*v, searchString, searchParameter); });
  return result;
}

// The 8-bit text is in the ANSI code page.
__declspec(dllexport) int WINAPI ListSearchText(HWND listWin, char* searchString, int searchParameter) {
  View* v = ViewOf(listWin);
  if (!v || !searchString) return LISTPLUGIN_ERROR;
  scoped::HeapBuffer<wchar_t> wide = WideOf(searchString);
  int result = LISTPLUGIN_ERROR;
  if (wide && wide.get()[0]) OnViewBytes(*v, [&] { result = SearchView(*v, wide.get(), searchParameter); });
  return result;
}

__declspec(dllexport) int WINAPI ListSendCommand(HWND listWin, int command, int parameter) {
  View* v = ViewOf(listWin);
  if (!v) return LISTPLUGIN_ERROR;
  int result = LISTPLUGIN_ERROR;
  OnViewBytes(*v, [&] {
    switch (command) {
      case lc_copy: result = CopySelection(*v) ? LISTPLUGIN_OK : LISTPLUGIN_ERROR; break;
      case lc_selectall:
        SelectAll(*v);
        result = LISTPLUGIN_OK;
        break;
      case lc_newparams:
        SetWrap(*v, (parameter & lcp_wraptext) != 0);
        result = LISTPLUGIN_OK;
        break;
    }
  });
  return result;
}

}  // extern "C"
