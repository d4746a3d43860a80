// Line numbers: a gutter as wide as the widest number known, taken from
// the rows' columns, none in hex; clicks count from its edge; kept.
#include "plugin_fixture.h"

#include <string>

#include "screen_pixels.h"
#include "window_query.h"
#include "Scoped.h"

using namespace pelltest::plugin;

namespace {

TEST_F(ViewerPlugin, LineNumbersTakeTheWidestNumbersCellsAndNoneInHex) {
  std::string ini = FreshIni();
  SetIni(ini);
  // Wider than the window, so that the rows' columns show in the bar's page.
  std::string path = Write("numbers.txt", std::string(300, '-') + "\n" + Lines(999));
  HWND w = Load(path);
  ASSERT_NE(w, nullptr);
  SIZE cell = CellOf(w);
  int cols = int(Bar(w, SB_HORZ).nPage);
  Key(w, 'N');
  EXPECT_EQ(int(Bar(w, SB_HORZ).nPage), cols - 5) << "four digits and a blank";
  EXPECT_EQ(GetPrivateProfileIntA("Pell2", "LineNumbers", -1, ini.c_str()), 1);
  {
    UpdateWindow(w);
    scoped::WindowDc dc(w);
    RECT gutter{0, 0, 4 * cell.cx, cell.cy};
    EXPECT_GT(pelltest::InkIn(dc, gutter), 0) << "the number 1";
  }
  // The text starts right of the gutter.
  int x = 5 * cell.cx + 2 * cell.cx + 1, y = 3 * cell.cy + 1;
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  KeyWith(w, VK_END, true, false);
  EXPECT_EQ(Copied(w), L"ne 2");
  Key(w, 'H');
  int hexCols = int(Bar(w, SB_HORZ).nPage);
  Key(w, 'H');
  EXPECT_EQ(int(Bar(w, SB_HORZ).nPage), cols - 5);
  ThePlugin().close(w);

  w = Load(path);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(int(Bar(w, SB_HORZ).nPage), cols - 5) << "kept";
  Key(w, 'N');
  EXPECT_EQ(int(Bar(w, SB_HORZ).nPage), cols);
  Key(w, 'H');
  EXPECT_EQ(int(Bar(w, SB_HORZ).nPage), hexCols) << "hex rows never had a gutter";
  ThePlugin().close(w);
}

}  // namespace

namespace {

// While the rest is indexed the gutter fits the numbers known so far, and
// widens once a line's number needs another digit.
TEST_F(ViewerPluginLazy, TheGutterWidensAsTheIndexGrows) {
  HWND w = Load(Write("grows.txt", std::string(300, '-') + "\n" + Lines(kLazyLines)));
  ASSERT_NE(w, nullptr);
  int cols = int(Bar(w, SB_HORZ).nPage);
  Key(w, 'N');
  ASSERT_LT(Bar(w, SB_VERT).nMax + 1, 99999) << "the first part indexed is larger than this test assumes";
  EXPECT_EQ(int(Bar(w, SB_HORZ).nPage), cols - 6) << "up to five digits and a blank";
  ASSERT_TRUE(PumpUntil([&] { return Bar(w, SB_VERT).nMax + 1 >= kLazyLines; }));
  EXPECT_EQ(int(Bar(w, SB_HORZ).nPage), cols - 7) << "six digits and a blank";
  ThePlugin().close(w);
}

}  // namespace
