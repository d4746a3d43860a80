// The state of one viewer window: its file, its layout, the font it draws
// with, the selection and the reading chosen. Types only; each unit of the
// window declares its functions in its own header.
#pragma once

#include <windows.h>

#include "Layout.h"
#include "MappedFile.h"

namespace pell::viewer {

// How the user reads the file, over what it says of itself; Auto is what
// it says. Ansi and Oem differ only in the code page's table.
enum class Charset : uint8_t { Auto, Ansi, Oem, Utf8, Utf16LE, Utf16BE };

// The selection: bytes of the document between the anchor and the caret.
struct Selection {
  uint32_t anchor = 0, caret = 0;
  bool dragging = false;
  int dragX = 0, dragY = 0;  // where the pointer was at the drag's last move
  uint32_t goal = kNone;     // the column Up and Down keep to through shorter lines
  uint32_t From() const { return anchor < caret ? anchor : caret; }
  uint32_t To() const { return anchor < caret ? caret : anchor; }
};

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
  Selection sel;
  bool stale = false;  // rows are due for repaint: their pixels must not be scrolled
  DWORD barsDueAt = 0;  // when the background index may set the scroll bars again
  wchar_t notice[160] = {};  // the status line's word for the user, empty when none
  // The one place that chooses between the ANSI and the OEM code page.
  bool ReadsOem() const { return charset == Charset::Oem; }
};

}  // namespace pell::viewer
