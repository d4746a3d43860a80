// The remembered window placement of the real exe: what it reads from
// Pell.ini beside itself at start, and what it writes there at close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Commands.h"
#include "pell_driver.h"

using namespace pelltest;

namespace {

// Runs the real program with a prepared Pell.ini, or with none, and checks both directions: how
// the stored values place the window, and what the file holds once the program has ended. The file
// must be written before the start, and its new content is read only after the exit, because the
// placement is stored at the close. Pell.ini holds left, top, width and height, while the window
// checks use left, top, right and bottom, so the expected numbers are converted by hand in each
// test. The parameterized suites share this fixture's helpers, and the last test runs several
// copies against one file.
class Placement : public HostFixture {
 protected:
  std::string Ini() const { return ReadFile("Pell.ini"); }
  std::vector<IniEntry> WinEntries() const { return SectionEntries(Ini(), "Win"); }

  // Uses the same argument order and key order as Entries, so a section written here and left
  // unchanged compares equal to Entries with the same five numbers.
  static std::string WinSection(int left, int top, int width, int height, int max) {
    return "[Win]\r\nLeft=" + std::to_string(left) + "\r\nTop=" + std::to_string(top) +
           "\r\nWidth=" + std::to_string(width) + "\r\nHeight=" + std::to_string(height) +
           "\r\nMax=" + std::to_string(max) + "\r\n";
  }
  // The comparison with WinEntries goes element by element, so a missing, additional or reordered
  // key fails as well as a wrong value.
  static std::vector<IniEntry> Entries(int left, int top, int width, int height, int max) {
    return {{"Left", std::to_string(left)},
            {"Top", std::to_string(top)},
            {"Width", std::to_string(width)},
            {"Height", std::to_string(height)},
            {"Max", std::to_string(max)}};
  }

  // ShowWindow returns only whether the window was visible before, so the outcome is polled from
  // the window's state. The default branch expects a window neither maximized nor minimized; it
  // suits SW_RESTORE from the maximized state, but not from a minimized window that was maximized
  // before, which would come back maximized.
  static void Show(HWND main, int command) {
    ShowWindow(main, command);
    EXPECT_TRUE(WaitUntil([&] {
      switch (command) {
        case SW_MAXIMIZE: return IsZoomed(main) != 0;
        case SW_MINIMIZE: return IsIconic(main) != 0;
        default: return !IsZoomed(main) && !IsIconic(main);
      }
    })) << "show command "
        << command << " not carried out";
  }

  // Compares the described rectangles as text, so a failure prints both of them in readable form.
  void ExpectRect(HWND main, const RECT& expected) { EXPECT_EQ(Describe(WindowRect(main)), Describe(expected)); }
  // The normal rectangle GetWindowPlacement reports inside the host. It is
  // in workspace coordinates, which on the test desktop (its work area
  // starts at the monitor's top left) are the screen coordinates Pell.ini
  // holds.
  void ExpectNormalRect(const RECT& expected) {
    MONITORINFO m = MonitorOf(expected);
    // Workspace coordinates are offset by the distance of the work area from the monitor's corner:
    // a bar 40 pixels high at the top would make every top differ by 40. An ASSERT here leaves
    // only this helper; the calling test goes on.
    ASSERT_TRUE(m.rcWork.left == m.rcMonitor.left && m.rcWork.top == m.rcMonitor.top)
        << "the test desktop's work area " << Describe(m.rcWork) << " does not start at the monitor's top left "
        << Describe(m.rcMonitor);
    ASSERT_TRUE(SendProbe(kProbeReport));
    auto reports = Log("placement");
    ASSERT_FALSE(reports.empty()) << "no placement report from inside the host";
    // The log may hold reports from earlier requests; the last one answers the probe just sent.
    const LogLine& p = reports.back();
    ASSERT_EQ(p.Get("ok"), "1") << p.raw;
    RECT normal{static_cast<LONG>(p.Int("left")), static_cast<LONG>(p.Int("top")), static_cast<LONG>(p.Int("right")),
                static_cast<LONG>(p.Int("bottom"))};
    EXPECT_EQ(Describe(normal), Describe(expected));
  }
};

TEST_F(Placement, FirstStartOpensAt200By200With600By400AndWritesThat) {
  HWND main = StartShown();
  ASSERT_TRUE(main);
  EXPECT_FALSE(IsZoomed(main));
  EXPECT_FALSE(IsIconic(main));
  // The defaults as edges: 200 + 600 = 800 on the right and 200 + 400 = 600 at the bottom.
  ExpectRect(main, RECT{200, 200, 800, 600});
  // Has to come before the close, which creates the file.
  EXPECT_FALSE(FileExists("Pell.ini")) << "written before the close";
  CloseAndExpectExitZero(main);
  EXPECT_EQ(WinEntries(), Entries(200, 200, 600, 400, 0)) << Ini();
}

TEST_F(Placement, StoredValuesAreAppliedAndEveryOtherLineIsKept) {
  // Left and Top also stand in other sections with other values, and a comment and an unknown key
  // sit among the placement keys. A write to the wrong section, or a section rebuilt from scratch,
  // would therefore show.
  const std::string before =
      "; settings\r\n"
      "[Other]\r\n"
      "Left=1\r\n"
      "Name=keep me\r\n"
      "[Win]\r\n"
      "; where the window was\r\n"
      "Left=150\r\n"
      "Colour=blue\r\n"
      "Top=120\r\n"
      "Width=500\r\n"
      "Height=300\r\n"
      "Max=0\r\n"
      "[Last]\r\n"
      "Top=7\r\n";
  WriteFile("Pell.ini", before);
  HWND main = StartShown();
  ASSERT_TRUE(main);
  ExpectRect(main, RECT{150, 120, 650, 420});
  EXPECT_FALSE(IsZoomed(main));
  // Changes all four numbers: the width becomes 810 - 260 = 550 and the height 580 - 230 = 350.
  EXPECT_TRUE(MoveTo(main, RECT{260, 230, 810, 580}));
  CloseAndExpectExitZero(main);

  std::string expected = before;
  // The searched texts include the old values, so "Left=150" passes over the "Left=1" of [Other].
  // Each text must occur in the file above, as replace throws when find has no match.
  for (auto [from, to] : {std::pair{"Left=150", "Left=260"}, std::pair{"Top=120", "Top=230"},
                          std::pair{"Width=500", "Width=550"}, std::pair{"Height=300", "Height=350"}}) {
    expected.replace(expected.find(from), std::string(from).size(), to);
  }
  EXPECT_EQ(Lines(Ini()), Lines(expected));
}

// Moved onto a display of another DPI while it is being placed, the hidden
// window keeps the rectangle the user left, in that display's pixels.
TEST_F(Placement, ADpiChangeWhileTheWindowIsPlacedLeavesTheStoredRectangle) {
  WriteFile("Pell.ini", WinSection(150, 120, 500, 300, 0));
  // None of these four numbers occurs in the stored rectangle, so a window that took them over
  // would fail the checks below.
  WriteConfig("dpi_in_load=10,20,760,620\n");
  HWND main = StartShown();
  ASSERT_TRUE(main);
  ExpectRect(main, RECT{150, 120, 650, 420});
  CloseAndExpectExitZero(main);
  EXPECT_EQ(WinEntries(), Entries(150, 120, 500, 300, 0)) << Ini();
}

TEST_F(Placement, NegativePositionsAreReadAndWrittenWithTheirSign) {
  WriteFile("Pell.ini", WinSection(-200, -100, 450, 350, 0));
  HWND main = StartShown();
  ASSERT_TRUE(main);
  // -200 + 450 = 250 and -100 + 350 = 250: part of the window is still on the screen, so it is not
  // moved into the work area.
  ExpectRect(main, RECT{-200, -100, 250, 250});
  // All four values change, while left and top stay negative: 330 + 170 = 500 wide and 220 + 80 =
  // 300 high.
  EXPECT_TRUE(MoveTo(main, RECT{-170, -80, 330, 220}));
  CloseAndExpectExitZero(main);
  EXPECT_EQ(WinEntries(), Entries(-170, -80, 500, 300, 0)) << Ini();
}

// ---------------------------------------------------------------------------
// Maximized.

class PlacementMaxValue : public Placement, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlacementMaxValue, NonZeroOpensMaximizedOverTheStoredNormalRectangle) {
  WriteFile("Pell.ini",
            "[Win]\r\nLeft=150\r\nTop=120\r\nWidth=500\r\nHeight=300\r\nMax=" + std::string(GetParam()) + "\r\n");
  HWND main = StartShown();
  ASSERT_TRUE(main);
  EXPECT_TRUE(IsZoomed(main));
  const RECT stored{150, 120, 650, 420};
  // While the window is maximized its own rectangle says nothing about the stored one, so the
  // normal rectangle is asked for from inside the host.
  ExpectNormalRect(stored);
  Show(main, SW_RESTORE);
  ExpectRect(main, stored);
  CloseAndExpectExitZero(main);
  // The window was restored before the close, so Max goes from the parameter's value to 0.
  EXPECT_EQ(WinEntries(), Entries(150, 120, 500, 300, 0)) << Ini();
}

// Test names may not contain a minus sign, hence the spelled names. The choice looks only at the
// first character, so a further value needs a name of its own; two equal names in one suite are
// rejected.
INSTANTIATE_TEST_SUITE_P(Table, PlacementMaxValue, ::testing::Values("5", "-1"),
                         [](const auto& info) { return std::string(info.param[0] == '-' ? "Minus1" : "Five"); });

TEST_F(Placement, MaximizedCloseWritesOnlyMaxAndKeepsTheStoredRectangle) {
  WriteFile("Pell.ini", WinSection(150, 120, 500, 300, 0));
  HWND main = StartShown();
  ASSERT_TRUE(main);
  Show(main, SW_MAXIMIZE);
  CloseAndExpectExitZero(main);
  // Only the last entry differs from the file written above; the maximized window's own rectangle
  // must not appear.
  EXPECT_EQ(WinEntries(), Entries(150, 120, 500, 300, 1)) << Ini();
}

TEST_F(Placement, MaximizedCloseLeavesAbsentKeysAbsentAndNextStartUsesDefaultsBelow) {
  WriteFile("Pell.ini", "[Win]\r\nMax=1\r\n");
  HWND main = StartShown();
  ASSERT_TRUE(main);
  EXPECT_TRUE(IsZoomed(main));
  // The file has no rectangle, so the defaults lie beneath the maximized window.
  ExpectNormalRect(RECT{200, 200, 800, 600});
  CloseAndExpectExitZero(main);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  // Any rectangle key added at the close would make the list longer and fail.
  EXPECT_EQ(WinEntries(), (std::vector<IniEntry>{{"Max", "1"}})) << Ini();
}

TEST_F(Placement, MaximizeRestoreCloseWritesTheNormalRectangleAndZero) {
  WriteFile("Pell.ini", WinSection(150, 120, 500, 300, 0));
  HWND main = StartShown();
  ASSERT_TRUE(main);
  // Moved before maximizing, so the values expected at the end differ from those in the file and
  // must come from the restored window.
  EXPECT_TRUE(MoveTo(main, RECT{260, 230, 810, 580}));
  Show(main, SW_MAXIMIZE);
  Show(main, SW_RESTORE);
  ExpectRect(main, RECT{260, 230, 810, 580});
  CloseAndExpectExitZero(main);
  EXPECT_EQ(WinEntries(), Entries(260, 230, 550, 350, 0)) << Ini();
}

// ---------------------------------------------------------------------------
// Minimized: the rectangle it restores to is stored, never the icon's.

class PlacementMinimized : public Placement, public ::testing::WithParamInterface<bool> {};

// Closes the window while it is minimized. It has been moved before, so the expected rectangle is
// neither the stored one nor the minimized one: 830 - 310 = 520 wide and 590 - 260 = 330 high.
TEST_P(PlacementMinimized, CloseStoresTheRestoredRectangleAndWhetherItWasMaximized) {
  const bool maximizedFirst = GetParam();
  WriteFile("Pell.ini", WinSection(150, 120, 500, 300, 0));
  HWND main = StartShown();
  ASSERT_TRUE(main);
  EXPECT_TRUE(MoveTo(main, RECT{310, 260, 830, 590}));
  if (maximizedFirst) Show(main, SW_MAXIMIZE);
  Show(main, SW_MINIMIZE);
  RECT minimized = WindowRect(main);
  // Guards the test itself: if minimizing left the width at 520, the check at the end could not
  // tell the two rectangles apart.
  ASSERT_NE(minimized.right - minimized.left, 520) << "minimized window keeps its size: " << Describe(minimized);
  CloseAndExpectExitZero(main);
  EXPECT_EQ(WinEntries(), Entries(310, 260, 520, 330, maximizedFirst ? 1 : 0))
      << Ini() << "minimized rectangle was " << Describe(minimized);
}

INSTANTIATE_TEST_SUITE_P(Table, PlacementMinimized, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "FromMaximized" : "FromNormal"); });

// ---------------------------------------------------------------------------
// Rectangles that no monitor shows.

struct OffScreenCase {
  const char* name;
  int left, top;
  bool kept;  // else moved into the work area, size kept
};

class PlacementOffScreen : public Placement, public ::testing::WithParamInterface<OffScreenCase> {};

TEST_P(PlacementOffScreen, OnlyARectangleNoMonitorShowsIsMovedIntoTheWorkArea) {
  const OffScreenCase& c = GetParam();
  WriteFile("Pell.ini", WinSection(c.left, c.top, 450, 350, 0));
  HWND main = StartShown();
  ASSERT_TRUE(main);
  RECT stored{c.left, c.top, c.left + 450, c.top + 350};
  RECT got = WindowRect(main);
  if (c.kept) {
    EXPECT_EQ(Describe(got), Describe(stored));
  } else {
    // The monitor is looked up from the stored rectangle, not from where the window ended up, so
    // the expected work area does not depend on the result being tested.
    RECT work = MonitorOf(stored).rcWork;
    EXPECT_EQ(got.right - got.left, 450) << Describe(got);
    EXPECT_EQ(got.bottom - got.top, 350) << Describe(got);
    // Right and bottom are exclusive edges, so being equal to the work area's edges still counts
    // as inside.
    EXPECT_TRUE(got.left >= work.left && got.top >= work.top && got.right <= work.right && got.bottom <= work.bottom)
        << Describe(got) << " not inside the work area " << Describe(work);
  }
  CloseAndExpectExitZero(main);
}

// The partly visible case at -300, -200 ends at 150, 150, so a corner of 150 by 150 pixels remains
// on the screen. The one at 1000, 800 is kept only where a monitor reaches beyond that point.
INSTANTIATE_TEST_SUITE_P(Table, PlacementOffScreen,
                         ::testing::Values(OffScreenCase{"FarRightBelow", 5000, 4000, false},
                                           OffScreenCase{"FarLeftAbove", -6000, -5000, false},
                                           OffScreenCase{"PartlyRightBelow", 1000, 800, true},
                                           OffScreenCase{"PartlyLeftAbove", -300, -200, true}),
                         CaseName());

// ---------------------------------------------------------------------------
// Value texts, read through the window's left edge.

struct TextCase {
  const char* name;
  // Put into the file as it stands, after "Left=".
  const char* text;
  // The left edge expected in pixels.
  int left;
};

class PlacementValueText : public Placement, public ::testing::WithParamInterface<TextCase> {};

TEST_P(PlacementValueText, LeftEdgeFollowsTheIntegerRules) {
  const TextCase& c = GetParam();
  WriteFile("Pell.ini", "[Win]\r\nLeft=" + std::string(c.text) + "\r\n");
  HWND main = StartShown();
  ASSERT_TRUE(main);
  // The other keys are absent, so their defaults apply: top 200, width 600 and height 400. For
  // "$1F" the window spans 31 to 631.
  ExpectRect(main, RECT{c.left, 200, c.left + 600, 600});
  CloseAndExpectExitZero(main);
}

// A dollar sign marks hexadecimal, so $1F is 16 + 15 = 31 and -$10 is -16. Text that is no number
// gives 0, not the default of 200 that an absent key gets. 2147483648 is one more than a signed
// 32-bit integer holds and also gives 0, and "010" is read as decimal 10, not as octal 8.
INSTANTIATE_TEST_SUITE_P(Table, PlacementValueText,
                         ::testing::Values(TextCase{"Dollar1F", "$1F", 31}, TextCase{"MinusDollar10", "-$10", -16},
                                           TextCase{"Letters", "abc", 0}, TextCase{"Empty", "", 0},
                                           TextCase{"BeyondInt32", "2147483648", 0},
                                           TextCase{"LeadingZero", "010", 10}),
                         CaseName());

// ---------------------------------------------------------------------------
// Whose Pell.ini, and when it is left alone.

TEST_F(Placement, StartFromAnotherFolderUsesTheFileBesideTheExe) {
  std::string other = Dir() + "elsewhere\\";
  ASSERT_TRUE(CreateDirectoryA(other.c_str(), nullptr));
  // Differs from the real file in all four numbers, so the window's rectangle tells which file was
  // read.
  const std::string decoy = WinSection(50, 60, 700, 500, 0);
  WriteFile("elsewhere\\Pell.ini", decoy);
  WriteFile("Pell.ini", WinSection(333, 222, 444, 333, 0));
  HWND main = StartShown(Plugin::Full, "PellLoader.exe", other);
  ASSERT_TRUE(main);
  ExpectRect(main, RECT{333, 222, 777, 555});
  // Gives new values to all four keys, 801 - 345 = 456 wide and 580 - 235 = 345 high, so a write
  // to the wrong file would show in both checks below.
  EXPECT_TRUE(MoveTo(main, RECT{345, 235, 801, 580}));
  CloseAndExpectExitZero(main);
  EXPECT_EQ(WinEntries(), Entries(345, 235, 456, 345, 0)) << Ini();
  EXPECT_EQ(ReadFile("elsewhere\\Pell.ini"), decoy);
}

struct EndCase {
  const char* name;
  Plugin plugin;
  const char* argument;
  BoxKind kind;      // the box that ends the run
  const char* text;  // "{plugin}" stands for the plug-in's full path
  // The button the test presses in the box.
  int answer;
  long exitCode;
};

class PlacementRunEnds : public Placement, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PlacementRunEnds, RunEndingInABoxLeavesPellIniByteForByte) {
  const EndCase& c = GetParam();
  // Odd but legal text: any rewrite would change it.
  const std::string before = "[win]\r\nLeft = 90\r\n;x\r\nTop=abc\r\n\r\n[Other]\r\nMax=1";
  WriteFile("Pell.ini", before);
  // The command line begins with the program's name, as a started process expects; the case's
  // argument follows it.
  HWND main = StartToMainWindow(c.plugin, "PellLoader.exe " + std::string(c.argument));
  ASSERT_TRUE(main);
  auto box = ExpectBox({c.kind, WithPaths(c.text), main});
  ASSERT_TRUE(box);
  Answer(*box, c.answer);
  EXPECT_EQ(WaitExit(), c.exitCode);
  // Compares the whole text instead of the entries, so the lower-case section name, the spaces
  // around "=" and the missing last line end count too.
  EXPECT_EQ(Ini(), before);
}

INSTANTIATE_TEST_SUITE_P(Table, PlacementRunEnds,
                         ::testing::Values(EndCase{"NoPlugin", Plugin::None, "", BoxKind::Error,
                                                   "Plugin not found:\r{plugin}", IDOK, 1},
                                           EndCase{"QuestionCancelled", Plugin::Full, "missing.txt", BoxKind::Question,
                                                   "File not found:\rmissing.txt\r\rCreate it?", IDCANCEL, 0}),
                         CaseName());

// ---------------------------------------------------------------------------
// Several copies started from one folder, closed at the same moment.

// Copies of the exe started beside the fixture's own; each one's process
// ends with the test.
class Copies {
 public:
  // A wait of zero only asks whether the process has ended. One still running is reported as a
  // failure and terminated; as termination is not finished when the call returns, up to five
  // seconds are waited for it before the handles are closed.
  ~Copies() {
    for (PROCESS_INFORMATION& p : processes_) {
      if (WaitForSingleObject(p.hProcess, 0) == WAIT_TIMEOUT) {
        ADD_FAILURE() << "copy " << p.dwProcessId << " still running; terminated";
        TerminateProcess(p.hProcess, 99);
        WaitForSingleObject(p.hProcess, 5000);
      }
      CloseHandle(p.hProcess);
      CloseHandle(p.hThread);
    }
  }
  bool Start(const std::string& exe, const std::string& dir, const std::string& commandLine) {
    // CreateProcessA takes a pointer to non-const characters, so the command line goes into a
    // buffer of its own, ended by a null.
    std::vector<char> cmd(commandLine.begin(), commandLine.end());
    cmd.push_back('\0');
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi))
      return false;
    // From here on the destructor closes both handles; after a failed start there is nothing to
    // keep.
    processes_.push_back(pi);
    return true;
  }
  // The main window and the viewer's of each copy, once all are shown.
  bool WaitShown(std::vector<HWND>& mains, std::vector<HWND>& views) {
    // Both lists follow the order of the starts, so index i means the same copy in each of them.
    mains.assign(processes_.size(), nullptr);
    views.assign(processes_.size(), nullptr);
    return WaitUntil([&] {
      bool all = true;
      for (size_t i = 0; i < processes_.size(); ++i) {
        // A copy whose viewer was found is not searched again. Until then its main window is
        // looked up anew on each pass, as it may appear before the viewer does.
        if (!views[i]) {
          auto found = TopLevelWindows(processes_[i].dwProcessId, kFormClass, false);
          mains[i] = found.empty() ? nullptr : found.front();
          views[i] = mains[i] ? FindWindowExA(mains[i], nullptr, kViewClass, nullptr) : nullptr;
        }
        all = all && views[i];
      }
      return all;
    });
  }
  // Every copy's exit code; -1 for one that did not end in time.
  std::vector<long> WaitExits() {
    // The copies are waited for one after another, each with the full timeout, and the codes come
    // in the order of the starts.
    std::vector<long> codes;
    for (PROCESS_INFORMATION& p : processes_) {
      DWORD code = 0;
      bool ended =
          WaitForSingleObject(p.hProcess, kTimeoutMs) == WAIT_OBJECT_0 && GetExitCodeProcess(p.hProcess, &code);
      codes.push_back(ended ? static_cast<long>(code) : -1);
    }
    return codes;
  }

 private:
  std::vector<PROCESS_INFORMATION> processes_;
};

TEST_F(Placement, CopiesClosingAtOnceKeepEveryOtherLineAndOneWindowsWholePlacement) {
  const int kCopies = 4, kRounds = 4;
  // The values a copy leaves are written over these; "{wrap}" is the
  // viewer's setting.
  const std::string before =
      "; settings of several copies\r\n"
      "[Other]\r\n"
      "Name=keep me\r\n"
      "; a comment inside a section\r\n"
      "Size=12\r\n"
      "[Win]\r\n"
      "; where the window was\r\n"
      "Left=150\r\n"
      "Colour=blue\r\n"
      "Top=120\r\n"
      "Width=500\r\n"
      "Height=300\r\n"
      "Max=0\r\n"
      "[Pell2]\r\n"
      "Wrap=0\r\n"
      "Mode=0\r\n"
      "[Last]\r\n"
      "Top=7\r\n";
  // Written once, before the first round: each later round starts from what the copies of the
  // round before left.
  WriteFile("Pell.ini", before);
  WriteFile("data.txt", "several copies\r\n");
  InstallPlugin(Plugin::Viewer);
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    // Lives for one round, so its destructor has dealt with the processes before the next round
    // starts new ones.
    Copies copies;
    for (int i = 0; i < kCopies; ++i) ASSERT_TRUE(copies.Start(ExePath(), Dir(), "PellLoader.exe data.txt"));
    std::vector<HWND> mains, views;
    ASSERT_TRUE(copies.WaitShown(mains, views)) << "not every copy showed the file";
    // Each copy a placement of its own, every value of it its own too.
    std::vector<RECT> rects;
    for (int i = 0; i < kCopies; ++i) {
      // For i = 2 in round 1 this gives left 100 + 74 + 1 = 175 and top 90 + 46 + 1 = 137, with a
      // size of 422 by 326. No two copies of a round share any of the four values.
      LONG left = 100 + 37 * i + round, top = 90 + 23 * i + round;
      rects.push_back(RECT{left, top, left + 400 + 11 * i, top + 300 + 13 * i});
      ASSERT_TRUE(MoveTo(mains[i], rects.back()));
    }
    // Each viewer turns wrapping over, which it stores at once, and its
    // window closes: every copy writes the file at the same moment.
    for (int i = 0; i < kCopies; ++i) PostMessageA(views[i], WM_COMMAND, pell::viewer::kCmdWrap, 0);
    // Posting does not wait for the receiver, so the copies handle their messages side by side;
    // sending would let them finish one by one.
    for (int i = 0; i < kCopies; ++i) PostMessageA(mains[i], WM_CLOSE, 0, 0);
    EXPECT_EQ(copies.WaitExits(), std::vector<long>(kCopies, 0));

    std::vector<std::string> lines = Lines(Ini());
    // All copies of a round start with the same setting and turn it over, so the order of their
    // writes does not matter: 0 becomes 1 in round 0, and 1 becomes 0 in round 1.
    const std::string wrap = round % 2 == 0 ? "Wrap=1" : "Wrap=0";
    bool oneWindows = false;
    // Builds the complete file once for each copy and accepts a match with any of them, since
    // which copy writes last is open. Left from one window with Top from another matches none.
    for (const RECT& r : rects) {
      std::vector<std::string> expected = Lines(before);
      for (std::string& line : expected) {
        if (line == "Wrap=0") line = wrap;
        if (line == "Left=150") line = "Left=" + std::to_string(r.left);
        if (line == "Top=120") line = "Top=" + std::to_string(r.top);
        if (line == "Width=500") line = "Width=" + std::to_string(r.right - r.left);
        if (line == "Height=300") line = "Height=" + std::to_string(r.bottom - r.top);
      }
      oneWindows = oneWindows || lines == expected;
    }
    // Stops at the first bad round, because the next one would start from the damaged file.
    ASSERT_TRUE(oneWindows) << "lines lost or values of several windows:\n" << Ini();
  }
}

}  // namespace
