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

// How the user reads the file, over what it says of itself; Auto is what
// it says. Ansi and Oem differ only in the code page's table.
enum class Charset : uint8_t { Auto, Ansi, Oem, Utf8, Utf16LE, Utf16BE };
// The selection: bytes of the document between the anchor and the caret.
struct Selection {
  uint32_t anchor = 0, caret = 0;
  bool dragging = false;
  uint32_t goal = kNone;  // the column Up and Down keep to through shorter lines
};

// A row of a wrapped line that a paint or a walk reached, to resume from.
struct WrapResume {
  uint32_t line = kNone, row = 0;
  Cursor at;
};

// Starts of every kMarkStep-th row of one long line, as walks found them,
// so that going back up a wrapped long line does not walk it from its start.
inline constexpr uint32_t kMarkStep = 1024;
struct RowMarks {
  uint32_t line = kNone;
  Cursor* at = nullptr;  // at[j]: the start of row j * kMarkStep; `count` known
  uint32_t count = 0, cap = 0;
};

// Rows of the lines while wrapping: firstRow[i] is line i's first row.
struct Wrapping {
  bool on = false;
  uint32_t cellsPerRow = 0;
  uint32_t* firstRow = nullptr;  // lines + 1 entries
  uint32_t total = 0;
  WrapResume resume[kResumePoints];
  RowMarks marks;
};

// What one row of the window shows.
struct RowSpan {
  uint32_t line = kNone;  // kNone: below the last row
  Line text{};
  Cursor start;           // the row's first cell (no wrap: the cell at the left edge)
  uint32_t firstCol = 0;  // the column at the window's left edge
  Cursor end;             // wrap: the next row's start; no wrap: the line's end
  bool lastOfLine = true;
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
  bool hex = false;                 // rows of bytes instead of lines
  Charset charset = Charset::Auto;  // until another file is opened
  UINT dpi = 0;                     // the font's
  Script script = Script::Other;    // the text's, which the font follows
  Selection sel;
  Wrapping wrap;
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
// One font per DPI and character set, made at its first use and kept for
// the process; an East Asian set the system has no font for gets the
// default one.
const SharedFont& FontFor(UINT dpi, BYTE charset);
BYTE CharsetOf(Script script);
// The window's DPI where the system tells, else the screen's.
UINT DpiOf(HWND wnd);
// Switches the window's font to the one for `dpi` and its text's script.
void FollowDpi(View& v, UINT dpi);
// Judges the script of the text anew and follows it.
void FollowScript(View& v);
void FreeSharedFont();

// View.cpp
// The ANSI and the OEM code page's tables, once per process.
void BuildAnsiTable();
// The code page's table that the text is shown through: the one place that
// chooses between the ANSI and the OEM one.
const CodePage* CodePageTable(const View& v);
void ShowFile(View& v, MappedFile& f);
void OnSize(View& v);
void Paint(View& v);
void OnScroll(View& v, int bar, WPARAM wp);
void OnWheel(View& v, int delta, bool horizontal);
bool OnKey(View& v, WPARAM key, LPARAM lp);
void ScrollView(View& v, int64_t top, int64_t left);
// Rows the view scrolls through: lines, their wrapped rows, or rows of bytes.
uint32_t RowCount(const View& v);
RowSpan RowAt(View& v, uint32_t row);

// WrapView.cpp: rows of wrapped lines.
void SetWrap(View& v, bool on);
void Rewrap(View& v);  // after the width or the file changed
void FreeWrap(View& v);
RowSpan WrapRowAt(View& v, uint32_t row);
// The row that holds byte `offset` of the document.
uint32_t RowOfOffset(View& v, uint32_t offset);
// The first byte the top row shows, to find it again when the rows change.
uint32_t TopByte(View& v);

// Selection.cpp: the selection, the caret keys, the mouse and the clipboard.
bool CopySelection(View& v);
void SelectAll(View& v);
void ClearSelection(View& v);
void Select(View& v, uint32_t anchor, uint32_t caret);
// Scrolls bytes [from, to) of the document into view, their start first.
void RevealRange(View& v, uint32_t from, uint32_t to);
// Ctrl+A, Ctrl+C, W and the Shift keys; false for keys it does not take.
bool OnSelectionKey(View& v, WPARAM key);
void OnMouseDown(View& v, int x, int y, bool shift);
void OnMouseMove(View& v, int x, int y);
void OnMouseUp(View& v);
void OnDoubleClick(View& v, int x, int y);
void PaintSelection(View& v, HDC dc, const RowSpan& span, const RECT& row, const wchar_t* text,
                    UINT n, const INT* dx);

// Find.cpp: ListSearchText's work on a view.
int SearchView(View& v, const wchar_t* text, int flags);
void FreeSearchTables();
// The rest of the index in bounded steps on the window's timer, which
// comes only when no input and no paint waits.
inline constexpr UINT_PTR kIndexTimer = 1;
void StartIndexing(View& v);
// Completes the index now, for what needs every line: wrapped rows, a search,
// the selection's keys and its text.
void FinishIndex(View& v);
void IndexStep(View& v);

// HexView.cpp
void PaintHex(View& v);

// Modes.cpp: text or hex, and the encoding; each keeps the top of the view
// on the same bytes.
bool StartsInHex(const MappedFile& f);
void SetHex(View& v, bool on);
bool SetCharset(View& v, Charset c);
// The same, chosen by the user: a mode is remembered.
void UserSetsHex(View& v, bool on);

// Menu.cpp: the context menu and the keys of its rows.
void ShowContextMenu(View& v, LPARAM at);
bool OnCommand(View& v, UINT id);
bool OnCommandKey(View& v, WPARAM key);

// Settings.cpp: the viewer's section of the host's settings file.
struct ViewerSettings {
  bool wrap = false;
  bool hex = false;
};
inline constexpr char kWrapSetting[] = "Wrap";  // 0 or 1
inline constexpr char kModeSetting[] = "Mode";  // 0 text, 1 hex
// The file's name in the ANSI code page, at most `room` bytes, not
// necessarily ended; empty or null: no settings file.
void SetSettingsFile(const char* name, size_t room);
// The settings as the file has them now; defaults without a file.
ViewerSettings LoadSettings();
// Writes one setting at once; nothing without a file.
void SaveSetting(const char* key, int value);

// Window.cpp
HINSTANCE Self();
bool RegisterViewClass();
void UnregisterViewClass();
// Creates the window that takes over `v`; on failure `v` is still the
// caller's unless the window got far enough to free it.
HWND CreateViewWindow(HWND parent, View* v, bool& adopted);
View* ViewOf(HWND wnd);

}  // namespace pell::viewer
