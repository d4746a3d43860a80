// What the viewer's units share: the state of one viewer window and the
// calls between the mapped file, the font, the view and the window class.
#pragma once

#include <windows.h>

#include <cstdint>

#include "Text.h"

namespace pell::viewer {

// Lines longer than this keep where the last paint stopped, so that paging
// through a one-line file does not walk it from its start again.
inline constexpr uint32_t kLongLine = 4096;
inline constexpr int kResumePoints = 8;

struct MappedFile {
  uint8_t* bytes = nullptr;  // a view of the file, or a copy of a small one
  bool copied = false;
  uint32_t size = 0;
  Document doc;
};

// Where the last paint of a long line began its cells.
struct ResumePoint {
  uint32_t line = kNone;
  Cursor at;
};

struct View {
  HWND wnd = nullptr;
  MappedFile file;
  HFONT font = nullptr;
  int cellWidth = 8, cellHeight = 16;
  uint32_t top = 0, left = 0;
  uint32_t rows = 1, cols = 1;  // whole rows and columns that fit
  uint32_t width = 0;           // columns of the widest line known
  int wheelV = 0, wheelH = 0;
  ResumePoint resume[kResumePoints];
  bool stale = false;  // rows are due for repaint: their pixels must not be scrolled
};

// MappedFile.cpp
bool LoadFile(const char* path, MappedFile& out);
void FreeFile(MappedFile& f);

// Font.cpp: one font for every window of the process.
struct SharedFont {
  HFONT handle = nullptr;
  bool own = false;
  int cellWidth = 8, cellHeight = 16;
};
const SharedFont& EnsureFont();
void FreeSharedFont();

// View.cpp
void BuildAnsiTable();
void ShowFile(View& v, MappedFile& f);
void OnSize(View& v);
void Paint(View& v);
void OnScroll(View& v, int bar, WPARAM wp);
void OnWheel(View& v, int delta, bool horizontal);
bool OnKey(View& v, WPARAM key, LPARAM lp);
// The rest of the index in bounded steps on the window's timer, which
// comes only when no input and no paint waits.
inline constexpr UINT_PTR kIndexTimer = 1;
void StartIndexing(View& v);
void IndexStep(View& v);

// Window.cpp
HINSTANCE Self();
bool RegisterViewClass();
void UnregisterViewClass();
// Creates the window that takes over `v`; on failure `v` is still the
// caller's unless the window got far enough to free it.
HWND CreateViewWindow(HWND parent, View* v, bool& adopted);
View* ViewOf(HWND wnd);

}  // namespace pell::viewer
