// Moving through a view: the scroll keys, the scroll bars and the wheel past
// 65535 rows, the bars after a resize, and the keys the view leaves to its
// host.
#include "plugin_fixture.h"

#include <ostream>
#include <string>
#include <vector>

#include "Scoped.h"
#include "case_name.h"
#include "window_query.h"

using namespace pelltest::plugin;

namespace {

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

// The scroll steps' table over a view of `n` rows and `width` columns.
void WalkScrollSteps(HWND w, int n, int width) {
  const int page = int(Bar(w, SB_VERT).nPage), cols = int(Bar(w, SB_HORZ).nPage);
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
}

TEST_F(ViewerPlugin, KeysWheelAndScrollBarsMoveThroughMoreThan65535Lines) {
  const int n = 100000, width = 300;
  std::string text = std::string(width, 'w') + "\n" + Lines(n - 1, "\r\n");
  HWND w = Load(Write("big.txt", text));
  ASSERT_NE(w, nullptr);
  ASSERT_GT(int(Bar(w, SB_VERT).nPage), 1);
  EXPECT_EQ(Bar(w, SB_HORZ).nMax, width - 1);
  WalkScrollSteps(w, n, width);
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, EscapeIsForwardedToTheParentAsItsOwnKeyDown) {
  HWND w = Load(Write("a.txt", "a"));
  ASSERT_NE(w, nullptr);
  SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  PumpUntil([] { return g_parentKeys.count != 0; });
  EXPECT_EQ(g_parentKeys.count, 1);
  EXPECT_EQ(g_parentKeys.wp, WPARAM(VK_ESCAPE));
  EXPECT_EQ(g_parentKeys.lp, LPARAM(0x00010001));
  EXPECT_TRUE(IsWindow(w));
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
  const SIZE sizes[] = {{full.right - 120, full.bottom - 90},
                        {full.right - 40, full.bottom - 90},
                        {full.right - 40, full.bottom - 200},
                        {full.right, full.bottom}};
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

// The same steps through the hex view of a file of more than 65535 rows,
// in a window narrower than even a row of 4 bytes (27 columns).
TEST_F(ViewerPlugin, HexRowsScrollByKeysWheelAndBarsPast65535Rows) {
  const int n = 100000, width = 27;
  std::string bytes = Counting(4 * n - 1);  // the last row short
  HWND w = Load(Write("big.bin", bytes));
  ASSERT_NE(w, nullptr);
  MoveWindow(w, 0, 0, 20 * CellOf(w).cx, 400, TRUE);
  ASSERT_TRUE(InHex(w, bytes.size()));
  const int page = int(Bar(w, SB_VERT).nPage), cols = int(Bar(w, SB_HORZ).nPage);
  ASSERT_GT(page, 1);
  ASSERT_LT(cols, width);
  WalkScrollSteps(w, n, width);
  Key(w, VK_END, true);
  EXPECT_TRUE(Shows(w, page - 1, L"00061A7C  7C 7D 7E     |}~"));
  ThePlugin().close(w);
}

// The horizontal range of a line past ASCII is its cells, not its bytes or
// code units: End and Ctrl+End show its end, on a line of one file or on
// the last of many.
struct WideText {
  friend void PrintTo(const WideText& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::string bytes;
  std::wstring line;  // the widest line, also the last
  int cells;
};

std::wstring Repeat(const std::wstring& s, int n) {
  std::wstring out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::string Utf8(const std::wstring& s) {
  int n = WideCharToMultiByte(CP_UTF8, 0, s.c_str(), int(s.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, s.c_str(), int(s.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string Utf16Le(const std::wstring& s) {
  std::string out = "\xFF\xFE";
  for (wchar_t c : s) {
    out += char(c & 0xFF);
    out += char(c >> 8);
  }
  return out;
}

WideText Cyrillic() {
  std::wstring line = Repeat(
      L"\x044F"
      L"z",
      400);
  return {"Utf8OneLine", Utf8(line), line, 800};
}

WideText CyrillicBeyondTheFirstPart() {
  std::wstring line = Repeat(
      L"\x044F"
      L"z",
      150000);
  return {"Utf8OneLineOf450KB", Utf8(line), line, 300000};
}

WideText RussianLines() {
  std::wstring line = Repeat(L"\x0441\x043B\x043E\x0432\x043E ", 30);
  std::wstring text;
  for (int i = 0; i < 40; ++i) text += line + L"\n";
  return {"Utf8ManyLines", Utf8(text), line, 180};
}

WideText WideUtf16() {
  std::wstring line = Repeat(
      L"\x8868"
      L"a",
      300);
  return {"Utf16WideCharacters", Utf16Le(line), line, 900};
}

class ViewerPluginWideText : public ViewerPlugin, public ::testing::WithParamInterface<WideText> {};

TEST_P(ViewerPluginWideText, EndAndCtrlEndShowTheEndOfTheLine) {
  const WideText& c = GetParam();
  HWND w = Load(Write("wide.txt", c.bytes));
  ASSERT_NE(w, nullptr);
  Key(w, VK_END);
  const int cols = int(Bar(w, SB_HORZ).nPage);
  ASSERT_LT(cols, c.cells);
  EXPECT_EQ(Bar(w, SB_HORZ).nMax, c.cells - 1);
  EXPECT_EQ(Bar(w, SB_HORZ).nPos, c.cells - cols);
  Key(w, VK_HOME, true);
  EXPECT_EQ(Bar(w, SB_HORZ).nPos, 0);
  Key(w, VK_END, true);
  EXPECT_EQ(Bar(w, SB_HORZ).nPos, c.cells - cols);
  // The last cells of the line are on screen, not columns of emptiness.
  if (c.line.find(L'\x8868') == std::wstring::npos) {
    const int rows = int(Bar(w, SB_VERT).nPage), lines = int(Bar(w, SB_VERT).nMax) + 1;
    const int row = lines < rows ? lines - 1 : rows - 1;
    EXPECT_TRUE(Shows(w, row, c.line.substr(c.line.size() - size_t(cols))));
  }
  ThePlugin().close(w);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerPluginWideText,
                         ::testing::Values(Cyrillic(), CyrillicBeyondTheFirstPart(), RussianLines(), WideUtf16()),
                         pelltest::CaseName());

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
  PumpUntil([] { return g_parentKeys.count != 0; });
  EXPECT_EQ(g_parentKeys.count, 1);
  EXPECT_EQ(g_parentKeys.wp, k.key);
  ThePlugin().close(w);
}

const UpKey kUpKeys[] = {{"F3", VK_F3, false}, {"F7", VK_F7, false}, {"CtrlF", 'F', true}, {"Tab", VK_TAB, false}};
INSTANTIATE_TEST_SUITE_P(Table, ViewerPluginUpKey, ::testing::ValuesIn(kUpKeys), pelltest::CaseName());

}  // namespace
