// What the in-process tests of the built Pell2.wlx share: its exports, a
// parent window to load it into, files to show, and readings of a view (its
// scroll bars, its pixels, what it copies).
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lister.h"

namespace pelltest::plugin {

struct Plugin {
  HMODULE module = nullptr;
  ListLoadProc* load = nullptr;
  ListCloseWindowProc* close = nullptr;
  ListOpnFileProc* open = nullptr;
  ListSetDefaultParamsProc* setParams = nullptr;
  ListSearchTextProc* search = nullptr;
  ListSearchTextWProc* searchW = nullptr;
  ListSendCommandProc* command = nullptr;
};

// Loaded once, from beside the test.
const Plugin& ThePlugin();

// The key-downs the parent window got, which the view passes on to a host.
struct KeySeen {
  int count = 0;
  WPARAM wp = 0;
  LPARAM lp = 0;
};
extern KeySeen g_parentKeys;

std::string Lines(int n, const char* eol = "\n");
// 64 KiB that no reader takes for text.
std::string Binary();
// `n` bytes counting up from `from`, modulo 256.
std::string Counting(int n, int from = 0);

// The settings file as a host names it; empty for none.
void SetIni(const std::string& path);

SCROLLINFO Bar(HWND w, int bar);
// The first position of the bar's last page.
int LastPageStart(const SCROLLINFO& si);

// A message as the view gets it, with Ctrl down or up.
void Send(HWND w, UINT msg, WPARAM wp, bool ctrl = false);
void Key(HWND w, WPARAM vk, bool ctrl = false);
void KeyWith(HWND w, WPARAM vk, bool shift, bool ctrl);

// The client's pixels in `r` as the screen shows them, as 0xRRGGBB, row by
// row from the top.
std::vector<DWORD> PixelsOf(HWND w, const RECT& r);
// Pixels of the rows' area (the client above the status line) that differ
// from the window colour, once it has painted.
int Ink(HWND w);
// Pixels of the client area in the selection's colour, once painted.
int Highlighted(HWND w);
// The cells of a font as the viewer measures them.
SIZE CellOf(HFONT font);
// The viewer's cell, from the font it answers with.
SIZE CellOf(HWND w);
// Whether text row `row` of the view shows exactly `text`, in the viewer's
// font and cells.
bool Shows(HWND w, int row, const std::wstring& text);
// Whether the status line at the bottom of the view reads exactly `text`,
// drawn in the viewer's font on the face colour, two pixels from its top.
bool StatusShows(HWND w, const std::wstring& text);
// The status line's pixels as shown now, and as `text` would show there.
std::vector<DWORD> StatusPixels(HWND w);
std::vector<DWORD> StatusPixelsOf(HWND w, const std::wstring& text);
// The status line's height: a cell and three pixels.
int StatusHeight(HWND w);
// Which view a window shows, by its scroll ranges: rows of 16, 8 or 4 bytes
// and the width of such a hex row, or lines.
bool InHex(HWND w, size_t size);
// What lc_copy puts on the clipboard: the selection, or the marker.
std::wstring Copied(HWND w);

class ViewerPlugin : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string Write(const std::string& name, const std::string& bytes);
  HWND Load(const std::string& path, int flags = lcp_forceshow);
  int Open(HWND w, const std::string& path);
  int Children() const;
  // A settings file of the test's own, not there yet, removed at the end;
  // the view reads it once SetIni names it.
  std::string FreshIni();

  // Lets the view's timers and idle steps run until `done`, within the timeout.
  template <typename Done>
  static bool PumpUntil(Done done, DWORD ms = 15000) {
    DWORD until = GetTickCount() + ms;
    MSG m;
    while (!done()) {
      if (int(GetTickCount() - until) > 0) return false;
      if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);
      else
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
  }

  HWND parent_ = nullptr;
  std::string dir_;
  std::vector<std::string> files_;
};

const int kLazyLines = 600000;  // about 6.6 MB

// Files larger than what ListLoad indexes: the rest comes on demand and in
// idle steps while messages flow.
class ViewerPluginLazy : public ViewerPlugin {
 protected:
  // Ink in one row of the view, in the font it names.
  static int RowInk(HWND w, int row);
};

}  // namespace pelltest::plugin
