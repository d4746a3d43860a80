// Zooming the font: the keys and the wheel with Ctrl, the steps and bounds,
// and the size kept in [Pell2] for the next view.
#include "plugin_fixture.h"

#include <ostream>
#include <string>

#include "Commands.h"
#include "Scoped.h"
#include "case_name.h"

using namespace pelltest::plugin;
using namespace pell::viewer;

namespace {

// The height the view's font has at `points` on this screen.
LONG HeightOf(int points) {
  scoped::WindowDc screen(nullptr);
  return -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
}

// WM_MOUSEWHEEL's wParam: the keys down and the signed delta.
WPARAM Wheel(WORD keys, int delta) { return WPARAM(keys) | WPARAM(WORD(short(delta))) << 16; }

LONG FontHeight(HWND w) {
  LOGFONTW lf{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0)), sizeof lf, &lf);
  return lf.lfHeight;
}

class ZoomTest : public ViewerPlugin {
 protected:
  void SetUp() override {
    ViewerPlugin::SetUp();
    ini_ = FreshIni();
    SetIni(ini_);
  }
  void Save(const char* value) { WritePrivateProfileStringA("Pell2", "FontSize", value, ini_.c_str()); }
  int Saved() const { return int(GetPrivateProfileIntA("Pell2", "FontSize", -1, ini_.c_str())); }
  std::string ini_;
};

struct ZoomKey {
  friend void PrintTo(const ZoomKey& c, std::ostream* os) { *os << c.name; }
  const char* name;
  WPARAM vk;
  bool shift;
  int points;  // after the key, from 12
};

class ZoomKeyTest : public ZoomTest, public ::testing::WithParamInterface<ZoomKey> {};

TEST_P(ZoomKeyTest, ChangesTheFontByOneStep) {
  const ZoomKey& c = GetParam();
  Save("12");
  HWND w = Load(Write("zoom.txt", Lines(100)));
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(FontHeight(w), HeightOf(12)) << "the size kept";
  UINT page = Bar(w, SB_VERT).nPage;
  KeyWith(w, c.vk, c.shift, true);
  EXPECT_EQ(FontHeight(w), HeightOf(c.points));
  UINT now = Bar(w, SB_VERT).nPage;
  EXPECT_TRUE(c.points > 12 ? now < page : now > page) << "rows of " << page << " became " << now;
  EXPECT_EQ(Saved(), c.points);
  EXPECT_EQ(g_parentKeys.count, 0) << "a zoom key reached the host";
  // Without Ctrl the key is no zoom.
  KeyWith(w, c.vk, c.shift, false);
  EXPECT_EQ(FontHeight(w), HeightOf(c.points));
  ThePlugin().close(w);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZoomKeyTest,
    ::testing::Values(ZoomKey{"Plus", VK_OEM_PLUS, false, 14}, ZoomKey{"ShiftPlus", VK_OEM_PLUS, true, 14},
                      ZoomKey{"KeypadPlus", VK_ADD, false, 14}, ZoomKey{"Minus", VK_OEM_MINUS, false, 11},
                      ZoomKey{"KeypadMinus", VK_SUBTRACT, false, 11}, ZoomKey{"Zero", '0', false, 10},
                      ZoomKey{"KeypadZero", VK_NUMPAD0, false, 10}),
    pelltest::CaseName());

TEST_F(ZoomTest, WheelAndMenuZoomWithinTheBoundsAndTheSizeIsReadBack) {
  HWND w = Load(Write("wheel.txt", Lines(100)));
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(FontHeight(w), HeightOf(10));
  // Half notches add up; the wheel without Ctrl scrolls and leaves the size.
  SendMessageW(w, WM_MOUSEWHEEL, Wheel(MK_CONTROL, 60), 0);
  EXPECT_EQ(FontHeight(w), HeightOf(10));
  SendMessageW(w, WM_MOUSEWHEEL, Wheel(MK_CONTROL, 60), 0);
  EXPECT_EQ(FontHeight(w), HeightOf(11));
  SendMessageW(w, WM_MOUSEWHEEL, Wheel(MK_CONTROL, -3 * WHEEL_DELTA), 0);
  EXPECT_EQ(FontHeight(w), HeightOf(8));
  SendMessageW(w, WM_MOUSEWHEEL, Wheel(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(FontHeight(w), HeightOf(8));
  EXPECT_GT(Bar(w, SB_VERT).nPos, 0);
  for (int i = 0; i < 10; ++i) SendMessageW(w, WM_COMMAND, kCmdZoomOut, 0);
  EXPECT_EQ(FontHeight(w), HeightOf(6)) << "the smallest";
  for (int i = 0; i < 40; ++i) SendMessageW(w, WM_COMMAND, kCmdZoomIn, 0);
  EXPECT_EQ(FontHeight(w), HeightOf(72)) << "the largest";
  EXPECT_GT(Ink(w), 0);
  ThePlugin().close(w);

  w = Load(Write("again.txt", "x"));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(FontHeight(w), HeightOf(72)) << "the size read back";
  SendMessageW(w, WM_COMMAND, kCmdZoomReset, 0);
  EXPECT_EQ(FontHeight(w), HeightOf(10));
  EXPECT_EQ(Saved(), 10);
  ThePlugin().close(w);

  // A size out of bounds, or no number, is the default.
  for (const char* bad : {"5", "73", "12pt"}) {
    Save(bad);
    w = Load(Write("bad.txt", "x"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(FontHeight(w), HeightOf(10)) << bad;
    ThePlugin().close(w);
  }
}

}  // namespace
