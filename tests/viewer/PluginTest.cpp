// Loads the built Pell2.wlx in process and drives it through its exports and
// window messages, as a host would: showing, scrolling, finding, selecting,
// copying and wrapping.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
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
  ListSearchTextProc* search = nullptr;
  ListSearchTextWProc* searchW = nullptr;
  ListSendCommandProc* command = nullptr;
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
      q.search = Export<ListSearchTextProc>(q.module, "ListSearchText");
      q.searchW = Export<ListSearchTextWProc>(q.module, "ListSearchTextW");
      q.command = Export<ListSendCommandProc>(q.module, "ListSendCommand");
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

  HWND Load(const std::string& path, int flags = lcp_forceshow) {
    return ThePlugin().load(parent_, const_cast<char*>(path.c_str()), flags);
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
  static void KeyWith(HWND w, WPARAM vk, bool shift, bool ctrl) {
    BYTE keys[256] = {};
    if (ctrl) keys[VK_CONTROL] = 0x80;
    if (shift) keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    SendMessageA(w, WM_KEYDOWN, vk, 1);
    keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
  }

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

TEST_F(ViewerPlugin, EndReachesTheLastColumnsOfOneHugeLine) {
  HWND w = Load(Write("oneline.txt", std::string(4 << 20, 'x')));
  ASSERT_NE(w, nullptr);
  SCROLLINFO h = Bar(w, SB_HORZ);
  EXPECT_EQ(h.nMax, (4 << 20) - 1);
  Key(w, VK_END);
  EXPECT_EQ(Bar(w, SB_HORZ).nPos, (4 << 20) - int(h.nPage));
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

// The clipboard's Unicode text; a marker when it cannot be read.
std::wstring ClipboardText() {
  DWORD until = GetTickCount() + 5000;
  while (!OpenClipboard(nullptr)) {
    if (GetTickCount() > until) return L"<clipboard busy>";
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  std::wstring text = L"<no text>";
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(h))) {
      text = p;
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

// Puts a marker on the clipboard, so that a copy that did nothing shows.
void MarkClipboard() {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, sizeof L"<marker>");
  if (wchar_t* p = static_cast<wchar_t*>(GlobalLock(mem))) {
    lstrcpyW(p, L"<marker>");
    GlobalUnlock(mem);
    SetClipboardData(CF_UNICODETEXT, mem);
  }
  CloseClipboard();
}

// What lc_copy puts on the clipboard: the selection, or the marker.
std::wstring Copied(HWND w) {
  MarkClipboard();
  ThePlugin().command(w, lc_copy, 0);
  return ClipboardText();
}

// Pixels of the client area in the selection's colour, once painted.
int Highlighted(HWND w) {
  UpdateWindow(w);
  RECT rc = pelltest::ClientRect(w);
  int width = rc.right - rc.left, height = rc.bottom - rc.top;
  scoped::WindowDc dc(w);
  HDC mem = CreateCompatibleDC(dc);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, width, height, dc, rc.left, rc.top, SRCCOPY);
  COLORREF c = GetSysColor(COLOR_HIGHLIGHT);
  DWORD want = DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
  int n = 0;
  const DWORD* px = static_cast<const DWORD*>(bits);
  for (int i = 0; bits && i < width * height; ++i) n += (px[i] & 0xFFFFFF) == want;
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  return n;
}

// The viewer's cell, from the font it answers with.
SIZE CellOf(HWND w) {
  scoped::WindowDc dc(w);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0)));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  return {tm.tmAveCharWidth, tm.tmHeight};
}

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
      WideCharToMultiByte(CP_ACP, 0, step.text, -1, narrow, sizeof narrow, nullptr, nullptr);
      result = p.search(w, narrow, step.flags);
    } else {
      result = p.searchW(w, const_cast<WCHAR*>(step.text), step.flags);
    }
    EXPECT_EQ(result, step.found ? LISTPLUGIN_OK : LISTPLUGIN_ERROR);
    EXPECT_EQ(Copied(w), step.selected);
    if (step.line < 0) continue;
    SCROLLINFO v = Bar(w, SB_VERT), h = Bar(w, SB_HORZ);
    EXPECT_LE(v.nPos, step.line);
    EXPECT_LT(step.line, v.nPos + int(v.nPage));
    EXPECT_LE(h.nPos, step.column);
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

std::string Le(const std::wstring& s) {
  std::string out = "\xFF\xFE";
  for (wchar_t c : s) out += std::string{char(c & 0xFF), char(c >> 8)};
  return out;
}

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
  if (c.codePage && GetACP() != c.codePage) GTEST_SKIP() << "needs code page " << c.codePage;
  HWND w = Load(Write(std::string(c.name) + ".txt", c.bytes));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(ThePlugin().searchW(w, const_cast<WCHAR*>(c.text), lcs_findfirst), LISTPLUGIN_OK);
  EXPECT_EQ(Copied(w), c.found);
  EXPECT_EQ(ThePlugin().searchW(w, const_cast<WCHAR*>(c.text), lcs_findfirst | lcs_matchcase), LISTPLUGIN_ERROR);
  ThePlugin().close(w);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerPluginFind, ::testing::ValuesIn(kFindCases), pelltest::CaseName());

TEST_F(ViewerPlugin, SelectAllAndCopyPutUnicodeTextWithCrLfOnTheClipboard) {
  HWND w = Load(Write("copy.txt", "one\ttwo\nthree\r\n\xC3\xA9t\xC3\xA9\rfour"));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Copied(w), L"<marker>") << "nothing is selected yet";
  EXPECT_EQ(ThePlugin().command(w, lc_copy, 0), LISTPLUGIN_ERROR);
  EXPECT_EQ(Highlighted(w), 0);
  EXPECT_EQ(ThePlugin().command(w, lc_selectall, 0), LISTPLUGIN_OK);
  EXPECT_GT(Highlighted(w), 0);
  const wchar_t* all = L"one\ttwo\r\nthree\r\n\u00e9t\u00e9\r\nfour";
  EXPECT_EQ(Copied(w), all);
  // The same through the keys the viewer keeps for itself.
  Key(w, VK_HOME, true);
  Key(w, 'A', true);
  MarkClipboard();
  Key(w, 'C', true);
  EXPECT_EQ(ClipboardText(), all);
  EXPECT_EQ(ThePlugin().command(w, lc_setpercent, 50), LISTPLUGIN_ERROR);
  EXPECT_EQ(ThePlugin().command(w, 99, 0), LISTPLUGIN_ERROR);
  ThePlugin().close(w);
}

// Shift with the caret keys, from no selection, on the same window in order.
struct SelectStep {
  const char* what;
  WPARAM key;
  bool ctrl;
  const wchar_t* selected;
};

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

TEST_F(ViewerPlugin, MouseSelectsByDragShiftClickAndDoubleClick) {
  HWND w = Load(Write("mouse.txt", "hello world\nsecond line\n" + Lines(200)));
  ASSERT_NE(w, nullptr);
  SIZE cell = CellOf(w);
  auto at = [&](int col, int row) { return MAKELPARAM(col * cell.cx + 1, row * cell.cy + cell.cy / 2); };
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, at(1, 0));
  SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, at(4, 0));
  SendMessageA(w, WM_LBUTTONUP, 0, at(4, 0));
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
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at(6, 1));
  SendMessageA(w, WM_LBUTTONUP, 0, at(6, 1));
  EXPECT_EQ(Copied(w), L"ello world\r\nsecond");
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
  const int cols = int(Bar(w, SB_HORZ).nPage);
  ASSERT_GT(cols, 1);
  struct {
    const char* what;
    bool newParams;
    bool wrapped;
  } steps[] = {{"lc_newparams with wrap", true, true}, {"lc_newparams without", true, false},
               {"W", false, true}, {"W again", false, false}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.newParams)
      EXPECT_EQ(ThePlugin().command(w, lc_newparams, step.wrapped ? lcp_wraptext : 0), LISTPLUGIN_OK);
    else
      Key(w, 'W');
    EXPECT_EQ(Bar(w, SB_VERT).nMax + 1, step.wrapped ? WrappedRows(cols) : 2);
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
  KeyWith(w, VK_HOME, true, true);
  KeyWith(w, VK_RIGHT, true, false);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, 0) << "the caret went to the first row";
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, WrappedHugeLineScrollsToItsLastRow) {
  std::string path = Write("oneline.txt", std::string(4 << 20, 'x'));
  HWND w = Load(path);
  ASSERT_NE(w, nullptr);
  const int cols = int(Bar(w, SB_HORZ).nPage);
  ThePlugin().close(w);
  w = Load(path, lcp_forceshow | lcp_wraptext);
  ASSERT_NE(w, nullptr);
  SCROLLINFO v = Bar(w, SB_VERT);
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
  while (gParentKeys.count == 0 && GetTickCount() < until) {
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageA(&m);
    else
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  EXPECT_EQ(gParentKeys.count, 1);
  EXPECT_EQ(gParentKeys.wp, k.key);
  ThePlugin().close(w);
}

const UpKey kUpKeys[] = {{"F3", VK_F3, false}, {"F7", VK_F7, false}, {"CtrlF", 'F', true}, {"Tab", VK_TAB, false}};
INSTANTIATE_TEST_SUITE_P(Table, ViewerPluginUpKey, ::testing::ValuesIn(kUpKeys), pelltest::CaseName());

}  // namespace
