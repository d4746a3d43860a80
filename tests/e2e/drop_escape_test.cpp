// Dropped files and the Escape key on the real exe: drops the probe builds
// inside the host, real drops from the X side, and real key presses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModulePath.h"
#include "pell_driver.h"

using namespace pelltest;

namespace {

// Dialogs of the process, shown or not yet shown.
int DialogCount(DWORD pid) { return static_cast<int>(TopLevelWindows(pid, kDialogClass, false).size()); }

// A path of exactly n characters under dir that names nothing.
std::string AbsentPath(const std::string& dir, size_t n) {
  std::string p = dir + "absent";
  while (p.size() < n) p += p.size() % 64 == 63 ? '\\' : 'n';
  if (p.back() == '\\') p.back() = 'n';
  return p;
}

// What one drop led to.
struct DropOutcome {
  std::string handle;
  std::vector<LogLine> opened;    // ListOpnFile calls after it
  std::vector<LogLine> finishes;  // DragFinish calls on its handle
};

class Drops : public HostFixture {
 protected:
  // Lets every message posted to the main window so far be handled.
  void Settle(HWND main) {
    static unsigned serial;
    unsigned n = ++serial;
    PostMessageA(main, kProbeMark, n, 0);
    EXPECT_TRUE(WaitUntil([&] {
      for (const LogLine& l : Log("parent_mark"))
        if (l.Int("n") == n) return true;
      return !Running();
    })) << "main window did not handle mark "
        << n;
  }

  static std::vector<LogLine> After(const std::vector<LogLine>& all, size_t from) {
    return from < all.size() ? std::vector<LogLine>(all.begin() + from, all.end()) : std::vector<LogLine>{};
  }
  std::vector<LogLine> FinishesOf(const std::string& handle, size_t from) const {
    std::vector<LogLine> out;
    for (const LogLine& l : After(Log("DragFinish"), from))
      if (l.Get("handle") == handle) out.push_back(l);
    return out;
  }

  // Has the probe drop these paths onto the main window and waits until the
  // host is through with the drop.
  DropOutcome Drop(HWND main, const std::vector<std::string>& paths) {
    size_t opens = Log("ListOpnFile").size(), drops = Log("drop").size(), finishes = Log("DragFinish").size();
    WriteDropList(paths);
    DropOutcome out;
    if (!SendProbe(kProbeDrop)) {
      ADD_FAILURE() << "probe did not build the drop";
      return out;
    }
    std::vector<LogLine> built = After(Log("drop"), drops);
    if (built.size() != 1 || built[0].Get("posted") != "1") {
      ADD_FAILURE() << "drop not posted";
      return out;
    }
    EXPECT_EQ(built[0].Int("files"), static_cast<long long>(paths.size()));
    out.handle = built[0].Get("handle");
    EXPECT_TRUE(WaitUntil([&] { return !FinishesOf(out.handle, finishes).empty() || !Running(); }))
        << "drop handle " << out.handle << " never released";
    Settle(main);
    out.opened = After(Log("ListOpnFile"), opens);
    out.finishes = FinishesOf(out.handle, finishes);
    return out;
  }

  // Released once, and really freed.
  static void ExpectReleasedOnce(const DropOutcome& out, bool builtByProbe = true) {
    ASSERT_EQ(out.finishes.size(), 1u) << "DragFinish calls on " << out.handle;
    EXPECT_EQ(out.finishes[0].Get("built"), builtByProbe ? "1" : "0");
    EXPECT_EQ(out.finishes[0].Get("valid_before"), "1");
    EXPECT_EQ(out.finishes[0].Get("freed"), "1");
  }

  void ExpectOpened(const DropOutcome& out, const std::string& path) {
    ASSERT_EQ(out.opened.size(), 1u);
    EXPECT_EQ(out.opened[0].Get("window"), HandleText(plugin_));
    EXPECT_EQ(out.opened[0].Get("is_probe"), "1");
    EXPECT_EQ(out.opened[0].Get("file_null"), "0");
    EXPECT_EQ(out.opened[0].Get("file"), path);
  }
};

TEST_F(Drops, FileIsHandedOnByItsSizeAndPathLength) {
  HWND main = StartShown();
  ASSERT_TRUE(main);
  MakeSizedFile("million.bin", 1000000);
  MakeSizedFile("million-and-one.bin", 1000001);
  ASSERT_TRUE(CreateDirectoryA((Dir() + "folder").c_str(), nullptr));
  struct Case {
    const char* what;
    std::string path;
    bool handedOn;
    bool tooBig;  // refused with a notice; other refusals are silent
  } cases[] = {
      {"exactly 1,000,000 bytes", Dir() + "million.bin", true, false},
      {"1,000,001 bytes", Dir() + "million-and-one.bin", false, true},
      {"a folder", Dir() + "folder", true, false},
      {"a missing file", Dir() + "missing.txt", true, false},
      {"a path of 256 characters", AbsentPath(Dir(), 256), true, false},
      {"a path of 257 characters", AbsentPath(Dir(), 257), false, false},
      {"a path of 300 characters", AbsentPath(Dir(), 300), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DropOutcome out = Drop(main, {c.path});
    ExpectReleasedOnce(out);
    if (c.handedOn) {
      ExpectOpened(out, c.path);
    } else {
      EXPECT_TRUE(out.opened.empty()) << out.opened[0].raw;
    }
    if (c.tooBig) {
      auto box = ExpectBox({BoxKind::Information, "File too big to open by dropping:\r" + c.path, main});
      ASSERT_TRUE(box);
      Answer(*box, IDOK);
      ASSERT_TRUE(WaitUntil([&] { return DialogCount(Pid()) == 0; }));
    }
    EXPECT_EQ(DialogCount(Pid()), 0) << "a refusal of a dropped file is silent";
    ASSERT_TRUE(Running());
  }
  // The notice is no error: the exit code stays 0.
  CloseAndExpectExitZero(main);
}

TEST_F(Drops, OnlyTheFirstFileOfEachDropOpensInTheSameWindow) {
  HWND main = StartShown();
  ASSERT_TRUE(main);
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteFile(name, name);
  DropOutcome first = Drop(main, {Dir() + "a.txt", Dir() + "b.txt", Dir() + "c.txt"});
  DropOutcome second = Drop(main, {Dir() + "c.txt", Dir() + "a.txt"});
  ExpectReleasedOnce(first);
  ExpectReleasedOnce(second);
  ExpectOpened(first, Dir() + "a.txt");
  ExpectOpened(second, Dir() + "c.txt");
  CloseAndExpectExitZero(main);
}

// A plug-in with neither ListOpnFile nor ListLoadNext: each drop closes its
// window the way the close does and loads it again on the dropped file.
struct ReloadCase {
  const char* name;
  Plugin plugin;
  bool closes;    // has ListCloseWindow; else the host destroys the window
  size_t params;  // ListSetDefaultParams calls: the one at start, if any
};

class DropReload : public Drops, public ::testing::WithParamInterface<ReloadCase> {
 protected:
  // The old window went away as the close makes it go.
  void ExpectClosed(const ReloadCase& c, HWND old, size_t closes, size_t destroys) {
    auto closed = Log("ListCloseWindow");
    auto destroyed = Log("destroy");
    ASSERT_EQ(destroyed.size(), destroys + 1);
    EXPECT_EQ(destroyed.back().Get("window"), HandleText(old));
    if (c.closes) {
      ASSERT_EQ(closed.size(), closes + 1);
      EXPECT_EQ(closed.back().Get("window"), HandleText(old));
      EXPECT_EQ(destroyed.back().Get("in_close"), "1");
    } else {
      EXPECT_TRUE(closed.empty());
      EXPECT_EQ(destroyed.back().Get("in_close"), "0");
    }
  }
};

TEST_P(DropReload, ShowsTheDroppedFileInANewWindowWhereTheOldOneWas) {
  const ReloadCase& c = GetParam();
  WriteFile("first.txt", "first");
  WriteFile("second.txt", "second");
  WriteFile("third.txt", "third");
  HWND main = StartShown(c.plugin, "\"PellLoader.exe\" first.txt");
  ASSERT_TRUE(main);
  ASSERT_TRUE(MoveTo(main, RECT{240, 210, 700, 530}));
  const RECT placed = WindowRect(main);
  for (const char* name : {"second.txt", "third.txt"}) {
    SCOPED_TRACE(name);
    HWND old = plugin_;
    size_t closes = Log("ListCloseWindow").size(), destroys = Log("destroy").size();
    DropOutcome out = Drop(main, {Dir() + name});
    ExpectReleasedOnce(out);
    EXPECT_TRUE(out.opened.empty());
    ExpectClosed(c, old, closes, destroys);
    EXPECT_FALSE(IsWindow(old));

    auto loads = Log("ListLoad");
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads.back().Get("file"), Dir() + name);
    EXPECT_EQ(loads.back().Get("head"), std::string(name).substr(0, std::string(name).find('.')));
    EXPECT_EQ(loads.back().Get("parent_is_main"), "1");
    EXPECT_EQ(loads.back().Get("flags"), "16");
    // The new window comes after the old one's close, in the log too.
    auto all = Log();
    size_t lastClose = 0, lastLoad = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i].event == "destroy") lastClose = i;
      if (all[i].event == "ListLoad") lastLoad = i;
    }
    EXPECT_LT(lastClose, lastLoad);

    ASSERT_TRUE(WaitPluginWindow());
    EXPECT_TRUE(WaitUntil([&] { return FillsClientArea(plugin_); })) << Describe(RectInParent(plugin_));
    EXPECT_EQ(Describe(WindowRect(main)), Describe(placed)) << "the placement is the user's";
    EXPECT_EQ(DialogCount(Pid()), 0);
  }
  EXPECT_EQ(Log("ListLoad").size(), 3u);
  EXPECT_EQ(Log("ListSetDefaultParams").size(), c.params);
  HWND last = plugin_;
  size_t closes = Log("ListCloseWindow").size(), destroys = Log("destroy").size();
  CloseAndExpectExitZero(main);
  ExpectClosed(c, last, closes, destroys);
  EXPECT_EQ(IniValue(ReadFile("Pell.ini"), "Win", "Left"), "240");
}

INSTANTIATE_TEST_SUITE_P(Table, DropReload,
                         ::testing::Values(ReloadCase{"ListerWithoutNext", Plugin::ListerNoNext, true, 1},
                                           ReloadCase{"WithoutOpen", Plugin::NoOpen, true, 0},
                                           ReloadCase{"WithoutOpenOrClose", Plugin::NoOpenNoClose, false, 0}),
                         CaseName());

// A load on the dropped file that shows nothing, as probe.cfg lines, and
// the box it gives; the main window stays for the next drop.
struct FailedReloadCase {
  const char* name;
  const char* config;
  const char* box;  // "Could not load file:\r" is followed by the path
};

class FailedReload : public Drops, public ::testing::WithParamInterface<FailedReloadCase> {};

TEST_P(FailedReload, IsReportedAndTheNextDropShows) {
  const FailedReloadCase& c = GetParam();
  WriteFile("second.txt", "second");
  WriteFile("third.txt", "third");
  HWND main = StartShown(Plugin::ListerNoNext);
  ASSERT_TRUE(main);
  const RECT placed = WindowRect(main);
  HWND old = plugin_;
  WriteConfig(c.config);
  DropOutcome out = Drop(main, {Dir() + "second.txt"});
  ExpectReleasedOnce(out);
  std::string text = c.box;
  if (text == "Could not load file:\r") text += Dir() + "second.txt";
  auto box = ExpectBox({BoxKind::Error, text, main});
  ASSERT_TRUE(box);
  Answer(*box, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box->hwnd); }));
  EXPECT_FALSE(IsWindow(old));
  EXPECT_EQ(Log("ListCloseWindow").size(), 1u);
  ASSERT_TRUE(Running());
  EXPECT_TRUE(IsWindowVisible(main));
  EXPECT_EQ(Describe(WindowRect(main)), Describe(placed));

  // No probe window is left to build a drop: the agent makes it.
  WriteConfig("");
  ASSERT_TRUE(Agent());
  ASSERT_TRUE(Agent()->Drop(main, Dir() + "third.txt"));
  ASSERT_TRUE(WaitPluginWindow());
  auto loads = Log("ListLoad");
  ASSERT_EQ(loads.size(), 3u);
  EXPECT_EQ(loads.back().Get("file"), Dir() + "third.txt");
  EXPECT_EQ(Log("ListCloseWindow").size(), 1u) << "no window was left to close";
  EXPECT_TRUE(WaitUntil([&] { return FillsClientArea(plugin_); }));
  EXPECT_EQ(Log("ListSetDefaultParams").size(), 1u);
  EXPECT_EQ(DialogCount(Pid()), 0);
  Close(main);
  EXPECT_EQ(WaitExit(), 1) << "a run that showed an error box ends with 1";
  EXPECT_EQ(Log("ListCloseWindow").size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Table, FailedReload,
                         ::testing::Values(FailedReloadCase{"NoWindow", "load=zero\n", "Could not load file:\r"},
                                           FailedReloadCase{"Fault", "load=fault\n", "Exception in ListLoad"}),
                         CaseName());

// A fault raised inside ListOpnFile, as probe.cfg lines.
class FaultInOpen : public Drops, public ::testing::WithParamInterface<const char*> {};

TEST_P(FaultInOpen, IsReportedAndTheRunGoesOn) {
  WriteConfig(GetParam());
  HWND main = StartShown();
  ASSERT_TRUE(main);
  WriteFile("a.txt", "a");
  DropOutcome out = Drop(main, {Dir() + "a.txt"});
  ExpectOpened(out, Dir() + "a.txt");
  ExpectReleasedOnce(out);

  auto box = ExpectBox({BoxKind::Error, "Exception in ListOpnFile", main});
  ASSERT_TRUE(box) << "no box for the fault";
  Answer(*box, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box->hwnd); }));
  Settle(main);
  ASSERT_TRUE(Running());
  EXPECT_EQ(DialogCount(Pid()), 0);

  Close(main);
  EXPECT_EQ(WaitExit(), 1) << "a run that showed an error box ends with 1";
  EXPECT_EQ(Log("ListCloseWindow").size(), 1u) << "the later close closes the plug-in window";
}

INSTANTIATE_TEST_SUITE_P(Kinds, FaultInOpen, ::testing::Values("open=fault\n", "open=raise\nopen_depth=3\n"));

// Keys from the X side, into the Wine desktop window that holds the focus.
class Keys : public Drops {
 protected:
  HWND StartFocused() {
    HWND main = StartShown();
    if (!main) return nullptr;
    EXPECT_TRUE(SendProbe(kProbeFocus));
    auto focus = Log("focus");
    EXPECT_TRUE(!focus.empty() && focus.back().Get("focus_main") == "1") << "main window has no focus";
    return main;
  }

  void Press(const std::string& keys) { PressKeys(keys); }

  // Waits for a key message of this number and key code at the main window,
  // after the first `from` key lines.
  bool WaitKey(unsigned msg, unsigned long wp, size_t from) {
    return WaitUntil([&] {
      for (const LogLine& l : After(Log("parent_key"), from))
        if (l.Int("msg") == msg && static_cast<unsigned long>(l.Int("wp")) == wp) return true;
      return false;
    });
  }

  void ExpectClosedWithPlacement() {
    EXPECT_EQ(WaitExit(), 0);
    EXPECT_EQ(Log("parent_close").size(), 1u);
    std::string ini = ReadFile("Pell.ini");
    for (const char* key : {"Left", "Top", "Width", "Height", "Max"})
      EXPECT_TRUE(IniValue(ini, "Win", key)) << key << " not saved:\n" << ini;
  }
};

class EscapeKeys : public Keys, public ::testing::WithParamInterface<const char*> {};

TEST_P(EscapeKeys, CloseTheWindowAndSaveThePlacement) {
  ASSERT_FALSE(FileExists("Pell.ini"));
  HWND main = StartFocused();
  ASSERT_TRUE(main);
  Press(GetParam());
  ASSERT_TRUE(WaitKey(WM_KEYDOWN, VK_ESCAPE, 0)) << "Escape never reached the main window";
  ExpectClosedWithPlacement();
}

INSTANTIATE_TEST_SUITE_P(Real, EscapeKeys, ::testing::Values("Escape", "shift+Escape"));

TEST_F(Keys, OnlyAPlainEscapeKeyDownCloses) {
  HWND main = StartFocused();
  ASSERT_TRUE(main);
  struct Posted {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
  } posted[] = {
      {WM_KEYDOWN, 0x0001001B, 0x00010001},
      {WM_KEYDOWN, 0x8000001B, 0x00010001},
      {WM_SYSKEYDOWN, VK_ESCAPE, 0x20010001},
  };
  for (const Posted& p : posted) {
    SCOPED_TRACE(testing::Message() << "message 0x" << std::hex << p.msg << " wParam 0x" << p.wp);
    size_t keys = Log("parent_key").size();
    PostMessageA(main, p.msg, p.wp, p.lp);
    ASSERT_TRUE(WaitKey(p.msg, static_cast<unsigned long>(p.wp), keys));
    Settle(main);
    EXPECT_TRUE(Log("parent_close").empty());
    ASSERT_TRUE(Running());
  }

  size_t keys = Log("parent_key").size();
  Press("alt+Escape");
  ASSERT_TRUE(WaitKey(WM_SYSKEYDOWN, VK_ESCAPE, keys)) << "Alt+Escape never reached the main window";
  // Wine releases both keys as WM_KEYUP, Escape's last.
  ASSERT_TRUE(WaitKey(WM_KEYUP, VK_ESCAPE, keys));
  Settle(main);
  EXPECT_TRUE(Log("parent_close").empty());
  ASSERT_TRUE(Running());

  // The focus was still right: a plain Escape now closes.
  EXPECT_TRUE(SendProbe(kProbeFocus));
  Press("Escape");
  ExpectClosedWithPlacement();
}

// Real drops from the X side through our XDND client.
class RealDrop : public Drops {
 protected:
  void SetUp() override {
    Drops::SetUp();
    // Beside the test exe, outside the Wine prefix, so Wine names it on Z:.
    files_ = NewFolderIn(ExeFolderOf(), "xdnd");
    ASSERT_FALSE(files_.empty()) << "no folder for the dropped files beside " << ExeFolderOf();
  }
  void TearDown() override {
    for (const std::string& f : made_) DeleteFileA(f.c_str());
    RemoveDirectoryA(files_.c_str());
    Drops::TearDown();
  }
  std::string MakeFile(const std::string& name) {
    std::string path = files_ + name;
    EXPECT_TRUE(WriteBytes(path, "")) << path;
    made_.push_back(path);
    return path;
  }
  static std::string Quoted(const std::string& s) { return "'" + s + "'"; }

  std::string files_;
  std::vector<std::string> made_;
};

TEST_F(RealDrop, FirstFileOpensThroughListOpnFile) {
  HWND main = StartShown();
  ASSERT_TRUE(main);
  // A space, a percent sign and a hash: each must survive the URI.
  std::string first = MakeFile("dropped 100% #1.txt");
  std::string second = MakeFile("second.txt");
  ASSERT_TRUE(WaitAcceptsFiles(main));
  RECT client = ClientRect(main);
  POINT at{client.right / 2, client.bottom / 2};
  ClientToScreen(main, &at);

  size_t finishes = Log("DragFinish").size();
  std::string dropClient = UnixPath(ExeFolderOf() + "pell_xdnd");
  ASSERT_FALSE(dropClient.empty());
  auto run = RunUnix(Dir(), Quoted(dropClient) + " -n 'Wine desktop' " + std::to_string(at.x) + " " +
                                std::to_string(at.y) + " " + Quoted(UnixPath(first)) + " " + Quoted(UnixPath(second)));
  ASSERT_TRUE(run) << "XDND client did not finish";
  ASSERT_EQ(run->code, 0) << run->output;

  ASSERT_TRUE(WaitLog("ListOpnFile")) << run->output;
  ASSERT_TRUE(WaitUntil([&] { return Log("DragFinish").size() > finishes; }));
  Settle(main);
  auto opened = Log("ListOpnFile");
  ASSERT_EQ(opened.size(), 1u) << "only the first file counts";
  EXPECT_EQ(opened[0].Get("window"), HandleText(plugin_));
  EXPECT_EQ(opened[0].Get("file"), first);
  EXPECT_EQ(opened[0].Get("file").substr(0, 3), "Z:\\");
  DropOutcome out;
  out.handle = After(Log("DragFinish"), finishes).at(0).Get("handle");
  out.finishes = FinishesOf(out.handle, finishes);
  ExpectReleasedOnce(out, false);  // the system's own handle
  CloseAndExpectExitZero(main);
}

}  // namespace
