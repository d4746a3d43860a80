// Long runs of the real exe: many resizes and drops in one run, with the
// probe plug-in and with the built-in viewer. The process must end with the
// handles and private memory it had after warming up, within a small
// margin, and every drop must reach the plug-in in order.
//
// PELL_LONG_RUN="<resizes>,<drops>" sets the counts (default 300,100).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pell_driver.h"

using namespace pelltest;

namespace {

struct Counts {
  int resizes = 300;
  int drops = 100;
};

Counts RunCounts() {
  Counts c;
  if (const char* v = getenv("PELL_LONG_RUN")) sscanf(v, "%d,%d", &c.resizes, &c.drops);
  return c;
}

// A leak of one handle per resize or drop shows hundreds; a few come and
// go with the system's own caches.
constexpr long kHandleMargin = 8;
constexpr long kMemoryMarginKiB = 256;

struct Usage {
  long handles = -1;
  long privateKiB = -1;
};

class LongRun : public HostFixture {
 protected:
  // Handles and private memory, counted inside the process: Wine reports
  // both as 0 through GetProcessHandleCount and GetProcessMemoryInfo.
  Usage Measure() { return {agent_->Handles(), agent_->PrivateKiB()}; }

  void ExpectNoGrowth(const Usage& before, const Usage& after, const char* what) {
    printf("%s: handles %ld -> %ld, private memory %ld KiB -> %ld KiB\n", what, before.handles, after.handles,
           before.privateKiB, after.privateKiB);
    ASSERT_GT(before.handles, 0) << "handle count not available";
    ASSERT_GT(before.privateKiB, 0) << "private memory not available";
    EXPECT_LE(after.handles - before.handles, kHandleMargin) << what;
    EXPECT_LE(after.privateKiB - before.privateKiB, kMemoryMarginKiB) << what;
  }

  // Sizes that differ each time, all on the screen.
  static void Resize(HWND main, int i) {
    SetWindowPos(main, nullptr, 100 + i % 37, 80 + i % 23, 360 + (i * 7) % 400, 260 + (i * 13) % 300,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  static void Resizes(HWND main, HWND plugin, int from, int count) {
    for (int i = from; i < from + count; ++i) Resize(main, i);
    EXPECT_TRUE(WaitUntil([&] {
      RECT c = ClientRect(main), p = RectInParent(plugin);
      return c.right > 0 && p.left == 0 && p.top == 0 && p.right == c.right && p.bottom == c.bottom;
    })) << "plug-in window does not cover the client area after the resizes";
  }

  HostAgent* agent_ = nullptr;
};

TEST_F(LongRun, ProbeKeepsItsHandlesAndMemoryAndGetsEveryDropInOrder) {
  const Counts n = RunCounts();
  HWND main = StartShown();
  ASSERT_TRUE(main);
  ASSERT_TRUE(agent_ = Agent());

  auto drop = [&](int i) {
    WriteFile(kProbeDropList, Dir() + "drop " + std::to_string(i) + ".txt");
    return SendProbe(kProbeDrop);
  };
  auto opened = [&] { return Log("ListOpnFile").size(); };
  // Warming up: the first resizes and drops fill the system's caches.
  const int warm = 10;
  Resizes(main, plugin_, 0, 50);
  for (int i = 0; i < warm; ++i) ASSERT_TRUE(drop(i));
  ASSERT_TRUE(WaitUntil([&] { return opened() == static_cast<size_t>(warm); }));
  Usage before = Measure();

  DWORD t0 = GetTickCount();
  Resizes(main, plugin_, 50, n.resizes);
  DWORD t1 = GetTickCount();
  for (int i = warm; i < warm + n.drops; ++i) ASSERT_TRUE(drop(i)) << "drop " << i;
  const size_t all = static_cast<size_t>(warm + n.drops);
  EXPECT_TRUE(WaitUntil([&] { return opened() >= all; }, 4 * kTimeoutMs)) << opened() << " of " << all;
  EXPECT_TRUE(WaitUntil([&] { return Log("DragFinish").size() >= all; }));
  printf("probe: %d resizes in %lu ms, %d drops in %lu ms\n", n.resizes, t1 - t0, n.drops, GetTickCount() - t1);
  Usage after = Measure();
  ExpectNoGrowth(before, after, "probe");

  auto opens = Log("ListOpnFile");
  ASSERT_EQ(opens.size(), all);
  for (size_t i = 0; i < all; ++i) {
    ASSERT_EQ(opens[i].Get("file"), Dir() + "drop " + std::to_string(i) + ".txt") << "drop " << i;
    EXPECT_EQ(opens[i].Get("is_probe"), "1");
  }
  for (const LogLine& f : Log("DragFinish")) EXPECT_EQ(f.Get("freed"), "1") << f.raw;
  EXPECT_TRUE(MessageBoxes().empty());
  CloseAndExpectExitZero(main);
}

TEST_F(LongRun, ViewerKeepsItsHandlesAndMemoryAndShowsEveryDropInOrder) {
  const Counts n = RunCounts();
  // Files of one, two and three lines: each drop shows a count of its own.
  const std::vector<std::string> files = {"one.txt", "two.txt", "three.txt"};
  for (size_t k = 0; k < files.size(); ++k) {
    std::string text;
    for (size_t l = 0; l <= k; ++l) text += "line " + std::to_string(l + 1) + " of " + files[k] + "\r\n";
    WriteFile(files[k], text);
  }
  WriteFile("start.txt", "a\r\nb\r\nc\r\nd\r\n");
  HWND main = StartShown(Plugin::Viewer, "\"PellLoader.exe\" start.txt");
  ASSERT_TRUE(main);
  HWND view = plugin_;
  ASSERT_TRUE(agent_ = Agent());
  auto rows = RowsOf(view);
  ASSERT_TRUE(rows);

  // After each drop, the view shows that file's lines before the next one.
  auto dropAndSee = [&](int i) {
    size_t k = static_cast<size_t>(i) % files.size();
    if (!agent_->Drop(main, Dir() + files[k])) return false;
    return rows->PaintAndWait([&] { return rows->Inked(5) == static_cast<int>(k + 1) && rows->Ink(4) == 0; });
  };
  const int warm = 6;
  Resizes(main, view, 0, 50);
  for (int i = 0; i < warm; ++i) ASSERT_TRUE(dropAndSee(i)) << "warm-up drop " << i;
  Usage before = Measure();

  DWORD t0 = GetTickCount();
  Resizes(main, view, 50, n.resizes);
  DWORD t1 = GetTickCount();
  for (int i = warm; i < warm + n.drops; ++i) ASSERT_TRUE(dropAndSee(i)) << "drop " << i << " not shown";
  printf("viewer: %d resizes in %lu ms, %d drops in %lu ms\n", n.resizes, t1 - t0, n.drops, GetTickCount() - t1);
  Usage after = Measure();
  ExpectNoGrowth(before, after, "viewer");
  EXPECT_TRUE(MessageBoxes().empty());
  CloseAndExpectExitZero(main);
}

}  // namespace
