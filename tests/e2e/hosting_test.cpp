// Start-up and plug-in hosting of the real exe, driven from outside with the
// probe plug-in inside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pell_driver.h"

using namespace pelltest;

namespace {

// Fixture for start-up, hosting and closing. Tests read two logs: boxLog_, copied while an error
// box is still up, and Log(), read again after the process has ended. Comparing the two tells what
// the host did before the box from what it did afterwards. Count and Events take the log as an
// argument so that they work on either.
class Hosting : public HostFixture {
 protected:
  // Waits for the one error box of a failed start and checks it completely,
  // keeping the probe's log while it shows; answers it and expects the
  // process to end with exit code 1.
  void ExpectErrorBoxThenExit(const std::string& text, HWND main) {
    // A failed ASSERT leaves only this helper, not the test that called it. The caller then goes
    // on with an empty boxLog_, so its own checks on that log fail too or have nothing to look at.
    auto box = ExpectBox({BoxKind::Error, text, main});
    ASSERT_TRUE(box);
    // Must come before Answer: once the box is gone the process ends, and a detach logged on the
    // way out could no longer be told from one that came before the box.
    boxLog_ = Log();
    Answer(*box, IDOK);
    EXPECT_EQ(WaitExit(), 1);
  }

  static int Count(const std::vector<LogLine>& log, const std::string& event) {
    int n = 0;
    for (const LogLine& l : log) n += l.event == event;
    return n;
  }
  static std::vector<std::string> Events(const std::vector<LogLine>& log) {
    std::vector<std::string> out;
    for (const LogLine& l : log) out.push_back(l.event);
    return out;
  }

  std::vector<LogLine> boxLog_;  // the probe's log while the error box was up
};

// ---------------------------------------------------------------------------
// Every failure to find, load or bind the plug-in.

struct FailureCase {
  const char* name;
  Plugin plugin;
  const char* config;
  const char* commandLine;
  const char* text;  // "{plugin}" stands for the plug-in's full path
  // True as soon as ListLoad is entered, even when it then faults, raises or returns zero.
  bool listLoadCalled;
};

class HostingFailure : public Hosting, public ::testing::WithParamInterface<FailureCase> {};

// Each case reaches a main window first and fails only then, because the box must be owned by that
// window. The exit code is checked in the helper, so everything after it looks at a finished run.
TEST_P(HostingFailure, ShowsErrorBoxOwnedByMainWindowAndExitsWithOne) {
  const FailureCase& c = GetParam();
  WriteConfig(c.config);
  WriteFile("data.txt", "some text\r\n");
  HWND main = StartToMainWindow(c.plugin, c.commandLine);
  ASSERT_TRUE(main) << "no main window";
  ExpectErrorBoxThenExit(WithPaths(c.text), main);

  EXPECT_EQ(Count(boxLog_, "ListLoad"), c.listLoadCalled ? 1 : 0);
  // Nothing is undone before the box: the library stays loaded, and the
  // plug-in is never asked to close.
  EXPECT_EQ(Count(boxLog_, "detach"), 0);
  // These two read the log after the exit, not boxLog_, so that a close made after the box was
  // answered would be found as well.
  EXPECT_EQ(Count(Log(), "ListCloseWindow"), 0);
  EXPECT_EQ(Count(Log(), "parent_close"), 0);
}

// The first three cases fail before ListLoad can be called, the others inside it or by its zero
// result. In the zero cases the box repeats the file argument as given, so data.txt appears
// without a folder.
INSTANTIATE_TEST_SUITE_P(
    Table, HostingFailure,
    ::testing::Values(
        FailureCase{"Missing", Plugin::None, "", "\"PellLoader.exe\"", "Plugin not found:\r{plugin}", false},
        FailureCase{"Folder", Plugin::Folder, "", "\"PellLoader.exe\"", "Plugin not found:\r{plugin}", false},
        FailureCase{"NotALibrary", Plugin::NotLibrary, "", "\"PellLoader.exe\"", "Cannot load plugin", false},
        FailureCase{"FaultInListLoad", Plugin::Full, "load=fault\n", "\"PellLoader.exe\" data.txt",
                    "Exception in ListLoad", true},
        FailureCase{"CppThrowInListLoad", Plugin::Full, "load=raise\nload_code=0xE06D7363\nload_depth=40\n",
                    "\"PellLoader.exe\" data.txt", "Exception in ListLoad", true},
        FailureCase{"OtherRaiseInListLoad", Plugin::Full, "load=raise\nload_code=0x0EEDFADE\n", "\"PellLoader.exe\"",
                    "Exception in ListLoad", true},
        FailureCase{"ZeroWithFile", Plugin::Full, "load=zero\n", "\"PellLoader.exe\" data.txt",
                    "Could not load file:\rdata.txt", true},
        FailureCase{"ZeroWithoutFile", Plugin::Full, "load=zero\n", "\"PellLoader.exe\"", "Could not load file:\r",
                    true}),
    CaseName());

// The counterpart to the table above: here the library loads but lacks the entry point, and it
// must be unloaded before the user sees the box, where a failed ListLoad leaves it loaded.
TEST_F(Hosting, LibraryWithoutListLoadIsFreedBeforeItsBox) {
  HWND main = StartToMainWindow(Plugin::NoLoad, kPlainStart);
  ASSERT_TRUE(main);
  ExpectErrorBoxThenExit("Cannot load plugin", main);
  // The exact list also proves that nothing else in the plug-in ran. As boxLog_ was taken with the
  // box still up, this detach cannot come from the end of the process. The size check guards the
  // index below.
  ASSERT_EQ(Events(boxLog_), (std::vector<std::string>{"attach", "detach"}));
  EXPECT_EQ(boxLog_[1].Get("freelibrary"), "1");
}

// ---------------------------------------------------------------------------
// ListLoad's arguments, by command line.

struct ArgumentCase {
  const char* name;
  const char* commandLine;
  const char* file;  // what ListLoad must receive
};

class HostingArguments : public Hosting, public ::testing::WithParamInterface<ArgumentCase> {};

// The files exist so that the command lines name something real. The probe writes down what
// ListLoad received, and the single log entry also shows that one start makes one call.
TEST_P(HostingArguments, ListLoadGetsMainWindowFileAndFlagsAfterCoInitialize) {
  const ArgumentCase& c = GetParam();
  WriteFile("a b.txt", "x");
  WriteFile("a.txt", "x");
  HWND main = StartShown(Plugin::Full, c.commandLine);
  ASSERT_TRUE(main);
  auto load = Log("ListLoad");
  ASSERT_EQ(load.size(), 1u);
  EXPECT_EQ(load[0].Get("parent"), HandleText(main));
  EXPECT_EQ(load[0].Get("parent_is_main"), "1");
  // The file pointer is not null in any case, including those with no argument on the command
  // line.
  EXPECT_EQ(load[0].Get("file_null"), "0");
  EXPECT_EQ(load[0].Get("file"), c.file);
  EXPECT_EQ(load[0].Get("flags"), "16");
  // CoInitialize answers S_FALSE on a thread where COM is already initialised and S_OK when it is
  // the first call. S_OK here would mean that the host had not done it yet.
  EXPECT_EQ(load[0].Int("com"), S_FALSE) << "COM must be initialised on the thread before the load";
  EXPECT_TRUE(MessageBoxes().empty());
  CloseAndExpectExitZero(main);
}

// Quotes are stripped, an empty quoted pair is skipped rather than taken as the file, and the
// first remaining argument wins: in the last case a.txt is passed on although "a b.txt" follows
// it.
INSTANTIATE_TEST_SUITE_P(
    Table, HostingArguments,
    ::testing::Values(ArgumentCase{"NoArgument", "\"PellLoader.exe\"", ""},
                      ArgumentCase{"NoArgumentTrailingBlanks", "PellLoader.exe   ", ""},
                      ArgumentCase{"QuotedWithBlanks", "\"PellLoader.exe\" \"a b.txt\"", "a b.txt"},
                      ArgumentCase{"EmptyPairBefore", "\"PellLoader.exe\" \"\" \"a b.txt\"", "a b.txt"},
                      ArgumentCase{"ExtraArgumentsIgnored", "PellLoader.exe a.txt \"a b.txt\" more", "a.txt"}),
    CaseName());

TEST_F(Hosting, SettingsAndPluginFromExeFolderWhenStartedElsewhere) {
  // The current folder holds a broken Pell2.wlx and other settings; only the
  // exe's own ones may be used.
  std::string other = Dir() + "elsewhere\\";
  // The folder has to exist before files are written into it and before it becomes the current
  // folder of the start.
  ASSERT_TRUE(CreateDirectoryA(other.c_str(), nullptr));
  const std::string otherIni = "[Win]\r\nLeft=5\r\nTop=6\r\nWidth=300\r\nHeight=200\r\n";
  WriteFile("elsewhere\\" PELL_PLUGIN_FILE, "not a library");
  WriteFile("elsewhere\\Pell.ini", otherIni);
  WriteFile("elsewhere\\rel.txt", "x");
  // Differs from the other settings in all four values, so the window's rectangle tells which file
  // was read: 123 + 500 gives the right edge 623, and 77 + 300 the bottom edge 377.
  WriteFile("Pell.ini", "[Win]\r\nLeft=123\r\nTop=77\r\nWidth=500\r\nHeight=300\r\n");
  HWND main = StartShown(Plugin::Full, "PellLoader.exe rel.txt", other);
  ASSERT_TRUE(main) << "plug-in not loaded from the exe's folder";
  EXPECT_EQ(Describe(WindowRect(main)), Describe(RECT{123, 77, 623, 377}));
  auto load = Log("ListLoad");
  ASSERT_EQ(load.size(), 1u);
  EXPECT_EQ(load[0].Get("file"), "rel.txt");  // passed on unchanged, still relative
  // Moves the window to a place found in neither file, so that Left=140 can only have been written
  // by this close. The other Pell.ini must then still be the text it started with.
  SetWindowPos(main, nullptr, 140, 90, 510, 310, SWP_NOZORDER | SWP_NOACTIVATE);
  CloseAndExpectExitZero(main);
  EXPECT_NE(ReadFile("Pell.ini").find("Left=140"), std::string::npos) << ReadFile("Pell.ini");
  EXPECT_EQ(ReadFile("elsewhere\\Pell.ini"), otherIni);
}

// ---------------------------------------------------------------------------
// The main window itself.

TEST_F(Hosting, MainWindowAttributes) {
  HWND main = StartShown();
  ASSERT_TRUE(main);
  EXPECT_EQ(WindowText(main), "Pell");
  // Compared as a whole, so one style bit too many or too few fails. Of the extended style only
  // one bit is tested, since Windows adds others itself.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(main, GWL_STYLE)), 0x16CF0000u);
  EXPECT_TRUE(GetWindowLongA(main, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
  EXPECT_EQ(GetParent(main), nullptr);
  EXPECT_EQ(GetWindow(main, GW_OWNER), nullptr);

  // The probe reports from inside the host's process. Caption and style are thus checked from both
  // sides, and icons, cursor and brush through the probe alone.
  ASSERT_TRUE(SendProbe(kProbeReport));
  auto attr = Log("attributes");
  ASSERT_EQ(attr.size(), 1u);
  EXPECT_EQ(attr[0].Get("caption"), "Pell");
  EXPECT_EQ(attr[0].Int("style"), 0x16CF0000);
  EXPECT_TRUE(attr[0].Int("exstyle") & WS_EX_CONTROLPARENT);
  EXPECT_EQ(attr[0].Get("bigicon_mainicon"), "1") << attr[0].raw;
  EXPECT_EQ(attr[0].Get("smallicon_set"), "0") << attr[0].raw;
  EXPECT_EQ(attr[0].Get("cursor_arrow"), "1") << attr[0].raw;
  EXPECT_EQ(attr[0].Get("brush_btnface"), "1") << attr[0].raw;
  CloseAndExpectExitZero(main);
}

// ---------------------------------------------------------------------------
// Keeping the plug-in window fitted to the client area.

struct OwnSizeCase {
  const char* name;
  const char* ini;  // Pell.ini beside the exe
  // Whether the start itself changes the main window's size after the load.
  // Wine sends one WM_SIZE right after the first show of a normal window;
  // a window maximized during the first show gets none.
  bool sizedByStart;
};

class HostingOwnSize : public Hosting, public ::testing::WithParamInterface<OwnSizeCase> {};

// The plug-in creates its window at a size of its own, and the host must leave it alone until the
// main window's size changes. The test first makes sure that one such change has happened, then
// replays the log to check what caused each move.
TEST_P(HostingOwnSize, PluginWindowKeepsItsOwnSizeUntilMainWindowSizeChanges) {
  const OwnSizeCase& c = GetParam();
  WriteConfig("x=7\ny=9\nw=123\nh=45\n");
  // Without text no file is written, so that case starts with no saved settings at all.
  if (*c.ini) WriteFile("Pell.ini", c.ini);
  HWND main = StartShown();
  ASSERT_TRUE(main);
  if (c.sizedByStart) {
    ASSERT_TRUE(WaitLog("pos")) << "the start's size change did not fit the plug-in window";
  } else {
    ASSERT_TRUE(SendProbe(kProbeReport));  // the start-up has been handled
    // The configured place and size as edges: 7 + 123 = 130 and 9 + 45 = 54.
    EXPECT_EQ(Describe(RectInParent(plugin_)), Describe(RECT{7, 9, 130, 54}));
    EXPECT_TRUE(Log("pos").empty());
    // Leaving the maximized state supplies the size change that this start did not bring, so the
    // loop below has a move to check in this case too.
    ShowWindow(main, SW_RESTORE);
    ASSERT_TRUE(WaitLog("pos")) << "a size change did not fit the plug-in window";
  }
  // A single snapshot, so that the indexes below stay valid whatever the probe still logs.
  auto log = Log();
  size_t i = 0;
  while (i < log.size() && log[i].event != "created") ++i;
  ASSERT_LT(i, log.size());
  EXPECT_EQ(log[i].raw, "created x=7 y=9 w=123 h=45");
  // From the load on, the plug-in window moves only in answer to a size
  // change of the main window, and then to exactly its client area.
  for (++i; i < log.size(); ++i) {
    if (log[i].event != "pos") continue;
    // The entry directly before must be the size change, which ties each move to its own cause.
    // There is always one, because the search starts after "created". Width and height must match
    // that entry, not the window's present size, which may have changed since.
    const LogLine& before = log[i - 1];
    ASSERT_EQ(before.event, "parent_size") << "plug-in window moved without a size change: " << log[i].raw;
    EXPECT_EQ(log[i].Int("x"), 0);
    EXPECT_EQ(log[i].Int("y"), 0);
    EXPECT_EQ(log[i].Int("w"), before.Int("w"));
    EXPECT_EQ(log[i].Int("h"), before.Int("h"));
  }
  CloseAndExpectExitZero(main);
}

INSTANTIATE_TEST_SUITE_P(Table, HostingOwnSize,
                         ::testing::Values(OwnSizeCase{"Normal", "", true},
                                           OwnSizeCase{"StartMaximized", "[Win]\r\nMax=1\r\n", false}),
                         CaseName());

TEST_F(Hosting, PluginWindowCoversClientAreaAtEverySizeChange) {
  HWND main = StartShown();
  ASSERT_TRUE(main);
  // Reads the windows afresh when a check fails, so the message shows the state at that moment.
  auto describe = [&] {
    RECT c = ClientRect(main), p = RectInParent(plugin_);
    return "client " + std::to_string(c.right) + "x" + std::to_string(c.bottom) + ", plug-in (" +
           std::to_string(p.left) + "," + std::to_string(p.top) + ") " + std::to_string(p.right - p.left) + "x" +
           std::to_string(p.bottom - p.top);
  };
  struct Step {
    const char* name;
    // As 0 is also the value of SW_HIDE, hiding the window cannot be a step of this table.
    int show;  // ShowWindow command, or 0 to move and size
    RECT rect;
  } steps[] = {
      {"size", 0, {40, 50, 540, 350}},
      {"grow", 0, {10, 20, 810, 620}},
      {"shrink", 0, {100, 100, 260, 200}},
      {"maximize", SW_MAXIMIZE, {}},
      {"restore", SW_RESTORE, {}},
      {"minimize", SW_MINIMIZE, {}},
      {"restore from minimized", SW_RESTORE, {}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.show) {
      ShowWindow(main, s.show);
    } else {
      SetWindowPos(main, nullptr, s.rect.left, s.rect.top, s.rect.right - s.rect.left, s.rect.bottom - s.rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // A minimized window has an empty client area, so the plug-in window must shrink to no width
    // and no height. Being fitted again after the next restore shows that it recovers from that.
    if (s.show == SW_MINIMIZE) {
      EXPECT_TRUE(WaitUntil([&] {
        RECT p = RectInParent(plugin_);
        return p.right == p.left && p.bottom == p.top;
      })) << describe();
      EXPECT_TRUE(IsIconic(main));
    } else {
      // Polled, because the host fits the window in its own process and may still be at it when
      // the test looks.
      EXPECT_TRUE(WaitUntil([&] { return FillsClientArea(plugin_); })) << describe();
    }
    if (s.show == SW_MAXIMIZE) {
      EXPECT_TRUE(IsZoomed(main));
    }
    // Confirms that the main window really took the requested width, for example 260 - 100 = 160
    // for "shrink". Otherwise the plug-in window could fit a client area that never changed.
    if (!s.show) {
      RECT w;
      GetWindowRect(main, &w);
      EXPECT_EQ(w.right - w.left, s.rect.right - s.rect.left);
    }
  }
  EXPECT_TRUE(MessageBoxes().empty());
  CloseAndExpectExitZero(main);
}

// ---------------------------------------------------------------------------
// Closing.

TEST_F(Hosting, CloseCallsListCloseWindowWithPluginWindow) {
  // One destroy, logged with in_close=1, means that the plug-in's own ListCloseWindow ended the
  // window and the host did not destroy it a second time.
  HWND main = StartShown();
  ASSERT_TRUE(main);
  CloseAndExpectExitZero(main);
  auto closes = Log("ListCloseWindow");
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0].Get("window"), HandleText(plugin_));
  auto destroys = Log("destroy");
  ASSERT_EQ(destroys.size(), 1u);
  EXPECT_EQ(destroys[0].Get("in_close"), "1");
}

TEST_F(Hosting, CloseWithoutListCloseWindowDestroysPluginWindowBeforeMainWindow) {
  HWND main = StartShown(Plugin::NoClose);
  ASSERT_TRUE(main);
  CloseAndExpectExitZero(main);
  auto events = Events(Log());
  // Gives the position of the first such event, or events.size() if there is none. The counts are
  // therefore checked before the positions are compared.
  auto at = [&](const char* e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
  ASSERT_EQ(Count(Log(), "destroy"), 1);
  EXPECT_EQ(Count(Log(), "parent_close"), 1);
  // The host destroys it while handling the close, not as a child of the
  // main window going away afterwards.
  EXPECT_LT(at("parent_close"), at("destroy"));
  EXPECT_LT(at("destroy"), at("parent_destroy"));
}

class HostingCloseFailure : public Hosting, public ::testing::WithParamInterface<const char*> {};

// A fault while closing must not stop the close: the box appears, and after its answer the main
// window is still destroyed, once. ListCloseWindow is counted in the log from the time of the box
// and is called once, not tried again.
TEST_P(HostingCloseFailure, ReportsExceptionInListCloseWindowAndStillEnds) {
  WriteConfig(GetParam());
  HWND main = StartShown();
  ASSERT_TRUE(main);
  Close(main);
  ExpectErrorBoxThenExit("Exception in ListCloseWindow", main);
  EXPECT_EQ(Count(boxLog_, "ListCloseWindow"), 1);
  EXPECT_EQ(Count(Log(), "parent_destroy"), 1);
}

// The parameter is a plain string without a name field, so these tests carry their index as name.
INSTANTIATE_TEST_SUITE_P(Table, HostingCloseFailure,
                         ::testing::Values("close=fault\n", "close=raise\nclose_code=0xE06D7363\nclose_depth=10\n"));

// The probe ends the message loop without any close request. The host must take this as a normal
// end with code 0, but do none of the work of a close.
TEST_F(Hosting, ForeignQuitEndsRunWithoutClose) {
  HWND main = StartShown();
  ASSERT_TRUE(main);
  ASSERT_TRUE(SendProbe(kProbeQuit));
  EXPECT_EQ(WaitExit(), 0);
  auto log = Log();
  // Shows that the probe really acted, so the zero counts below do not come from a run in which
  // nothing happened.
  EXPECT_EQ(Count(log, "quit"), 1);
  EXPECT_EQ(Count(log, "parent_close"), 0);
  EXPECT_EQ(Count(log, "ListCloseWindow"), 0);
  EXPECT_FALSE(FileExists("Pell.ini")) << "placement saved without a close";
}

}  // namespace
