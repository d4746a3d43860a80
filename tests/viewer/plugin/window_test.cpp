// The view's window as ListLoad makes it, and its end: a focused child with
// both bars, which takes its file with it however it is destroyed.
#include "plugin_fixture.h"

#include <string>

using namespace pelltest::plugin;

namespace {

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
