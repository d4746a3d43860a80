// The window following its layout: the index grown in the background.
#include <algorithm>

#include "plugin_fixture.h"

namespace pelltest::plugin {

namespace {

double Ms() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) * 1000.0 / double(f.QuadPart);
}

}  // namespace

// Idle, the index grows about as fast as when a key asks for all of it:
// the gaps between timer ticks must not dominate. The best of three runs
// each, so that a busy machine does not decide; the bound leaves room for a
// loaded one (the index on timer ticks alone takes about 2.6 times the
// forced one, which it still catches). The benchmark holds the tight target.
TEST_F(ViewerPluginLazy, TheBackgroundIndexKeepsPaceWithTheForcedOne) {
  const int n = 4000000;  // about 46 MB of short lines
  const std::string path = Write("many.txt", Lines(n));
  double forced = 1e9, background = 1e9;
  for (int run = 0; run < 3; ++run) {
    HWND w = Load(path);
    ASSERT_NE(w, nullptr);
    double t = Ms();
    Key(w, VK_END, true);
    forced = std::min(forced, Ms() - t);
    EXPECT_EQ(Bar(w, SB_VERT).nMax, n - 1);
    ThePlugin().close(w);
    w = Load(path);
    ASSERT_NE(w, nullptr);
    t = Ms();
    ASSERT_TRUE(PumpUntil([&] { return Bar(w, SB_VERT).nMax == n - 1; }));
    background = std::min(background, Ms() - t);
    ThePlugin().close(w);
  }
  EXPECT_LT(background, 2.2 * forced + 15) << "forced " << forced << " ms, background " << background << " ms";
}

}  // namespace pelltest::plugin
