// Loads the built Pell2.wlx in process and drives it through its exports and
// window messages, as a host would.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Lister.h"
#include "ModulePath.h"
#include "ScopedGdi.h"
#include "case_name.h"
#include "screen_pixels.h"
#include "window_query.h"

namespace {

struct Plugin {
  HMODULE module = nullptr;
  ListLoadProc* load = nullptr;
  ListCloseWindowProc* close = nullptr;
  ListOpnFileProc* open = nullptr;
};

template <typename Proc>
Proc* Export(HMODULE m, const char* name) {
  return reinterpret_cast<Proc*>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

const Plugin& ThePlugin() {
  static Plugin p = [] {
    Plugin q;
    q.module = LoadLibraryA((ExeFolderOf() + "Pell2.wlx").c_str());
    if (q.module) {
      q.load = Export<ListLoadProc>(q.module, "ListLoad");
      q.close = Export<ListCloseWindowProc>(q.module, "ListCloseWindow");
      q.open = Export<ListOpnFileProc>(q.module, "ListOpnFile");
    }
    return q;
  }();
  return p;
}

struct KeySeen {
  int count = 0;
  WPARAM wp = 0;
  LPARAM lp = 0;
} gParentKeys;

LRESULT CALLBACK ParentProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN) {
    ++gParentKeys.count;
    gParentKeys.wp = wp;
    gParentKeys.lp = lp;
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

std::string Lines(int n, const char* eol = "\n") {
  std::string s;
  for (int i = 0; i < n; ++i) s += "line " + std::to_string(i) + eol;
  return s;
}

class ViewerPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    const Plugin& p = ThePlugin();
    ASSERT_NE(p.module, nullptr) << "Pell2.wlx not found beside the test";
    ASSERT_TRUE(p.load && p.close && p.open);
    static bool registered = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = ParentProc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      wc.lpszClassName = "ViewerTestParent";
      return RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    parent_ = CreateWindowExA(0, "ViewerTestParent", "viewer test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                              640, 480, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
    SetForegroundWindow(parent_);
    gParentKeys = KeySeen{};
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    dir_ = std::string(tmp) + "pell-viewer-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(dir_.c_str(), nullptr);
  }

  void TearDown() override {
    if (parent_) DestroyWindow(parent_);
    for (const std::string& f : files_) DeleteFileA(f.c_str());
    RemoveDirectoryA((dir_ + "folder").c_str());
    RemoveDirectoryA(dir_.c_str());
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + name;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    if (!bytes.empty()) WriteFile(h, bytes.data(), DWORD(bytes.size()), &put, nullptr);
    CloseHandle(h);
    EXPECT_EQ(put, bytes.size());
    files_.push_back(path);
    return path;
  }

  HWND Load(const std::string& path) {
    return ThePlugin().load(parent_, const_cast<char*>(path.c_str()), lcp_forceshow);
  }
  int Open(HWND w, const std::string& path) { return ThePlugin().open(w, const_cast<char*>(path.c_str())); }

  static SCROLLINFO Bar(HWND w, int bar) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    EXPECT_TRUE(GetScrollInfo(w, bar, &si));
    return si;
  }

  // A message as the view gets it, with Ctrl down or up.
  static void Send(HWND w, UINT msg, WPARAM wp, bool ctrl = false) {
    BYTE keys[256] = {};
    if (ctrl) keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageA(w, msg, wp, msg == WM_KEYDOWN ? 1 : 0);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
  }
  static void Key(HWND w, WPARAM vk, bool ctrl = false) { Send(w, WM_KEYDOWN, vk, ctrl); }

  // Pixels of the window's client area that differ from the window colour,
  // once it has painted.
  static int Ink(HWND w) {
    UpdateWindow(w);
    scoped::WindowDc dc(w);
    return pelltest::InkIn(dc, pelltest::ClientRect(w));
  }

  int Children() const {
    int n = 0;
    for (HWND c = FindWindowExA(parent_, nullptr, nullptr, nullptr); c; c = FindWindowExA(parent_, c, nullptr, nullptr))
      ++n;
    return n;
  }

  HWND parent_ = nullptr;
  std::string dir_;
  std::vector<std::string> files_;
};

TEST_F(ViewerPlugin, ShowsAFileInAFocusedChildWindowAndClosesIt) {
  HWND w = Load(Write("three.txt", "one\r\ntwo\nthree\n"));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetParent(w), parent_);
  LONG style = GetWindowLongA(w, GWL_STYLE);
  EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL), WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL);
  EXPECT_EQ(GetFocus(), w);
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
  bool ctrl;
  int bar;
  Mark mark;
  int plus;
};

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

TEST_F(ViewerPlugin, KeysWheelAndScrollBarsMoveThroughMoreThan65535Lines) {
  const int n = 100000, width = 300;
  std::string text = std::string(width, 'w') + "\n" + Lines(n - 1, "\r\n");
  HWND w = Load(Write("big.txt", text));
  ASSERT_NE(w, nullptr);
  const int page = int(Bar(w, SB_VERT).nPage), cols = int(Bar(w, SB_HORZ).nPage);
  ASSERT_GT(page, 1);
  EXPECT_EQ(Bar(w, SB_HORZ).nMax, width - 1);
  UINT wheelLines = 3;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &wheelLines, 0);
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
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, EscapeIsForwardedToTheParentAsItsOwnKeyDown) {
  HWND w = Load(Write("a.txt", "a"));
  ASSERT_NE(w, nullptr);
  SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  DWORD until = GetTickCount() + 5000;
  MSG m;
  while (gParentKeys.count == 0 && GetTickCount() < until) {
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageA(&m);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
  }
  EXPECT_EQ(gParentKeys.count, 1);
  EXPECT_EQ(gParentKeys.wp, WPARAM(VK_ESCAPE));
  EXPECT_EQ(gParentKeys.lp, LPARAM(0x00010001));
  EXPECT_TRUE(IsWindow(w));
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, TabsWidenTheHorizontalRangeOnceShown) {
  HWND w = Load(Write("tabs.txt", "\t\t\tx\nab"));
  ASSERT_NE(w, nullptr);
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

std::string Binary() {
  std::string bytes;
  for (int i = 0; i < 64 * 1024; ++i) bytes += char((i * 7919) & 0xFF);
  return bytes;
}

const HostileFile kHostileFiles[] = {
    {"Binary", "binary.bin", Binary(), true},
    {"OddUtf16", "odd16.txt", std::string("\xFF\xFE" "a\0\n\0\x3D\xD8z", 9), true},
    {"BomAlone", "bom.txt", "\xEF\xBB\xBF", false},
    {"OneLineOf4MiB", "oneline.txt", std::string(4 << 20, 'x'), true},
};

// The first position of the bar's last page.
int LastPageStart(const SCROLLINFO& si) {
  int start = si.nMax + 1 - int(si.nPage);
  return start > 0 ? start : 0;
}

class ViewerPluginHostile : public ViewerPlugin, public ::testing::WithParamInterface<HostileFile> {};

TEST_P(ViewerPluginHostile, PaintsScrollsToBothEndsAndStillAnswers) {
  const HostileFile& c = GetParam();
  HWND w = Load(Write(c.file, c.bytes));
  ASSERT_NE(w, nullptr);
  const int firstPage = Ink(w);
  EXPECT_EQ(firstPage > 0, c.shows) << firstPage;

  Key(w, VK_END, true);
  SCROLLINFO v = Bar(w, SB_VERT);
  EXPECT_EQ(v.nPos, LastPageStart(v)) << "Ctrl+End";
  EXPECT_EQ(Ink(w) > 0, c.shows) << "the last page";
  Key(w, VK_END);
  SCROLLINFO h = Bar(w, SB_HORZ);
  EXPECT_EQ(h.nPos, LastPageStart(h)) << "End";
  EXPECT_GE(Ink(w), 0) << "the last columns";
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
  EXPECT_LE(Bar(w, SB_HORZ).nMax, width - 1);
  Key(w, VK_END);
  SCROLLINFO h = Bar(w, SB_HORZ);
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
    scoped::WindowDc dc(w);
    scoped::Selection chosen(dc, font);
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
  }
  const int cell = tm.tmAveCharWidth;
  auto inkIn = [&](int firstCell, int cells) {
    scoped::WindowDc dc(w);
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
  EXPECT_EQ(Bar(w, SB_HORZ).nMax, 5);
  ThePlugin().close(w);
}

// The window as the screen shows it, frame included.
std::vector<COLORREF> Shot(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  int width = r.right - r.left, height = r.bottom - r.top;
  std::vector<COLORREF> px;
  scoped::WindowDc screen(nullptr);
  scoped::MemoryDc mem(screen);
  scoped::GdiObject<HBITMAP> bmp(CreateCompatibleBitmap(screen, width, height));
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
  const SIZE sizes[] = {{full.right - 120, full.bottom - 90}, {full.right - 40, full.bottom - 90},
                        {full.right - 40, full.bottom - 200}, {full.right, full.bottom}};
  for (const SIZE& size : sizes) {
    SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
    UINT rows = Bar(w, SB_VERT).nPage, cols = Bar(w, SB_HORZ).nPage;
    SetWindowPos(w, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateWindow(w);
    std::vector<COLORREF> resized = Shot(w);
    ASSERT_FALSE(resized.empty());
    RedrawWindow(w, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(Shot(w) == resized) << "the bars show another page once the frame is redrawn";
    EXPECT_TRUE(Bar(w, SB_VERT).nPage != rows || Bar(w, SB_HORZ).nPage != cols) << "the page did not change";
  }
  ThePlugin().close(w);
}

// Files larger than what ListLoad indexes: the rest comes on demand and in
// idle steps while messages flow. The ranges only grow, up to the true ones;
// every far end is the true one right away.
class ViewerPluginLazy : public ViewerPlugin {
 protected:
  // Lets the view's idle steps run until `done`, within the timeout.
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

  // Ink in one row of the view, in the font it names.
  static int RowInk(HWND w, int row) {
    UpdateWindow(w);
    scoped::WindowDc dc(w);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0));
    scoped::Selection chosen(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    RECT rc = pelltest::ClientRect(w);
    RECT band{rc.left, rc.top + row * tm.tmHeight, rc.right, rc.top + (row + 1) * tm.tmHeight};
    return pelltest::InkIn(dc, band);
  }
};

const int kLazyLines = 600000;  // about 6.6 MB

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
  HWND w = Load(Write("big.txt", Lines(kLazyLines) + std::string(widest, 'w')));
  ASSERT_NE(w, nullptr);
  const int n = kLazyLines + 1;
  SCROLLINFO v = Bar(w, SB_VERT);
  EXPECT_GT(v.nMax + 1, int(v.nPage)) << "not even a screen known";
  EXPECT_LT(v.nMax, n - 1);
  EXPECT_LT(Bar(w, SB_HORZ).nMax, widest - 1);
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
  EXPECT_EQ(Bar(w, SB_VERT).nPos, int(v.nPage));
  ThePlugin().close(w);
}

TEST_F(ViewerPluginLazy, RowsPastAHugeFirstLineAppearOnceTheIndexReachesThem) {
  HWND w = Load(Write("huge-then-short.txt", std::string(9 << 20, 'x') + "\n" + Lines(40)));
  ASSERT_NE(w, nullptr);
  EXPECT_GT(RowInk(w, 0), 0);
  EXPECT_TRUE(PumpUntil([&] { return Bar(w, SB_VERT).nMax == 40; }));
  for (int row = 1; row < 4; ++row) EXPECT_GT(RowInk(w, row), 0) << "row " << row;
  ThePlugin().close(w);
}

TEST_F(ViewerPluginLazy, ANewFileTakesOverFromAnIndexStillGrowing) {
  std::string big = Write("big.txt", Lines(kLazyLines));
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
  EXPECT_TRUE(PumpUntil([&] { return Bar(replaced, SB_VERT).nMax == kLazyLines - 1; }));
  ThePlugin().close(replaced);
  EXPECT_EQ(Children(), 0);
}

// Without freeing, 120 loads of 20 MiB would exhaust a 32-bit process.
TEST_F(ViewerPlugin, ClosingReleasesTheFileWhicheverWayTheWindowEnds) {
  std::string big = Write("big.txt", Lines(1700000));
  ASSERT_GT(files_.size(), 0u);
  for (int i = 0; i < 120; ++i) {
    HWND w = Load(big);
    ASSERT_NE(w, nullptr) << "load " << i;
    if (i % 2)
      ThePlugin().close(w);
    else
      DestroyWindow(w);
    ASSERT_FALSE(IsWindow(w));
  }
}

}  // namespace
