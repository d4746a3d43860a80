// Loads the built Pell2.wlx in process and drives it through its exports and
// window messages, as a host would: showing, scrolling, finding, selecting,
// copying and wrapping.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "Scoped.h"
#include "case_name.h"
#include "clipboard.h"
#include "plugin/plugin_fixture.h"
#include "screen_pixels.h"
#include "window_query.h"

using namespace pelltest::plugin;
using namespace pell::viewer;

namespace {

// The file mixes both kinds of line end and finishes with one, and that last one must not open a
// fourth line.
TEST_F(ViewerPlugin, ShowsAFileInAFocusedChildWindowAndClosesIt) {
  HWND w = Load(Write("three.txt", "one\r\ntwo\nthree\n"));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetParent(w), parent_);
  LONG style = GetWindowLongA(w, GWL_STYLE);
  EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL), WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL);
  EXPECT_EQ(GetFocus(), w);
  // nMax is the last index, not a count: three lines give 2, and the five letters of "three" give
  // 4.
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 2);  // three lines
  EXPECT_EQ(Bar(w, SB_HORZ).nMax, 4);  // "three"
  EXPECT_GT(Ink(w), 0);
  ThePlugin().close(w);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_TRUE(IsWindow(parent_));
  EXPECT_EQ(Children(), 0);
}

TEST_F(ViewerPlugin, EmptyFileLoadsAndShowsNothing) {
  HWND w = Load(Write("empty.txt", ""));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 0);
  EXPECT_EQ(Bar(w, SB_HORZ).nMax, 0);
  EXPECT_EQ(Ink(w), 0);
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, UnreadableFileGivesNoWindow) {
  Write("locked.txt", "secret");
  HANDLE lock = CreateFileA((dir_ + "locked.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  CreateDirectoryA((dir_ + "folder").c_str(), nullptr);
  // Four ways to fail: no such file, a folder instead of a file, a file held open without sharing,
  // and an empty name. None may leave a child window behind.
  for (std::string path : {dir_ + "missing.txt", dir_ + "folder", dir_ + "locked.txt", std::string()}) {
    EXPECT_EQ(Load(path), nullptr) << path;
  }
  CloseHandle(lock);
  EXPECT_EQ(Children(), 0);
}

TEST_F(ViewerPlugin, OpnFileReplacesTheContentInTheSameWindow) {
  std::string many = Write("many.txt", Lines(1000));
  std::string three = Write("three.txt", "a\nbb\nccc");
  std::string empty = Write("empty.txt", "");
  HWND w = Load(many);
  ASSERT_NE(w, nullptr);
  // Moves off the top first, so that the position of 0 after the next file shows a reset and not
  // an untouched bar.
  Key(w, VK_NEXT);
  ASSERT_GT(Bar(w, SB_VERT).nPos, 0);

  EXPECT_EQ(Open(w, three), 0);
  EXPECT_TRUE(IsWindow(w));
  EXPECT_EQ(Children(), 1);
  SCROLLINFO v = Bar(w, SB_VERT);
  EXPECT_EQ(v.nMax, 2);
  EXPECT_EQ(v.nPos, 0);
  EXPECT_EQ(Bar(w, SB_HORZ).nMax, 2);
  int inkThree = Ink(w);
  EXPECT_GT(inkThree, 0);

  // A file that cannot be read leaves the shown one in place.
  EXPECT_NE(Open(w, dir_ + "missing.txt"), 0);
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 2);
  // The same ink as before the failed open means the old text is still drawn, not just its scroll
  // range kept.
  EXPECT_EQ(Ink(w), inkThree);

  EXPECT_EQ(Open(w, empty), 0);
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 0);
  EXPECT_EQ(Ink(w), 0);

  EXPECT_EQ(Open(w, many), 0);
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 999);
  ThePlugin().close(w);
}

// Where a step leaves the bar's position, from the view's own measures.
enum class Mark { Start, Page, LastPage, WheelStep, LastColumns };

// One step through the file: a message to the view and where it leaves one
// of its scroll bars.
struct ScrollStep {
  const char* what;
  UINT msg;
  WPARAM wp;
  // Whether Ctrl is held during the key, which turns End and Home from the ends of the columns to
  // the ends of the file.
  bool ctrl;
  int bar;
  Mark mark;
  // Rows or columns added to the mark: "bar a line up" after the bottom expects LastPage - 1.
  int plus;
};

// The order matters, for each step starts where the one before left the view. "Up at the top"
// needs the top reached by "Up", and "wheel up" undoes "wheel down". Inserting a step changes what
// the following ones must expect.
const ScrollStep kScrollSteps[] = {
    {"Down", WM_KEYDOWN, VK_DOWN, false, SB_VERT, Mark::Start, 1},
    {"Up", WM_KEYDOWN, VK_UP, false, SB_VERT, Mark::Start, 0},
    {"Up at the top", WM_KEYDOWN, VK_UP, false, SB_VERT, Mark::Start, 0},
    {"Page Down", WM_KEYDOWN, VK_NEXT, false, SB_VERT, Mark::Page, 0},
    {"Page Up", WM_KEYDOWN, VK_PRIOR, false, SB_VERT, Mark::Start, 0},
    {"Ctrl+End", WM_KEYDOWN, VK_END, true, SB_VERT, Mark::LastPage, 0},
    {"Page Down at the end", WM_KEYDOWN, VK_NEXT, false, SB_VERT, Mark::LastPage, 0},
    {"Ctrl+Home", WM_KEYDOWN, VK_HOME, true, SB_VERT, Mark::Start, 0},
    {"bar to the bottom", WM_VSCROLL, SB_BOTTOM, false, SB_VERT, Mark::LastPage, 0},
    {"bar a line up", WM_VSCROLL, SB_LINEUP, false, SB_VERT, Mark::LastPage, -1},
    {"bar to the top", WM_VSCROLL, SB_TOP, false, SB_VERT, Mark::Start, 0},
    {"wheel down", WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), false, SB_VERT, Mark::WheelStep, 0},
    {"wheel up", WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), false, SB_VERT, Mark::Start, 0},
    {"Right", WM_KEYDOWN, VK_RIGHT, false, SB_HORZ, Mark::Start, 1},
    {"End", WM_KEYDOWN, VK_END, false, SB_HORZ, Mark::LastColumns, 0},
    {"Home", WM_KEYDOWN, VK_HOME, false, SB_HORZ, Mark::Start, 0},
};

// The scroll steps' table over a view of `n` rows and `width` columns.
void WalkScrollSteps(HWND w, int n, int width) {
  const int page = int(Bar(w, SB_VERT).nPage), cols = int(Bar(w, SB_HORZ).nPage);
  // Three lines a notch stand in when the system's setting cannot be read, since the failed call
  // leaves the variable alone.
  UINT wheelLines = 3;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &wheelLines, 0);
  // Turns a mark into a position for this window. With 100000 rows and a page of 30, LastPage is
  // 99970, the highest position that still fills the window.
  auto at = [&](Mark m) {
    switch (m) {
      case Mark::Page: return page;
      case Mark::LastPage: return n - page;
      case Mark::WheelStep: return int(wheelLines);
      case Mark::LastColumns: return width - cols;
      default: return 0;
    }
  };
  for (const ScrollStep& step : kScrollSteps) {
    SCOPED_TRACE(step.what);
    Send(w, step.msg, step.wp, step.ctrl);
    EXPECT_EQ(Bar(w, step.bar).nPos, at(step.mark) + step.plus);
  }
}

TEST_F(ViewerPlugin, KeysWheelAndScrollBarsMoveThroughMoreThan65535Lines) {
  const int n = 100000, width = 300;
  // The first line alone sets the width of 300 columns; the other 99999 are short. The row count
  // is above what 16 bits can hold, so a position cut to a word would miss its mark.
  std::string text = std::string(width, 'w') + "\n" + Lines(n - 1, "\r\n");
  HWND w = Load(Write("big.txt", text));
  ASSERT_NE(w, nullptr);
  // With a page of one row, Page Down would land where Down does and the table could not tell them
  // apart.
  ASSERT_GT(int(Bar(w, SB_VERT).nPage), 1);
  EXPECT_EQ(Bar(w, SB_HORZ).nMax, width - 1);
  WalkScrollSteps(w, n, width);
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, EscapeIsForwardedToTheParentAsItsOwnKeyDown) {
  HWND w = Load(Write("a.txt", "a"));
  ASSERT_NE(w, nullptr);
  SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  DWORD until = GetTickCount() + 5000;
  MSG m;
  // The parent may get the key through the queue, so messages are dispatched until it has come or
  // five seconds are over. With an empty queue the wait sleeps 50 ms at most, then the time is
  // looked at again.
  while (g_parentKeys.count == 0 && GetTickCount() < until) {
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageA(&m);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
  }
  EXPECT_EQ(g_parentKeys.count, 1);
  EXPECT_EQ(g_parentKeys.wp, WPARAM(VK_ESCAPE));
  // The forwarded message must carry the original lParam unchanged, not one made up anew.
  EXPECT_EQ(g_parentKeys.lp, LPARAM(0x00010001));
  // Escape does not close the view by itself; that is left to the host.
  EXPECT_TRUE(IsWindow(w));
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, TabsWidenTheHorizontalRangeOnceShown) {
  HWND w = Load(Write("tabs.txt", "\t\t\tx\nab"));
  ASSERT_NE(w, nullptr);
  // The tabs' real width counts once the line has been painted. Three tabs to stops of eight fill
  // columns 0 to 23, so x stands in column 24, the new nMax.
  UpdateWindow(w);
  EXPECT_EQ(Bar(w, SB_HORZ).nMax, 24);
  ThePlugin().close(w);
}

// Text that is no text at all, and a single line far wider than the window:
// each paints, scrolls to its last page and its last columns, still
// answers, and shows the same first page again once scrolled back.
struct HostileFile {
  const char* name;
  const char* file;
  std::string bytes;
  bool shows;  // whether the first page holds any ink
};

// OddUtf16 gives its length of 9 because the bytes contain zeros. After the byte order mark come
// "a", a line feed, the first half of a surrogate pair and one stray byte, which is no whole unit.
// Its literal is split because the 'a' would otherwise be read as part of the hexadecimal escape.
const HostileFile kHostileFiles[] = {
    {"Binary", "binary.bin", Binary(), true},
    {"OddUtf16", "odd16.txt", std::string("\xFF\xFE" "a\0\n\0\x3D\xD8z", 9), true},
    {"BomAlone", "bom.txt", "\xEF\xBB\xBF", false},
    {"OneLineOf4MiB", "oneline.txt", std::string(4 << 20, 'x'), true},
};

class ViewerPluginHostile : public ViewerPlugin, public ::testing::WithParamInterface<HostileFile> {};

TEST_P(ViewerPluginHostile, PaintsScrollsToBothEndsAndStillAnswers) {
  const HostileFile& c = GetParam();
  HWND w = Load(Write(c.file, c.bytes));
  ASSERT_NE(w, nullptr);
  // Kept for the end of the test, where scrolling back must give exactly this amount of ink again.
  const int firstPage = Ink(w);
  EXPECT_EQ(firstPage > 0, c.shows) << firstPage;

  Key(w, VK_END, true);
  SCROLLINFO v = Bar(w, SB_VERT);
  EXPECT_EQ(v.nPos, LastPageStart(v)) << "Ctrl+End";
  EXPECT_EQ(Ink(w) > 0, c.shows) << "the last page";
  Key(w, VK_END);
  SCROLLINFO h = Bar(w, SB_HORZ);
  EXPECT_EQ(h.nPos, LastPageStart(h)) << "End";
  // The last columns can be blank where the shown lines are short, so no ink is demanded here,
  // just a paint that comes through.
  EXPECT_GE(Ink(w), 0) << "the last columns";
  // WM_GETFONT serves as a sign of life: a window that handles messages answers with its font,
  // which is not null.
  EXPECT_NE(SendMessageA(w, WM_GETFONT, 0, 0), 0) << "the window no longer answers";

  Key(w, VK_HOME, true);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, 0);
  EXPECT_EQ(Bar(w, SB_HORZ).nPos, 0);
  EXPECT_EQ(Ink(w), firstPage) << "the first page shows otherwise once scrolled back";
  ThePlugin().close(w);
  EXPECT_FALSE(IsWindow(w));
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerPluginHostile, ::testing::ValuesIn(kHostileFiles), pelltest::CaseName());

// The horizontal range may grow with the index; End goes to the true end
// right away.
TEST_F(ViewerPlugin, EndReachesTheLastColumnsOfOneHugeLine) {
  const int width = 4 << 20;
  HWND w = Load(Write("oneline.txt", std::string(width, 'x')));
  ASSERT_NE(w, nullptr);
  // Not an equality, because the load may not have measured the whole line yet. The true maximum
  // is 4194303, and the range must not promise more.
  EXPECT_LE(Bar(w, SB_HORZ).nMax, width - 1);
  Key(w, VK_END);
  SCROLLINFO h = Bar(w, SB_HORZ);
  // End has to settle the width before it scrolls, so that the range and the position are both
  // exact straight after the key.
  EXPECT_EQ(h.nMax, width - 1);
  EXPECT_EQ(h.nPos, width - int(h.nPage));
  EXPECT_GT(Ink(w), 0);
  ThePlugin().close(w);
}

// Columns on the screen: an ideograph, a full-width letter and a wide emoji
// take two cells, a combining mark none, so what follows each lands in its
// own column; the horizontal range counts the same cells.
TEST_F(ViewerPlugin, WideCharactersTakeTwoColumnsAndMarksNone) {
  // Cells: 0-1 ideograph, 2 space, 3-4 full-width A, 5 space, 6 e with its
  // mark, 7 x, 8 space, 9-10 emoji, 11 x.
  HWND w = Load(Write("wide.txt", "\xEF\xBB\xBF\xE8\xA1\xA8 \xEF\xBC\xA1 e\xCC\x81x \xF0\x9F\x98\x80x"));
  ASSERT_NE(w, nullptr);
  UpdateWindow(w);
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0));
  TEXTMETRICA tm{};
  {
    // Metrics belong to the font selected in the device context, so the view's font goes in first.
    // The scope gives the context back before the ink is read through another one.
    scoped::WindowDc dc(w);
    scoped::Selection chosen(dc, font);
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
  }
  const int cell = tm.tmAveCharWidth;
  auto inkIn = [&](int firstCell, int cells) {
    scoped::WindowDc dc(w);
    // The pixels of a run of cells in the first row: Span{3, 2} covers from 3 to 5 times the cell
    // width. A character drawn one cell off would put ink into a span that must be blank.
    RECT r{firstCell * cell, 0, (firstCell + cells) * cell, tm.tmHeight};
    return pelltest::InkIn(dc, r);
  };
  struct Span {
    int first, cells;
    bool inked;
  };
  for (Span s : {Span{0, 2, true}, Span{2, 1, false}, Span{3, 2, true}, Span{5, 1, false}, Span{6, 1, true},
                 Span{7, 1, true}, Span{8, 1, false}, Span{9, 2, true}, Span{11, 1, true}, Span{12, 4, false}})
    EXPECT_EQ(inkIn(s.first, s.cells) > 0, s.inked) << "cells " << s.first << " to " << s.first + s.cells - 1;
  // Three UTF-16 units that take six columns.
  ASSERT_EQ(Open(w, Write("wide16.txt", std::string("\xFF\xFE\x68\x88\x68\x88\x68\x88", 8))), LISTPLUGIN_OK);
  UpdateWindow(w);
  // The same ideograph three times: two cells each make six columns, so the last index is 5.
  // Counting UTF-16 units would give 2.
  EXPECT_EQ(Bar(w, SB_HORZ).nMax, 5);
  ThePlugin().close(w);
}

// The window as the screen shows it, frame included.
std::vector<COLORREF> Shot(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  int width = r.right - r.left, height = r.bottom - r.top;
  std::vector<COLORREF> px;
  // A null window gives the screen itself, which includes the frame with its scroll bars; the
  // view's client area would leave them out.
  scoped::WindowDc screen(nullptr);
  scoped::MemoryDc mem(screen);
  scoped::GdiObject<HBITMAP> bmp(CreateCompatibleBitmap(screen, width, height));
  // An empty result means the picture could not be taken. The test asserts against it, since two
  // empty pictures would compare equal.
  if (!bmp) return px;
  scoped::Selection chosen(mem, bmp);
  if (!BitBlt(mem, 0, 0, width, height, screen, r.left, r.top, SRCCOPY)) return px;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) px.push_back(GetPixel(mem, x, y));
  return px;
}

// The bars' new page after a resize is drawn by the frame's repaint, not by
// the view: whatever the new size, a full repaint of the frame afterwards
// changes no pixel.
TEST_F(ViewerPlugin, AResizeLeavesTheBarsDrawnForTheNewPage) {
  // Both thumbs depend on the page: 100 lines of 150 to 249 columns.
  std::string text;
  for (int i = 0; i < 100; ++i) text += std::string(150 + i, 'm') + "\n";
  HWND w = Load(Write("pages.txt", text));
  ASSERT_NE(w, nullptr);
  UpdateWindow(w);
  RECT full = pelltest::ClientRect(parent_);
  // From one size to the next the width changes alone, then the height alone, then both, so each
  // bar is also tried while the other keeps its page.
  const SIZE sizes[] = {{full.right - 120, full.bottom - 90}, {full.right - 40, full.bottom - 90},
                        {full.right - 40, full.bottom - 200}, {full.right, full.bottom}};
  for (const SIZE& size : sizes) {
    SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
    UINT rows = Bar(w, SB_VERT).nPage, cols = Bar(w, SB_HORZ).nPage;
    SetWindowPos(w, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow(w);
    // Taken before the forced repaint below, so it shows what the resize alone left on the screen.
    std::vector<COLORREF> resized = Shot(w);
    ASSERT_FALSE(resized.empty());
    RedrawWindow(w, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(Shot(w) == resized) << "the bars show another page once the frame is redrawn";
    // A resize that left both pages as they were would pass the comparison above without testing
    // it.
    EXPECT_TRUE(Bar(w, SB_VERT).nPage != rows || Bar(w, SB_HORZ).nPage != cols) << "the page did not change";
  }
  ThePlugin().close(w);
}

// The ranges of a file larger than what ListLoad indexes only grow, up to
// the true ones; every far end is the true one right away.
struct FarEnd {
  const char* what;
  UINT msg;
  WPARAM wp;
  bool ctrl;
};

const FarEnd kFarEnds[] = {
    {"Ctrl+End", WM_KEYDOWN, VK_END, true},
    {"bar to the bottom", WM_VSCROLL, SB_BOTTOM, false},
};

TEST_F(ViewerPluginLazy, FarEndRightAfterListLoadIsTheTrueLastLine) {
  std::string big = Write("big.txt", Lines(kLazyLines, "\r\n"));
  for (const FarEnd& end : kFarEnds) {
    SCOPED_TRACE(end.what);
    // A new load for each end, because the first jump makes the line count complete and the second
    // would find nothing left to index.
    HWND w = Load(big);
    ASSERT_NE(w, nullptr);
    ASSERT_LT(Bar(w, SB_VERT).nMax, kLazyLines - 1) << "the whole file indexed by ListLoad: nothing lazy to test";
    Send(w, end.msg, end.wp, end.ctrl);
    SCROLLINFO v = Bar(w, SB_VERT);
    EXPECT_EQ(v.nMax, kLazyLines - 1);
    EXPECT_EQ(v.nPos, kLazyLines - int(v.nPage));
    EXPECT_GT(Ink(w), 0);
    ThePlugin().close(w);
  }
}

TEST_F(ViewerPluginLazy, ScrollRangeGrowsToTheLineCountAndNeverPastIt) {
  // The longest line comes last, so the horizontal range grows too.
  const int widest = 700;
  // Lines ends its text with a line feed, so the 700 letters form one more line. That makes
  // kLazyLines + 1 lines, with a last index of kLazyLines.
  HWND w = Load(Write("big.txt", Lines(kLazyLines) + std::string(widest, 'w')));
  ASSERT_NE(w, nullptr);
  const int n = kLazyLines + 1;
  SCROLLINFO v = Bar(w, SB_VERT);
  EXPECT_GT(v.nMax + 1, int(v.nPage)) << "not even a screen known";
  EXPECT_LT(v.nMax, n - 1);
  EXPECT_LT(Bar(w, SB_HORZ).nMax, widest - 1);
  // Counters instead of expectations inside the loop: `seen` holds the previous range, and the
  // condition runs many times while messages are pumped.
  int seen = v.nMax, shrank = 0, beyond = 0;
  // Paging down meanwhile shows the lines there, at their true places.
  Key(w, VK_NEXT);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, int(v.nPage));
  EXPECT_TRUE(PumpUntil([&] {
    int now = Bar(w, SB_VERT).nMax;
    if (now < seen) ++shrank;
    if (now > n - 1) ++beyond;
    seen = now;
    return now == n - 1;
  })) << "the range stopped at " << seen;
  EXPECT_EQ(shrank, 0);
  EXPECT_EQ(beyond, 0);
  EXPECT_TRUE(PumpUntil([&] { return Bar(w, SB_HORZ).nMax == widest - 1; }));
  // The position reached by Page Down earlier must survive the growth of both ranges.
  EXPECT_EQ(Bar(w, SB_VERT).nPos, int(v.nPage));
  ThePlugin().close(w);
}

TEST_F(ViewerPluginLazy, RowsPastAHugeFirstLineAppearOnceTheIndexReachesThem) {
  // A first line of 9 MiB uses up what the load indexes, so at first the view has nothing to draw
  // below it. With the 40 short lines the last index becomes 40.
  HWND w = Load(Write("huge-then-short.txt", std::string(9 << 20, 'x') + "\n" + Lines(40)));
  ASSERT_NE(w, nullptr);
  EXPECT_GT(RowInk(w, 0), 0);
  EXPECT_TRUE(PumpUntil([&] { return Bar(w, SB_VERT).nMax == 40; }));
  // Nothing was scrolled or resized meanwhile, so the arrival of the lines itself must lead to
  // their being drawn.
  for (int row = 1; row < 4; ++row) EXPECT_GT(RowInk(w, row), 0) << "row " << row;
  ThePlugin().close(w);
}

TEST_F(ViewerPluginLazy, ANewFileTakesOverFromAnIndexStillGrowing) {
  std::string big = Write("big.txt", Lines(kLazyLines));
  // The second view of the same file serves as a clock: once its range is whole, the first view's
  // indexing would have had its time too.
  HWND replaced = Load(big), witness = Load(big);
  ASSERT_NE(replaced, nullptr);
  ASSERT_NE(witness, nullptr);
  EXPECT_EQ(Open(replaced, Write("three.txt", "a\nbb\nccc")), 0);
  // By the time the other view's index is whole, the replaced one's old
  // steps would have run too.
  EXPECT_TRUE(PumpUntil([&] { return Bar(witness, SB_VERT).nMax == kLazyLines - 1; }));
  EXPECT_EQ(Bar(replaced, SB_VERT).nMax, 2);
  EXPECT_EQ(Bar(replaced, SB_HORZ).nMax, 2);
  // Closing a view whose index grows leaves nothing behind that runs.
  EXPECT_EQ(Open(replaced, big), 0);
  ThePlugin().close(witness);
  // The same window must index the big file from the start again, although an earlier run over it
  // was cut off by the small file.
  EXPECT_TRUE(PumpUntil([&] { return Bar(replaced, SB_VERT).nMax == kLazyLines - 1; }));
  ThePlugin().close(replaced);
  EXPECT_EQ(Children(), 0);
}

// Being called at all means a matching font exists, so the first call sets the flag and returns 0
// to end the enumeration.
int CALLBACK FoundFont(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// Japanese text is drawn in a Japanese font where the system has one, else
// in the font of any other text.
TEST_F(ViewerPlugin, JapaneseTextTakesAJapaneseFontWhereThereIsOne) {
  // The character set is that of the font the system really chose for the view, not the one asked
  // for, which could differ.
  auto charsetOf = [](HWND w) {
    scoped::WindowDc dc(w);
    scoped::Selection chosen(dc, reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0)));
    return GetTextCharset(dc);
  };
  HWND plain = Load(Write("plain.txt", "plain"));
  HWND kana = Load(Write("kana.txt", "\xE3\x81\x82\xE3\x81\x84"));
  ASSERT_TRUE(plain && kana);
  LOGFONTW want{};
  // With an empty face name the enumeration goes through the fonts of whatever name that support
  // this character set.
  want.lfCharSet = SHIFTJIS_CHARSET;
  bool systemHasOne = false;
  {
    scoped::WindowDc dc(nullptr);
    EnumFontFamiliesExW(dc, &want, FoundFont, reinterpret_cast<LPARAM>(&systemHasOne), 0);
  }
  // Without such a font the two handles must be equal: the view falls back to the shared font and
  // makes no second one.
  if (systemHasOne)
    EXPECT_EQ(charsetOf(kana), SHIFTJIS_CHARSET);
  else
    EXPECT_EQ(SendMessageA(kana, WM_GETFONT, 0, 0), SendMessageA(plain, WM_GETFONT, 0, 0));
  EXPECT_NE(charsetOf(plain), SHIFTJIS_CHARSET);
  // Another file in the same window: the font follows it.
  ASSERT_EQ(Open(kana, Write("plain2.txt", "plain")), LISTPLUGIN_OK);
  EXPECT_EQ(SendMessageA(kana, WM_GETFONT, 0, 0), SendMessageA(plain, WM_GETFONT, 0, 0));
  ThePlugin().close(kana);
  ThePlugin().close(plain);
}

// Without freeing, 120 loads of 20 MiB would exhaust a 32-bit process.
TEST_F(ViewerPlugin, ClosingReleasesTheFileWhicheverWayTheWindowEnds) {
  std::string big = Write("big.txt", Lines(1700000));
  ASSERT_GT(files_.size(), 0u);
  for (int i = 0; i < 120; ++i) {
    HWND w = Load(big);
    ASSERT_NE(w, nullptr) << "load " << i;
    // Odd rounds close through the plugin's export, even rounds destroy the window directly as a
    // host might. Both ways must give up the file's memory.
    if (i % 2)
      ThePlugin().close(w);
    else
      DestroyWindow(w);
    ASSERT_FALSE(IsWindow(w));
  }
}

// The text of a byte string in a code page.
std::wstring Decoded(UINT codePage, const std::string& bytes) {
  // The extra element keeps the buffer from being empty for empty input. That input makes the
  // conversion return 0, and the text then comes out empty, as after a failure.
  std::wstring out(bytes.size() * 2 + 1, L'\0');
  int n = MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), &out[0], int(out.size()));
  out.resize(n > 0 ? size_t(n) : 0);
  return out;
}

struct ModeCase {
  // Google Test prints a parameter with this, so a failing row shows its name and not the bytes of
  // its file.
  friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::string bytes;
  bool hex;  // as it opens
};

// Lines of text, so that the line count and the hex row count differ.
const ModeCase kModeCases[] = {
    {"Text", Lines(40), false},
    {"Utf8", "caf\xC3\xA9\n" + Lines(30), false},
    {"Utf16WithBom", std::string("\xFF\xFE" "a\0\n\0b\0\n\0c\0\n\0d\0", 16) + std::string(200, ' '), false},
    {"Nul", std::string("one\ntwo\0\nthree\n", 15) + Lines(30), true},
    {"ControlByte", "one\x01\n" + Lines(30), true},
    {"Random", Binary(), true},
};

class ViewerMode : public ViewerPlugin, public ::testing::WithParamInterface<ModeCase> {};

// A zero byte or the byte 0x01 sends a file to the hex view, while accented UTF-8 stays text. The
// UTF-16 row has zeros too, but its byte order mark makes them halves of characters.
TEST_P(ViewerMode, OpensAsItsBytesSayAndHSwitchesBothWays) {
  const ModeCase& c = GetParam();
  HWND w = Load(Write("mode.bin", c.bytes));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(InHex(w, c.bytes.size()), c.hex);
  EXPECT_GT(Ink(w), 0);
  Key(w, 'H');
  EXPECT_EQ(InHex(w, c.bytes.size()), !c.hex) << "after H";
  EXPECT_GT(Ink(w), 0);
  Key(w, 'H');
  EXPECT_EQ(InHex(w, c.bytes.size()), c.hex) << "after H twice";
  // Ctrl+H is no mode key.
  Key(w, 'H', true);
  EXPECT_EQ(InHex(w, c.bytes.size()), c.hex) << "after Ctrl+H";
  // Another file chooses its mode anew.
  ASSERT_EQ(Open(w, Write("other.txt", Lines(3))), 0);
  EXPECT_FALSE(InHex(w, Lines(3).size())) << "text after ListOpnFile";
  // Leaves the small file in hex first, so that a mode carried over from one file to the next
  // would show up.
  Key(w, 'H');
  ASSERT_EQ(Open(w, Write("again.bin", c.bytes)), 0);
  EXPECT_EQ(InHex(w, c.bytes.size()), c.hex) << "after ListOpnFile";
  ThePlugin().close(w);
}

// Back from hex, the top is the line that holds the bytes hex showed there,
// also where the index of the lines had not got to yet.
TEST_F(ViewerPluginLazy, BackFromHexBeyondTheIndexedPartTheTopHoldsTheSameBytes) {
  std::string text = Lines(kLazyLines);
  HWND w = Load(Write("big.txt", text));
  ASSERT_NE(w, nullptr);
  ASSERT_LT(Bar(w, SB_VERT).nMax, kLazyLines - 1) << "the whole file indexed by ListLoad: nothing lazy to test";
  Key(w, 'H');
  ASSERT_TRUE(InHex(w, text.size()));
  Key(w, VK_END, true);
  // A few pages back from the end the view has whole rows above and below, and is still far past
  // the lines indexed so far.
  for (int i = 0; i < 3; ++i) Key(w, VK_PRIOR);
  // A hex row holds 16 bytes, so the top row's number times 16 is the offset of its first byte.
  size_t offset = size_t(Bar(w, SB_VERT).nPos) * 16;
  Key(w, 'H');
  ASSERT_FALSE(InHex(w, text.size()));
  int holding = int(std::count(text.begin(), text.begin() + long(offset), '\n'));
  EXPECT_EQ(Bar(w, SB_VERT).nPos, holding);
  ThePlugin().close(w);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerMode, ::testing::ValuesIn(kModeCases), pelltest::CaseName());

TEST_F(ViewerPlugin, HexRowsShowOffsetBytesAndCharactersToTheShortLastRow) {
  // 8 and 27 bytes make two full rows and a third of three bytes. The first eight mix letters with
  // a zero, a control byte and two bytes above 0x7F, and these four are expected as dots.
  std::string bytes = std::string("Hi\0\x01\xE9\xFF~ ", 8) + Counting(27, 0x41);  // 35 bytes
  HWND w = Load(Write("rows.bin", bytes));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(Shows(w, 0, L"00000000  48 69 00 01 E9 FF 7E 20  41 42 43 44 45 46 47 48  Hi....~ ABCDEFGH"));
  EXPECT_TRUE(Shows(w, 1, L"00000010  49 4A 4B 4C 4D 4E 4F 50  51 52 53 54 55 56 57 58  IJKLMNOPQRSTUVWX"));
  EXPECT_TRUE(Shows(w, 2, L"00000020  59 5A 5B                                          YZ["));
  EXPECT_TRUE(Shows(w, 3, L""));
  // The reader's check of itself: a row that differs is told apart.
  EXPECT_FALSE(Shows(w, 2, L"00000020  59 5A 5C                                          YZ\\"));
  // At 300 pixels a row no longer fits, so Right can move it by one column. The expected text
  // below has lost the first digit of its offset.
  MoveWindow(w, 0, 0, 300, 200, TRUE);
  Key(w, VK_RIGHT);
  EXPECT_TRUE(Shows(w, 2, L"0000020  59 5A 5B                                          YZ["));
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, HKeepsTheTopOnTheSameBytes) {
  // Lines of 32 bytes: line i starts at row 2 i.
  std::string text;
  // 31 characters and a line feed make 32 bytes, which is two hex rows for each line.
  for (int i = 0; i < 400; ++i) {
    std::string line = "line " + std::to_string(i);
    text += line + std::string(31 - line.size(), '.') + "\n";
  }
  HWND w = Load(Write("lines.txt", text));
  ASSERT_NE(w, nullptr);
  for (int i = 0; i < 10; ++i) Key(w, VK_DOWN);
  Key(w, 'H');
  EXPECT_EQ(Bar(w, SB_VERT).nPos, 20);
  Key(w, VK_DOWN);  // row 21: the second half of line 10
  Key(w, 'H');
  EXPECT_EQ(Bar(w, SB_VERT).nPos, 10);
  EXPECT_TRUE(Shows(w, 0, L"line 10" + std::wstring(24, L'.')));
  ThePlugin().close(w);
}

// The same steps through the hex view of a file of more than 65535 rows.
TEST_F(ViewerPlugin, HexRowsScrollByKeysWheelAndBarsPast65535Rows) {
  // A full row is 76 columns: 8 for the offset, twice 23 for the bytes, 16 for the characters, and
  // three gaps of 2.
  const int n = 100000, width = 76;
  std::string bytes = Counting(16 * n - 5);  // the last row short
  HWND w = Load(Write("big.bin", bytes));
  ASSERT_NE(w, nullptr);
  // Narrower than a row, so that it scrolls sideways too.
  MoveWindow(w, 0, 0, 300, 400, TRUE);
  ASSERT_TRUE(InHex(w, bytes.size()));
  const int page = int(Bar(w, SB_VERT).nPage), cols = int(Bar(w, SB_HORZ).nPage);
  ASSERT_GT(page, 1);
  // The table's sideways steps need something to scroll: if the whole row fitted, End would stay
  // at column 0.
  ASSERT_LT(cols, width);
  WalkScrollSteps(w, n, width);
  Key(w, VK_END, true);
  // The last row is number 99999, and 99999 * 16 is 0x1869F0. Five bytes are missing from it, so
  // it holds eleven, and the gap keeps the characters in their column.
  EXPECT_TRUE(Shows(w, page - 1, L"001869F0  F0 F1 F2 F3 F4 F5 F6 F7  F8 F9 FA                 ..........."));
  ThePlugin().close(w);
}

struct EncodingChoice {
  friend void PrintTo(const EncodingChoice& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::string bytes;
  UINT command;
  WPARAM key;
  std::wstring detected;  // the first line as the file says
  std::wstring chosen;    // and as chosen; empty: the code page's text of the bytes
  // Used where `chosen` is empty, to decode the bytes with the system's own ANSI or OEM page.
  UINT codePage;
};

const EncodingChoice kEncodingChoices[] = {
    {"AnsiOverUtf8", "caf\xC3\xA9", kCmdAnsi, 'A', L"caf\u00E9", L"", CP_ACP},
    {"OemOverAnsi", "\xE9t\xE9", kCmdOem, 'S', L"", L"", CP_OEMCP},
    {"Utf8OverAnsi", "\xE9t\xC3\xA9", kCmdUtf8, 'U', L"", L"\uFFFDt\u00E9", 0},
    {"Utf16LeOverUtf8Bom", "\xEF\xBB\xBF" "ab", kCmdUtf16LE, 'L', L"ab", L"\uBBEF\u61BF\uFFFD", 0},
    {"Utf16BeOverLeBom", std::string("\xFF\xFE" "a\0", 4), kCmdUtf16BE, 'B', L"a", L"\uFFFE\u6100", 0},
    {"Utf8OverUtf16Bom", std::string("\xFF\xFE" "a\0", 4), kCmdUtf8, 'U', L"a", L"\uFFFD\uFFFDa\u00B7", 0},
    {"AutoAfterAnsi", "caf\xC3\xA9", kCmdAuto, 'D', L"caf\u00E9", L"caf\u00E9", 0},
};

class ViewerEncoding : public ViewerPlugin, public ::testing::WithParamInterface<EncodingChoice> {};

// Each choice is made twice, by command and by key, with the file opened again in between to drop
// the first one. In the row for UTF-16 LE the bytes EF BB BF 61 62 pair up as U+BBEF and U+61BF,
// and the odd byte left over becomes U+FFFD.
TEST_P(ViewerEncoding, MenuCommandAndKeyReadTheFileAsChosenUntilAnotherFileOpens) {
  const EncodingChoice& c = GetParam();
  std::wstring detected = c.detected.empty() ? Decoded(CP_ACP, c.bytes) : c.detected;
  std::wstring chosen = c.chosen.empty() ? Decoded(c.codePage, c.bytes) : c.chosen;
  // If both readings gave the same text, a choice without effect would pass. The automatic row is
  // left out, as its chosen text is the detected one by design.
  if (c.command != kCmdAuto) {
    ASSERT_NE(chosen, detected) << "the code pages read these bytes alike";
  }
  std::string path = Write("enc.txt", c.bytes);
  HWND w = Load(path);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(Shows(w, 0, detected));
  // Automatic detection is where a fresh file starts, so this row first moves to ANSI to give the
  // command something to undo.
  if (c.command == kCmdAuto) Key(w, 'A');
  SendMessageA(w, WM_COMMAND, c.command, 0);
  EXPECT_TRUE(Shows(w, 0, chosen)) << "by the menu's command";
  ASSERT_EQ(Open(w, path), 0);
  EXPECT_TRUE(Shows(w, 0, detected)) << "after ListOpnFile";
  if (c.command == kCmdAuto) Key(w, 'A');
  Key(w, c.key);
  EXPECT_TRUE(Shows(w, 0, chosen)) << "by the key";
  ThePlugin().close(w);
  w = Load(path);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(Shows(w, 0, detected)) << "after ListLoad";
  ThePlugin().close(w);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerEncoding, ::testing::ValuesIn(kEncodingChoices), pelltest::CaseName());

// What the context menu showed while it was open, read from inside its own
// message loop, which then closes it.
struct MenuSeen {
  // Shared between OpenMenu, which clears it, and the timer callback, which fills it while
  // OpenMenu may still be waiting in SendMessageW.
  bool open = false;
  RECT rect{};
  std::vector<std::wstring> rows;  // "text|checked|radio", submenus after ">"
  int ticks = 0;
} g_menu;

void ReadMenu(HMENU menu, const std::wstring& prefix) {
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    wchar_t text[128] = {};
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU;
    mi.dwTypeData = text;
    // One less than the buffer, whose last element stays zero and ends the text.
    mi.cch = 127;
    if (!GetMenuItemInfoW(menu, UINT(i), TRUE, &mi)) continue;
    if (mi.fType & MFT_SEPARATOR) {
      g_menu.rows.push_back(prefix + L"-");
      continue;
    }
    std::wstring row = prefix + text + ((mi.fState & MFS_CHECKED) ? L"|checked" : L"") +
                       ((mi.fType & MFT_RADIOCHECK) ? L"|radio" : L"");
    g_menu.rows.push_back(row);
    // A submenu's rows follow directly after its own, with its text and ">" in front, as in
    // "&Encoding>&UTF-8". This keeps the whole tree in one flat list that can be compared.
    if (mi.hSubMenu) ReadMenu(mi.hSubMenu, prefix + text + L">");
  }
}

// Runs on a timer inside the menu's own message loop. It reads the first visible popup once and
// then ends the menu, which lets the blocked call in OpenMenu return.
void CALLBACK WatchMenu(HWND, UINT, UINT_PTR, DWORD) {
  ++g_menu.ticks;
  // #32768 is the system's window class for menus.
  HWND popup = FindWindowW(L"#32768", nullptr);
  if (popup && IsWindowVisible(popup) && !g_menu.open) {
    g_menu.open = true;
    GetWindowRect(popup, &g_menu.rect);
    // The popup window is asked for the menu it shows, since the test has no handle to the one the
    // view built.
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    if (menu) ReadMenu(menu, L"");
  }
  // Also when it never showed, so that a menu that shows late cannot stay.
  if (g_menu.open || g_menu.ticks > 100) EndMenu();
}

// Sends `msg` to the view and reads the menu it opens.
MenuSeen OpenMenu(HWND w, UINT msg, WPARAM wp, LPARAM lp, BYTE shift = 0) {
  g_menu = MenuSeen{};
  BYTE keys[256] = {};
  // The high bit of an entry means the key is down: 0x80 stands for Shift held. The state is
  // cleared again after the menu, so later keys are not taken as shifted.
  keys[VK_SHIFT] = shift;
  SetKeyboardState(keys);
  // The timer must run before the message is sent, because opening a menu blocks the call until
  // the menu ends. Without a window its ticks go to the callback, also from the menu's loop.
  UINT_PTR timer = SetTimer(nullptr, 0, 20, WatchMenu);
  SendMessageW(w, msg, wp, lp);
  // A menu the message only posted opens here.
  DWORD until = GetTickCount() + 3000;
  MSG m;
  while (!g_menu.open && GetTickCount() < until) {
    if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageW(&m);
    else
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  KillTimer(nullptr, timer);
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  return g_menu;
}

// The menu of a freshly loaded text file, in display order. The test for the choices replaces rows
// by position, so a row added here shifts those positions.
const std::vector<std::wstring> kTextMenu = {
    L"&Copy\tCtrl+C",
    L"Select &all\tCtrl+A",
    L"-",
    L"&Wrap lines\tW",
    L"&Text\tH|checked|radio",
    L"&Hex\tH|radio",
    L"-",
    L"&Encoding",
    L"&Encoding>Auto-&detect\tD|checked|radio",
    L"&Encoding>&ANSI\tA|radio",
    L"&Encoding>OEM (DO&S)\tS|radio",
    L"&Encoding>&UTF-8\tU|radio",
    L"&Encoding>UTF-16 &LE\tL|radio",
    L"&Encoding>UTF-16 &BE\tB|radio",
};

TEST_F(ViewerPlugin, ContextMenuOpensAtTheMouseOrTheTopLeftWithItsRowsChecked) {
  HWND w = Load(Write("menu.txt", Lines(20)));
  ASSERT_NE(w, nullptr);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);

  // A position of -1 is how the system reports a menu asked for by keyboard, with no mouse point
  // to use.
  MenuSeen keyboard = OpenMenu(w, WM_CONTEXTMENU, WPARAM(w), -1);
  ASSERT_TRUE(keyboard.open);
  EXPECT_EQ(keyboard.rect.left, origin.x);
  EXPECT_EQ(keyboard.rect.top, origin.y);
  EXPECT_EQ(keyboard.rows, kTextMenu);

  // WM_CONTEXTMENU carries screen coordinates, so the origin of the client area is added to the
  // offset.
  MenuSeen mouse = OpenMenu(w, WM_CONTEXTMENU, WPARAM(w), MAKELPARAM(origin.x + 50, origin.y + 30));
  ASSERT_TRUE(mouse.open);
  EXPECT_EQ(mouse.rect.left, origin.x + 50);
  EXPECT_EQ(mouse.rect.top, origin.y + 30);

  // The choices show in the next menu; closing one changes nothing.
  Key(w, 'H');
  Key(w, 'U');
  MenuSeen chosen = OpenMenu(w, WM_CONTEXTMENU, WPARAM(w), -1);
  ASSERT_TRUE(chosen.open);
  std::vector<std::wstring> expect = kTextMenu;
  // Rows 4 and 5 are the two modes, 8 and 11 the automatic and the UTF-8 encoding. In each pair
  // the check mark has moved and the radio style has stayed.
  expect[4] = L"&Text\tH|radio";
  expect[5] = L"&Hex\tH|checked|radio";
  expect[8] = L"&Encoding>Auto-&detect\tD|radio";
  expect[11] = L"&Encoding>&UTF-8\tU|checked|radio";
  EXPECT_EQ(chosen.rows, expect);
  EXPECT_TRUE(InHex(w, Lines(20).size()));
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, RightClickMenuKeyAndShiftF10OpenTheMenu) {
  HWND w = Load(Write("menu.txt", Lines(20)));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(OpenMenu(w, WM_RBUTTONUP, 0, MAKELPARAM(40, 20)).open) << "right button";
  EXPECT_TRUE(OpenMenu(w, WM_KEYUP, VK_APPS, 0xC0000001).open) << "menu key";
  EXPECT_TRUE(OpenMenu(w, WM_SYSKEYDOWN, VK_F10, 1, 0x80).open) << "Shift+F10";
  // Keys that open the menu are used up here and must not reach the parent as well.
  EXPECT_EQ(g_parentKeys.count, 0);
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, MenuCommandsSwitchTheView) {
  std::string text = Lines(50);
  HWND w = Load(Write("cmd.txt", text));
  ASSERT_NE(w, nullptr);
  // The menu names a mode and the key toggles it: a second Hex changes nothing, where a second H
  // would go back to text.
  SendMessageA(w, WM_COMMAND, kCmdHex, 0);
  EXPECT_TRUE(InHex(w, text.size()));
  SendMessageA(w, WM_COMMAND, kCmdHex, 0);
  EXPECT_TRUE(InHex(w, text.size())) << "Hex twice stays hex";
  SendMessageA(w, WM_COMMAND, kCmdText, 0);
  EXPECT_FALSE(InHex(w, text.size()));
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 49);
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, FontFollowsTheDpiAndIsKeptPerDpi) {
  HWND w = Load(Write("dpi.txt", Lines(200)));
  ASSERT_NE(w, nullptr);
  HFONT at96 = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0));
  ASSERT_NE(at96, nullptr);
  LOGFONTW lf{};
  ASSERT_TRUE(GetObjectW(at96, sizeof lf, &lf));
  {
    scoped::WindowDc screen(nullptr);
    // A height for 10 points, negative because it measures the characters and not the line. At 96
    // DPI it is -13, from 10 * 96 / 72 rounded.
    EXPECT_EQ(lf.lfHeight, -MulDiv(10, GetDeviceCaps(screen, LOGPIXELSY), 72)) << "the font of old";
  }
  const UINT page = Bar(w, SB_VERT).nPage;

  SendMessageA(w, WM_DPICHANGED, MAKEWPARAM(144, 144), 0);
  HFONT at144 = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0));
  ASSERT_NE(at144, at96);
  ASSERT_TRUE(GetObjectW(at144, sizeof lf, &lf));
  // 10 points at 144 DPI: 10 * 144 / 72 is 20.
  EXPECT_EQ(lf.lfHeight, -20);
  EXPECT_LT(Bar(w, SB_VERT).nPage, page) << "rows of the larger font";
  EXPECT_GT(Ink(w), 0);

  HWND second = Load(Write("dpi2.txt", "x"));
  ASSERT_NE(second, nullptr);
  SendMessageA(second, WM_DPICHANGED, MAKEWPARAM(144, 144), 0);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(second, WM_GETFONT, 0, 0)), at144) << "one font per DPI";
  // The font is shared, so closing this window must not delete it: the first one is drawn with the
  // same handle and asks for it again below.
  ThePlugin().close(second);

  // The parent's change comes without a DPI: the window's own is asked.
  SendMessageA(w, 0x02E3 /* WM_DPICHANGED_AFTERPARENT */, 0, 0);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0)), at96);
  EXPECT_EQ(Bar(w, SB_VERT).nPage, page);
  SendMessageA(w, WM_DPICHANGED, MAKEWPARAM(144, 144), 0);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0)), at144);
  // The font of a window closed is still one to draw with.
  ThePlugin().close(w);
  EXPECT_TRUE(GetObjectW(at144, sizeof lf, &lf));
}

// Gives each test a settings file path of its own and removes what an earlier run left there. The
// file then exists as soon as the plugin writes to it, and that is what IniExists looks for.
class ViewerSettingsTest : public ViewerPlugin {
 protected:
  void SetUp() override {
    ViewerPlugin::SetUp();
    ini_ = dir_ + "Pell.ini";
    files_.push_back(ini_);
    DeleteFileA(ini_.c_str());
  }
  // The default of -1 tells a missing file or entry from a stored 0.
  int Mode() const { return int(GetPrivateProfileIntA("Pell2", "Mode", -1, ini_.c_str())); }
  bool IniExists() const { return GetFileAttributesA(ini_.c_str()) != INVALID_FILE_ATTRIBUTES; }
  std::string ini_;
};

TEST_F(ViewerSettingsTest, TheModeChosenIsWrittenAndReadAtTheNextLoad) {
  std::string text = Lines(60);
  std::string path = Write("set.txt", text);
  std::string binary = Write("set.bin", Binary());
  SetIni(ini_);
  HWND w = Load(binary);
  ASSERT_NE(w, nullptr);
  ThePlugin().close(w);
  // The binary file opened in hex by its bytes alone. A mode found by detection is not a choice
  // and must not be stored for later files.
  EXPECT_FALSE(IniExists()) << "written without a change by the user";

  w = Load(path);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(InHex(w, text.size()));
  Key(w, 'H');
  // The value is in the file as soon as the key is handled, while the window is still open.
  EXPECT_EQ(Mode(), 1);
  ThePlugin().close(w);

  w = Load(path);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(InHex(w, text.size())) << "the mode read back";
  Key(w, 'H');
  EXPECT_EQ(Mode(), 0);
  ASSERT_EQ(Open(w, path), 0);
  EXPECT_FALSE(InHex(w, text.size()));
  ThePlugin().close(w);

  // Without a settings file nothing is kept.
  SetIni("");
  w = Load(path);
  ASSERT_NE(w, nullptr);
  Key(w, 'H');
  ThePlugin().close(w);
  w = Load(path);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(InHex(w, text.size()));
  ThePlugin().close(w);
  // Still the 0 written before the name was cleared, although H was pressed since, so that press
  // did not reach the old file.
  EXPECT_EQ(Mode(), 0);
}

TEST_F(ViewerSettingsTest, WrapChosenByTheUserIsWrittenAndReadAtTheNextLoad) {
  std::string path = Write("wide.txt", std::string(5000, 'x'));
  // The file is a single line of 5000 letters, so more than one row can come from wrapping alone.
  auto wrapped = [](HWND w) { return Bar(w, SB_VERT).nMax > 0; };
  SetIni(ini_);
  HWND w = Load(path);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(wrapped(w));
  // The host's flag is the host's: nothing is written for it.
  ThePlugin().command(w, lc_newparams, lcp_wraptext);
  EXPECT_TRUE(wrapped(w));
  EXPECT_FALSE(IniExists());
  // Takes the host's flag back, so that W turns wrapping on. Pressed while the flag held, it would
  // have turned it off and written 0.
  ThePlugin().command(w, lc_newparams, 0);
  Key(w, 'W');
  EXPECT_TRUE(wrapped(w));
  EXPECT_EQ(GetPrivateProfileIntA("Pell2", "Wrap", -1, ini_.c_str()), 1);
  ThePlugin().close(w);

  w = Load(path);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(wrapped(w)) << "the wrap read back";
  SendMessageA(w, WM_COMMAND, kCmdWrap, 0);
  EXPECT_FALSE(wrapped(w));
  EXPECT_EQ(GetPrivateProfileIntA("Pell2", "Wrap", -1, ini_.c_str()), 0);
  ThePlugin().close(w);
}

// Three calls with nothing usable: a name that fills its array without a terminating zero, a size
// too small to include the name, and a null pointer. After each of them the plugin has to work on,
// and the key must still switch the mode without a settings file.
TEST_F(ViewerSettingsTest, ANameThatFillsTheStructureIsNoName) {
  ListDefaultParamStruct params{};
  params.size = sizeof params;
  std::memset(params.DefaultIniName, 'x', sizeof params.DefaultIniName);
  ThePlugin().setParams(&params);
  params.size = 4;
  ThePlugin().setParams(&params);
  ThePlugin().setParams(nullptr);
  HWND w = Load(Write("n.txt", Lines(5)));
  ASSERT_NE(w, nullptr);
  Key(w, 'H');
  EXPECT_TRUE(InHex(w, Lines(5).size()));
  ThePlugin().close(w);
}

struct HostileSettings {
  friend void PrintTo(const HostileSettings& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::string ini;
  // The mode a text file must open in: true where the entry is read as 1, false where it counts as
  // absent or invalid.
  bool hex;
};

// The number 4294967297 is 2^32 + 1 and would become 1 if cut to 32 bits, which is why it must
// give text. "1junk" and "0x1" start with digits but are no plain numbers, and the huge rows are
// longer than a small read buffer.
const HostileSettings kHostileSettings[] = {
    {"One", "[Pell2]\r\nMode=1\r\n", true},
    {"LeadingZero", "[Pell2]\r\nMode=01\r\n", true},
    {"NoLineEnd", "[Pell2]\nMode=1", true},
    {"Two", "[Pell2]\r\nMode=2\r\n", false},
    {"Negative", "[Pell2]\r\nMode=-1\r\n", false},
    {"WrapsToOne", "[Pell2]\r\nMode=4294967297\r\n", false},
    {"Huge", "[Pell2]\r\nMode=" + std::string(100000, '1') + "\r\n", false},
    {"Trailing", "[Pell2]\r\nMode=1junk\r\n", false},
    {"HexDigits", "[Pell2]\r\nMode=0x1\r\n", false},
    {"Empty", "[Pell2]\r\nMode=\r\nWrap=\r\n", false},
    {"OtherSection", "[Pell]\r\nMode=1\r\n", false},
    {"Garbage", "[Pell2]\r\n" + Binary().substr(0, 5000), false},
    {"LongLines", "[Pell2]\r\n" + std::string(200000, '=') + "\r\nWrap=" + std::string(70000, '9'), false},
};

class ViewerHostileSettings : public ViewerSettingsTest, public ::testing::WithParamInterface<HostileSettings> {};

// The text file would open as text by itself, so hex can come from the stored entry alone. The key
// then checks that a valid value replaces whatever the file held.
TEST_P(ViewerHostileSettings, ReadsOnlyASmallNumberInRange) {
  const HostileSettings& c = GetParam();
  Write("Pell.ini", c.ini);
  SetIni(ini_);
  std::string text = Lines(40);
  HWND w = Load(Write("h.txt", text));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(InHex(w, text.size()), c.hex);
  EXPECT_GT(Ink(w), 0);
  Key(w, 'H');
  EXPECT_EQ(InHex(w, text.size()), !c.hex);
  EXPECT_EQ(Mode(), c.hex ? 0 : 1) << "the change written over it";
  ThePlugin().close(w);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerHostileSettings, ::testing::ValuesIn(kHostileSettings),
                         pelltest::CaseName());

std::string FindFile() {
  std::string s = "alpha betamax Beta gamma\nbeta BETA\n";
  for (int i = 2; i < 500; ++i) s += "filler " + std::to_string(i) + "\n";
  s += "bEtA\n" + std::string(400, '.') + "BeTa" + std::string(100, '.') + "\n";
  return s;
}

// One call of ListSearchTextW (or ListSearchText) on the same window, in
// order: what it returns, what is selected then, and the line it shows.
struct FindStep {
  const char* what;
  const wchar_t* text;
  int flags;
  bool found;
  const wchar_t* selected;
  // The line that must be inside the window after the step; the start column below goes with it.
  int line;  // -1: not looked at
  int column;
  bool narrow;
};

const FindStep kFindSteps[] = {
    {"first", L"beta", lcs_findfirst, true, L"beta", 0, 6, false},
    {"first whole word", L"beta", lcs_findfirst | lcs_wholewords, true, L"Beta", 0, 14, false},
    {"next whole word", L"beta", lcs_wholewords, true, L"beta", 1, 0, false},
    {"next", L"beta", 0, true, L"BETA", 1, 5, false},
    {"next far down", L"beta", 0, true, L"bEtA", 500, 0, false},
    {"next far right", L"beta", 0, true, L"BeTa", 501, 400, false},
    {"no next after the last", L"beta", 0, false, L"BeTa", 501, 400, false},
    {"previous", L"beta", lcs_backwards, true, L"bEtA", 500, 0, false},
    {"first with case", L"BETA", lcs_findfirst | lcs_matchcase, true, L"BETA", 1, 5, false},
    {"first from the bottom", L"beta", lcs_findfirst | lcs_backwards, true, L"BeTa", 501, 400, false},
    {"not found", L"zeta", lcs_findfirst, false, L"BeTa", -1, 0, false},
    {"8-bit entry point", L"gamma", lcs_findfirst, true, L"gamma", 0, 19, true},
};

TEST_F(ViewerPlugin, FindSelectsEachMatchAndScrollsItIntoView) {
  const Plugin& p = ThePlugin();
  ASSERT_TRUE(p.search && p.searchW && p.command);
  HWND w = Load(Write("find.txt", FindFile()));
  ASSERT_NE(w, nullptr);
  for (const FindStep& step : kFindSteps) {
    SCOPED_TRACE(step.what);
    int result;
    if (step.narrow) {
      char narrow[64];
      // The 8-bit export takes the text in the ANSI code page, so the wide text of the table is
      // converted first.
      WideCharToMultiByte(CP_ACP, 0, step.text, -1, narrow, sizeof narrow, nullptr, nullptr);
      result = p.search(w, narrow, step.flags);
    } else {
      result = p.searchW(w, const_cast<WCHAR*>(step.text), step.flags);
    }
    EXPECT_EQ(result, step.found ? LISTPLUGIN_OK : LISTPLUGIN_ERROR);
    // The selection is read back by copying it, which gives the file's own spelling and not that
    // of the search text.
    EXPECT_EQ(Copied(w), step.selected);
    if (step.line < 0) continue;
    SCROLLINFO v = Bar(w, SB_VERT), h = Bar(w, SB_HORZ);
    EXPECT_LE(v.nPos, step.line);
    EXPECT_LT(step.line, v.nPos + int(v.nPage));
    EXPECT_LE(h.nPos, step.column);
    // The four columns of "beta" have to be inside the page, not just the first letter.
    EXPECT_LE(step.column + 4, h.nPos + int(h.nPage));
  }
  EXPECT_GT(Highlighted(w), 0);
  ThePlugin().close(w);
}

// Case beyond ASCII by the system's rules, in each encoding of a file.
struct FindCase {
  friend void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::string bytes;
  const wchar_t* text;
  const wchar_t* found;
  UINT codePage;  // the ANSI code page the row needs; 0: any
};

// Low byte first after the mark FF FE: U+03C3 becomes C3 03.
std::string Le(const std::wstring& s) {
  std::string out = "\xFF\xFE";
  for (wchar_t c : s) out += std::string{char(c & 0xFF), char(c >> 8)};
  return out;
}

// High byte first after the mark FE FF: U+0414 becomes 04 14.
std::string Be(const std::wstring& s) {
  std::string out = "\xFE\xFF";
  for (wchar_t c : s) out += std::string{char(c >> 8), char(c & 0xFF)};
  return out;
}

const FindCase kFindCases[] = {
    {"Utf8Cyrillic", "x \xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2", L"\u043f\u0440\u0438\u0432\u0435\u0442",
     L"\u041f\u0420\u0418\u0412\u0415\u0422", 0},
    {"Utf16LeGreek", Le(L"abc \u03a3\u039f\u03a6\u0399\u0391"), L"\u03c3\u03bf\u03c6\u03b9\u03b1",
     L"\u03a3\u039f\u03a6\u0399\u0391", 0},
    {"Utf16BeCyrillic", Be(L"x \u0434\u043e\u043c"), L"\u0414\u041e\u041c", L"\u0434\u043e\u043c", 0},
    {"AnsiLatin", "the CAF\xC9", L"caf\u00e9", L"CAF\u00c9", 1252},
};

class ViewerPluginFind : public ViewerPlugin, public ::testing::WithParamInterface<FindCase> {};

TEST_P(ViewerPluginFind, IgnoresCaseByTheSystemsRules) {
  const FindCase& c = GetParam();
  // The byte 0xC9 is an accented capital E in code page 1252; elsewhere it may be another letter
  // and the row would prove nothing.
  if (c.codePage && GetACP() != c.codePage) GTEST_SKIP() << "needs code page " << c.codePage;
  HWND w = Load(Write(std::string(c.name) + ".txt", c.bytes));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(ThePlugin().searchW(w, const_cast<WCHAR*>(c.text), lcs_findfirst), LISTPLUGIN_OK);
  EXPECT_EQ(Copied(w), c.found);
  // The same search must fail once case counts. That shows the match above came from folding the
  // case and not from equal text.
  EXPECT_EQ(ThePlugin().searchW(w, const_cast<WCHAR*>(c.text), lcs_findfirst | lcs_matchcase), LISTPLUGIN_ERROR);
  ThePlugin().close(w);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerPluginFind, ::testing::ValuesIn(kFindCases), pelltest::CaseName());

TEST_F(ViewerPlugin, SelectAllAndCopyPutUnicodeTextWithCrLfOnTheClipboard) {
  HWND w = Load(Write("copy.txt", "one\ttwo\nthree\r\n\xC3\xA9t\xC3\xA9\rfour"));
  ASSERT_NE(w, nullptr);
  // The marker is put on the clipboard before a copy, so finding it afterwards means the copy left
  // the clipboard alone.
  EXPECT_EQ(Copied(w), L"<marker>") << "nothing is selected yet";
  EXPECT_EQ(ThePlugin().command(w, lc_copy, 0), LISTPLUGIN_ERROR);
  EXPECT_EQ(Highlighted(w), 0);
  EXPECT_EQ(ThePlugin().command(w, lc_selectall, 0), LISTPLUGIN_OK);
  EXPECT_GT(Highlighted(w), 0);
  // All three kinds of line end in the file, LF, CR LF and a lone CR, come out as CR LF. The last
  // line has none and gets none.
  const wchar_t* all = L"one\ttwo\r\nthree\r\n\u00e9t\u00e9\r\nfour";
  EXPECT_EQ(Copied(w), all);
  // The same through the keys the viewer keeps for itself.
  Key(w, VK_HOME, true);
  Key(w, 'A', true);
  // The clipboard still holds the same text from the copy above, so it is overwritten first;
  // otherwise a Ctrl+C that does nothing would pass.
  pelltest::MarkClipboard();
  Key(w, 'C', true);
  EXPECT_EQ(pelltest::ClipboardText(), all);
  EXPECT_EQ(ThePlugin().command(w, lc_setpercent, 50), LISTPLUGIN_ERROR);
  EXPECT_EQ(ThePlugin().command(w, 99, 0), LISTPLUGIN_ERROR);
  ThePlugin().close(w);
}

// Shift with the caret keys, from no selection, on the same window in order.
struct SelectStep {
  const char* what;
  WPARAM key;
  bool ctrl;
  // Null where the caret is back at the anchor and nothing is selected, which the test expects as
  // the untouched marker.
  const wchar_t* selected;
};

// The anchor stays at the start of the text while the caret moves. Two steps right put it in
// column 2, so Down selects up to "se" on the next line. Later Page Up goes from column 5 of the
// last line to column 5 of the first, which leaves "hello".
const SelectStep kSelectSteps[] = {
    {"Shift+Right", VK_RIGHT, false, L"h"},
    {"Shift+Right again", VK_RIGHT, false, L"he"},
    {"Shift+Down", VK_DOWN, false, L"hello world\r\nse"},
    {"Shift+End", VK_END, false, L"hello world\r\nsecond line"},
    {"Shift+Right over the line end", VK_RIGHT, false, L"hello world\r\nsecond line\r\n"},
    {"Shift+Left", VK_LEFT, false, L"hello world\r\nsecond line"},
    {"Shift+Home", VK_HOME, false, L"hello world\r\n"},
    {"Shift+Up", VK_UP, false, nullptr},
    {"Ctrl+Shift+End", VK_END, true, L"hello world\r\nsecond line\r\nthird"},
    {"Shift+Page Up", VK_PRIOR, false, L"hello"},
};

TEST_F(ViewerPlugin, ShiftKeysMoveTheSelectionsEnd) {
  HWND w = Load(Write("keys.txt", "hello world\nsecond line\nthird"));
  ASSERT_NE(w, nullptr);
  for (const SelectStep& step : kSelectSteps) {
    SCOPED_TRACE(step.what);
    KeyWith(w, step.key, true, step.ctrl);
    EXPECT_EQ(Copied(w), step.selected ? step.selected : L"<marker>");
  }
  // Without Shift the keys scroll and keep the selection.
  KeyWith(w, VK_END, true, true);
  KeyWith(w, VK_DOWN, false, false);
  EXPECT_EQ(Copied(w), L"hello world\r\nsecond line\r\nthird");
  ThePlugin().close(w);
}

// Up and Down keep the column they started in through a shorter line.
TEST_F(ViewerPlugin, ShiftUpAndDownKeepTheirColumnThroughAShorterLine) {
  HWND w = Load(Write("column.txt", "0123456789\nab\n0123456789\n"));
  ASSERT_NE(w, nullptr);
  SIZE cell = CellOf(w);
  // One pixel into column 8 at half the row's height, so the click falls on the boundary before
  // the digit 8.
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8 * cell.cx + 1, cell.cy / 2));
  SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(8 * cell.cx + 1, cell.cy / 2));
  KeyWith(w, VK_DOWN, true, false);
  // The short line has two letters, so the caret stops after "ab" while column 8 is remembered for
  // the next step.
  EXPECT_EQ(Copied(w), L"89\r\nab");
  KeyWith(w, VK_DOWN, true, false);
  EXPECT_EQ(Copied(w), L"89\r\nab\r\n01234567");
  // Another key starts from where it leaves the caret.
  KeyWith(w, VK_LEFT, true, false);
  KeyWith(w, VK_UP, true, false);
  KeyWith(w, VK_DOWN, true, false);
  // Left moved the caret from column 8 to 7 and made that the column to keep. Going up through
  // "ab" and down again therefore ends after seven digits.
  EXPECT_EQ(Copied(w), L"89\r\nab\r\n0123456");
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, MouseSelectsByDragShiftClickAndDoubleClick) {
  HWND w = Load(Write("mouse.txt", "hello world\nsecond line\n" + Lines(200)));
  ASSERT_NE(w, nullptr);
  SIZE cell = CellOf(w);
  // The point for a text position: one pixel to the right of the column's left edge, halfway down
  // the row.
  auto at = [&](int col, int row) { return MAKELPARAM(col * cell.cx + 1, row * cell.cy + cell.cy / 2); };
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, at(1, 0));
  SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, at(4, 0));
  SendMessageA(w, WM_LBUTTONUP, 0, at(4, 0));
  // Pressed before column 1 and released before column 4, so the letters 1 to 3 are selected.
  EXPECT_EQ(Copied(w), L"ell");
  const int shown = Highlighted(w);
  EXPECT_GT(shown, 0);
  SendMessageA(w, WM_MOUSEMOVE, 0, at(9, 1));
  EXPECT_EQ(Copied(w), L"ell") << "a move without the button";
  // The selection stays on its text while the view scrolls.
  SendMessageA(w, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(Highlighted(w), 0);
  SendMessageA(w, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(Highlighted(w), shown);
  EXPECT_EQ(Copied(w), L"ell");
  // With Shift the old anchor at column 1 stays and just the end moves, so the text begins with
  // "ello" again.
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at(6, 1));
  SendMessageA(w, WM_LBUTTONUP, 0, at(6, 1));
  EXPECT_EQ(Copied(w), L"ello world\r\nsecond");
  // Column 8 lies inside "world", which fills columns 6 to 10; the word is taken whole.
  SendMessageA(w, WM_LBUTTONDBLCLK, MK_LBUTTON, at(8, 0));
  SendMessageA(w, WM_LBUTTONUP, 0, at(8, 0));
  EXPECT_EQ(Copied(w), L"world");
  ThePlugin().close(w);
}

// Rows when wrapped at the window's width: a line of 1000 cells, and a short one.
int WrappedRows(int cols) { return (1000 + cols - 1) / cols + 1; }

TEST_F(ViewerPlugin, WrapFollowsNewParamsTheWKeyAndTheLoadFlag) {
  std::string path = Write("wide.txt", std::string(1000, 'x') + "\nshort\n");
  HWND w = Load(path);
  ASSERT_NE(w, nullptr);
  // Measured before wrapping, while the horizontal bar still tells how many columns fit.
  const int cols = int(Bar(w, SB_HORZ).nPage);
  ASSERT_GT(cols, 1);
  struct {
    const char* what;
    bool newParams;
    bool wrapped;
  } steps[] = {{"lc_newparams with wrap", true, true}, {"lc_newparams without", true, false},
               {"W", false, true}, {"W again", false, false}};
  // Each step switches from the state the one before left, so the host's parameter and the key act
  // on the same setting.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.newParams)
      EXPECT_EQ(ThePlugin().command(w, lc_newparams, step.wrapped ? lcp_wraptext : 0), LISTPLUGIN_OK);
    else
      Key(w, 'W');
    EXPECT_EQ(Bar(w, SB_VERT).nMax + 1, step.wrapped ? WrappedRows(cols) : 2);
    // Wrapped rows never go past the window, so no sideways range is left; unwrapped, the longest
    // line of 1000 letters gives 999.
    EXPECT_EQ(Bar(w, SB_HORZ).nMax, step.wrapped ? 0 : 999);
  }
  ThePlugin().close(w);

  w = Load(path, lcp_forceshow | lcp_wraptext);
  ASSERT_NE(w, nullptr);
  SCROLLINFO v = Bar(w, SB_VERT);
  EXPECT_EQ(v.nMax + 1, WrappedRows(cols));
  // Line-exact in rows: the end shows the last rows, and the short line.
  Key(w, VK_END, true);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, LastPageStart(Bar(w, SB_VERT)));
  EXPECT_EQ(ThePlugin().searchW(w, const_cast<WCHAR*>(L"short"), lcs_findfirst), LISTPLUGIN_OK);
  EXPECT_EQ(Copied(w), L"short");
  // Ctrl+Shift+Home takes the caret from the last line to the very start, and Shift+Right moves it
  // on by one; the view has to follow it to row 0.
  KeyWith(w, VK_HOME, true, true);
  KeyWith(w, VK_RIGHT, true, false);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, 0) << "the caret went to the first row";
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, WrappedHugeLineScrollsToItsLastRow) {
  std::string path = Write("oneline.txt", std::string(4 << 20, 'x'));
  HWND w = Load(path);
  ASSERT_NE(w, nullptr);
  // The columns come from a first load without wrapping, since a wrapped view has no sideways page
  // to read. Both windows are taken to have the same size.
  const int cols = int(Bar(w, SB_HORZ).nPage);
  ThePlugin().close(w);
  w = Load(path, lcp_forceshow | lcp_wraptext);
  ASSERT_NE(w, nullptr);
  SCROLLINFO v = Bar(w, SB_VERT);
  // Rounded up for a part row at the end: with 80 columns, 4194304 letters take 52429 rows.
  EXPECT_EQ(v.nMax + 1, ((4 << 20) + cols - 1) / cols);
  Key(w, VK_END, true);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, LastPageStart(Bar(w, SB_VERT)));
  EXPECT_GT(Ink(w), 0);
  Key(w, VK_PRIOR);
  EXPECT_GT(Ink(w), 0);
  Key(w, VK_HOME, true);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, 0);
  ThePlugin().close(w);
}

// Keys the viewer does not use reach the host, which finds and closes.
struct UpKey {
  const char* name;
  WPARAM key;
  bool ctrl;
};

class ViewerPluginUpKey : public ViewerPlugin, public ::testing::WithParamInterface<UpKey> {};

TEST_P(ViewerPluginUpKey, GoesToTheParent) {
  const UpKey& k = GetParam();
  HWND w = Load(Write("a.txt", "a"));
  ASSERT_NE(w, nullptr);
  Key(w, k.key, k.ctrl);
  DWORD until = GetTickCount() + 5000;
  MSG m;
  // The key may come to the parent through the queue, so messages are dispatched until it arrives
  // or five seconds have passed.
  while (g_parentKeys.count == 0 && GetTickCount() < until) {
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&m);
    else
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  EXPECT_EQ(g_parentKeys.count, 1);
  EXPECT_EQ(g_parentKeys.wp, k.key);
  ThePlugin().close(w);
}

const UpKey kUpKeys[] = {{"F3", VK_F3, false}, {"F7", VK_F7, false}, {"CtrlF", 'F', true}, {"Tab", VK_TAB, false}};
INSTANTIATE_TEST_SUITE_P(Table, ViewerPluginUpKey, ::testing::ValuesIn(kUpKeys), pelltest::CaseName());

// In the hex view a copy is the rows as shown, offsets and all.
TEST_F(ViewerPlugin, CopyInTheHexViewTakesTheRowsAsShown) {
  // Split so that the 'A' is not read as part of the escape before it. Two control bytes and 17
  // letters make 19 bytes, a full row and one of three.
  const std::string bytes("\0\x01" "ABCDEFGHIJKLMNOPQ", 19);
  HWND w = Load(Write("copy.bin", bytes));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(InHex(w, bytes.size()));
  ASSERT_EQ(ThePlugin().command(w, lc_selectall, 0), LISTPLUGIN_OK);
  std::wstring copied = Copied(w);
  // 76 columns and the line end make 78 units, so the second row starts at 78.
  EXPECT_EQ(copied.substr(0, 78), L"00000000  00 01 41 42 43 44 45 46  47 48 49 4A 4B 4C 4D 4E  ..ABCDEFGHIJKLMN\r\n");
  EXPECT_EQ(copied.substr(78, 15), L"00000010  4F 50") << pelltest::Utf8(copied);
  // The last row ends with its last character, without padding or a line end after it.
  EXPECT_EQ(copied.back(), L'Q');
  ThePlugin().close(w);
}

// Right after the load only the first part of a big file is indexed: what
// needs every line gets them all.
TEST_F(ViewerPlugin, WrapSelectAllAndFindRightAfterTheLoadSeeTheWholeFile) {
  const std::string text = Lines(100000, "\r\n") + "last words";
  const std::string path = Write("big.txt", text);
  HWND w = Load(path);
  ASSERT_NE(w, nullptr);
  ThePlugin().command(w, lc_newparams, lcp_wraptext);
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 100000) << "rows of every line";
  ThePlugin().close(w);

  w = Load(path);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(ThePlugin().command(w, lc_selectall, 0), LISTPLUGIN_OK);
  std::wstring copied = Copied(w);
  // The file is plain ASCII with CR LF ends already, so the copy has one unit for each byte.
  EXPECT_EQ(copied.size(), text.size());
  EXPECT_EQ(copied.substr(copied.size() - 10), L"last words");
  ThePlugin().close(w);

  // Loaded anew for each of the three operations, because any of them completes the index and
  // would spare the next one the work.
  w = Load(path);
  ASSERT_NE(w, nullptr);
  wchar_t words[] = L"last words";
  EXPECT_EQ(ThePlugin().searchW(w, words, lcs_findfirst), LISTPLUGIN_OK);
  SCROLLINFO v = Bar(w, SB_VERT);
  EXPECT_EQ(v.nMax, 100000);
  // 100000 lines and the one without an end make 100001, so the page must reach exactly to the
  // end.
  EXPECT_EQ(v.nPos + int(v.nPage), 100001) << "the last line in view";
  ThePlugin().close(w);
}

// What is selected in the hex view shows there: a search's match, all.
TEST_F(ViewerPlugin, HexViewShowsTheSelectedBytes) {
  std::string bytes(200, '\0');
  // The zeros around the word make the file open in hex. Byte 100 is the fifth byte of row 6, so
  // the match fits in one row.
  bytes.replace(100, 6, "needle");
  HWND w = Load(Write("sel.bin", bytes));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(InHex(w, bytes.size()));
  // Counts the pixels in the system's highlight colour after the pending paint has been carried
  // out, as a measure of how much is shown as selected.
  auto highlighted = [&] {
    UpdateWindow(w);
    scoped::WindowDc dc(w);
    return pelltest::ColourIn(dc, pelltest::ClientRect(w), GetSysColor(COLOR_HIGHLIGHT));
  };
  EXPECT_EQ(highlighted(), 0);
  wchar_t needle[] = L"needle";
  ASSERT_EQ(ThePlugin().searchW(w, needle, lcs_findfirst), LISTPLUGIN_OK);
  int match = highlighted();
  EXPECT_GT(match, 0) << "the match is not shown";
  ThePlugin().command(w, lc_selectall, 0);
  // 200 bytes are about 33 times the match; a factor of 10 leaves room for the parts of a cell
  // that the characters cover.
  EXPECT_GT(highlighted(), 10 * match) << "all of 200 bytes against 6";
  ThePlugin().close(w);
}


// Wrapped rows are those of the text shown: after another encoding or a
// trip through the hex view they are counted anew, and the top stays on its
// line.
TEST_F(ViewerPlugin, WrappedRowsFollowTheEncodingAndTheHexView) {
  // Read as UTF-16, these line ends pair up into 1000 characters of one line.
  HWND w = Load(Write("ends.txt", std::string(2000, '\n')), lcp_forceshow | lcp_wraptext);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 1999);
  RECT rc = pelltest::ClientRect(w);
  const int cols = rc.right / CellOf(w).cx;
  ASSERT_GT(cols, 1);
  Key(w, 'L');
  // Pairs of line feeds read as U+0A0A, which ends no line. One line of 1000 characters remains
  // and wraps into 1000 / cols rows, rounded up.
  EXPECT_EQ(Bar(w, SB_VERT).nMax + 1, (1000 + cols - 1) / cols) << "rows of the UTF-16 text";
  ThePlugin().close(w);

  // Lines of two rows each: the 50th line starts at row 100, and on a row of
  // the hex view, which keeps the top to 16 bytes.
  ASSERT_GE(cols, 16);
  // The shortest line over one row whose bytes with the line feed are a multiple of 16. With 80
  // columns it is 95 letters, so 96 bytes or six hex rows. From 16 columns on the length stays
  // within two rows.
  std::string two(size_t((cols + 1) / 16 + 1) * 16 - 1, 'x');
  std::string text;
  for (int i = 0; i < 200; ++i) text += two + "\n";
  w = Load(Write("two.txt", text), lcp_forceshow | lcp_wraptext);
  ASSERT_NE(w, nullptr);
  // 200 lines of two rows each are 400 rows. This fails first if the line length above does not
  // give two rows.
  ASSERT_EQ(Bar(w, SB_VERT).nMax, 399);
  for (int i = 0; i < 100; ++i) SendMessageA(w, WM_VSCROLL, SB_LINEDOWN, 0);
  ASSERT_EQ(Bar(w, SB_VERT).nPos, 100);
  Key(w, 'H');
  Key(w, 'H');
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 399);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, 100) << "the top on the same line";
  ThePlugin().close(w);
}

}  // namespace
