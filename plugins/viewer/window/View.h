// The state of one viewer window: its file, its layout, the font it draws
// with, the selection and the reading chosen. Types only; each unit of the
// window declares its functions in its own header.
#pragma once

#include <windows.h>

#include "Layout.h"
#include "MappedFile.h"

namespace pell::viewer {

// How the user reads the file, over what it says of itself; Auto is what
// it says. Ansi, Oem and Page differ only in the code page's table; Page
// is the one the user chose by number.
enum class Charset : uint8_t { Auto, Ansi, Oem, Utf8, Utf16LE, Utf16BE, Page };

// The code page 8-bit text is read in: CP_ACP, CP_OEMCP or `chosen`.
inline uint32_t PageIdOf(Charset c, uint32_t chosen) {
  return c == Charset::Oem ? CP_OEMCP : c == Charset::Page ? chosen : CP_ACP;
}

// The selection: bytes of the document between the anchor and the caret.
struct Selection {
  FileOffset anchor = 0, caret = 0;
  bool dragging = false;
  int dragX = 0, dragY = 0;  // where the pointer was at the drag's last move
  uint32_t goal = kNone;     // the column Up and Down keep to through shorter lines
  FileOffset From() const { return anchor < caret ? anchor : caret; }
  FileOffset To() const { return anchor < caret ? caret : anchor; }
};

// The last search, whose matches the paint marks; empty: none. A longer
// text is searched but not marked.
inline constexpr int kMaxMarkedUnits = 255;
struct LastSearch {
  wchar_t text[kMaxMarkedUnits + 1] = {};
  bool matchCase = false, wholeWords = false;
};

// The font's size in points before the user zooms.
inline constexpr int kDefaultPoints = 10;

struct View {
  HWND wnd = nullptr;
  MappedFile file;
  Layout layout;
  HFONT font = nullptr;
  int cellWidth = 8, cellHeight = 16;
  int wheelV = 0, wheelH = 0;
  Charset charset = Charset::Auto;  // until another file is opened
  UINT dpi = 0;                     // the font's
  Script script = Script::Other;    // the text's, which the font follows
  int points = kDefaultPoints;      // the font's size, zoomed
  int wheelZoom = 0;
  LastSearch lastSearch;
  uint32_t pageId = 0;  // with Charset::Page
  Selection sel;
  bool stale = false;        // rows are due for repaint: their pixels must not be scrolled
  bool noFile = false;       // opened without a file: the first row says how to open one
  DWORD barsDueAt = 0;       // when the background index may set the scroll bars again
  wchar_t notice[160] = {};  // the status line's word for the user, empty when none
  // The status line, the gutter and the caret.
  bool statusLine = true, gutter = false;
  uint32_t gutterCells = 0;  // the gutter's width while it is shown
  bool caretPlaced = false;  // a click put the caret: the arrows move it
  bool caretMade = false;    // the system caret, while the window has the focus
  // The caret's column as last counted, for the byte and the reading it
  // was counted in: a long line is not walked again at each paint.
  struct {
    FileOffset offset = kNoOffset;
    uint32_t column = 0;
    const CodePage* page = nullptr;
    Encoding encoding = Encoding::Ansi;
  } caretColumn;
  wchar_t name[MAX_PATH] = {};  // the file's, without its folder
  // The one place that chooses the code page.
  uint32_t PageId() const { return PageIdOf(charset, pageId); }
};

}  // namespace pell::viewer
