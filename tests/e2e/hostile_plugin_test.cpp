// Plug-ins that misbehave beyond one fault: overflows again and again, calls
// that run their own message loop while the user closes or drops, windows
// that are not the host's to move, a main window destroyed under the host,
// faults outside any entry point, a window thread that hangs, a changed
// floating-point state, boxes that would stack, and the end of the session.
#include <dlgs.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pell_driver.h"

using namespace pelltest;

namespace {

class Hostile : public HostFixture {
 protected:
  // The log's events that are one of `events`, in order, with the entry
  // point of a pump: what the order checks look at.
  std::vector<std::string> Sequence(const std::vector<std::string>& events) const {
    std::vector<std::string> out;
    for (const LogLine& l : Log()) {
      for (const std::string& e : events) {
        if (l.event == e) out.push_back(l.Has("entry") ? e + " " + l.Get("entry") : e);
      }
    }
    return out;
  }

  int Count(const std::string& event) const { return static_cast<int>(Log(event).size()); }

  bool WaitCount(const std::string& event, int n) {
    return WaitUntil([&] { return Count(event) >= n; });
  }
};

// ---------------------------------------------------------------------------
// The guard after the first fault.

TEST_F(Hostile, StackOverflowsAreCaughtAsOftenAsTheyCome) {
  WriteConfig("open=overflow\n");
  WriteFile("next.txt", "next\r\n");
  HWND main = StartShown(Plugin::Full);
  ASSERT_TRUE(main);
  HWND previous = nullptr;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(::testing::Message() << "overflow " << round + 1);
    ASSERT_TRUE(DropFile(Dir() + "next.txt"));
    auto box = ExpectBox({BoxKind::Error, "Exception in ListOpnFile", main}, previous);
    ASSERT_TRUE(box);
    previous = box->hwnd;
    Answer(*box, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(previous); }));
    ASSERT_TRUE(Running()) << "the host ended after overflow " << round + 1;
  }
  // Other faults are still caught after the overflows.
  WriteConfig("open=fault\n");
  ASSERT_TRUE(DropFile(Dir() + "next.txt"));
  auto box = ExpectBox({BoxKind::Error, "Exception in ListOpnFile", main}, previous);
  ASSERT_TRUE(box);
  Answer(*box, IDOK);
  EXPECT_EQ(Count("ListOpnFile"), 4);
  Close(main);
  EXPECT_EQ(WaitExit(), 1) << "error boxes were shown";
}

// ---------------------------------------------------------------------------
// A request that arrives while a call pumps messages waits for its return.

struct RequestCase {
  const char* name;
  UINT message;
  WPARAM wParam;
};

class CloseDuringLoad : public Hostile, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(CloseDuringLoad, ClosesRightAfterListLoadReturns) {
  const RequestCase& c = GetParam();
  WriteConfig("load=pump\n");
  WriteFile("data.txt", "text\r\n");
  InstallPlugin(Plugin::Full);
  Start("\"PellLoader.exe\" data.txt");
  ASSERT_TRUE(WaitLog("pump_start"));
  HWND main = WaitMainWindow();
  ASSERT_TRUE(main);
  PostMessageA(main, c.message, c.wParam, 0);
  // The close request reached the main window inside the call.
  ASSERT_TRUE(WaitLog("parent_close"));
  ASSERT_TRUE(IsWindow(main)) << "the main window was destroyed under ListLoad";
  ASSERT_TRUE(ReleasePump());
  EXPECT_EQ(WaitExit(), 0);

  auto loaded = Log("loaded");
  auto closed = Log("ListCloseWindow");
  ASSERT_EQ(loaded.size(), 1u);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].Get("window"), loaded[0].Get("window")) << "ListCloseWindow got another window";
  EXPECT_EQ(Sequence({"pump_end", "loaded", "ListCloseWindow"}),
            (std::vector<std::string>{"pump_end ListLoad", "loaded", "ListCloseWindow"}));
  EXPECT_TRUE(FileExists("Pell.ini")) << "the close saves the placement";
}

INSTANTIATE_TEST_SUITE_P(Table, CloseDuringLoad,
                         ::testing::Values(RequestCase{"CloseMessage", WM_CLOSE, 0},
                                           RequestCase{"Escape", WM_KEYDOWN, VK_ESCAPE}),
                         CaseName());

TEST_F(Hostile, DropAndCloseDuringADropWaitTheirTurn) {
  WriteConfig("open=pump\n");
  WriteFile("first.txt", "1\r\n");
  WriteFile("second.txt", "2\r\n");
  HWND main = StartShown(Plugin::Full);
  ASSERT_TRUE(main);
  ASSERT_TRUE(DropFile(Dir() + "first.txt"));
  ASSERT_TRUE(WaitLog("pump_start"));
  // Both arrive while ListOpnFile still runs its loop.
  ASSERT_TRUE(DropFile(Dir() + "second.txt"));
  ASSERT_TRUE(WaitCount("drop", 2));
  Close(main);
  ASSERT_TRUE(WaitLog("parent_close"));
  ASSERT_TRUE(IsWindow(plugin_)) << "the plug-in window was closed under ListOpnFile";
  ASSERT_TRUE(ReleasePump());
  EXPECT_EQ(WaitExit(), 0);

  auto opened = Log("ListOpnFile");
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].Get("file"), Dir() + "first.txt");
  EXPECT_EQ(opened[1].Get("file"), Dir() + "second.txt");
  EXPECT_EQ(Sequence({"ListOpnFile", "pump_end", "ListCloseWindow"}),
            (std::vector<std::string>{"ListOpnFile", "pump_end ListOpnFile", "ListOpnFile", "pump_end ListOpnFile",
                                      "ListCloseWindow"}));
  // Each drop is released once, after its own call.
  auto finished = Log("DragFinish");
  ASSERT_EQ(finished.size(), 2u);
  for (const LogLine& l : finished) EXPECT_EQ(l.Get("freed"), "1") << l.raw;
}

// ---------------------------------------------------------------------------
// The plug-in destroys what is not its own.

struct DestroyCase {
  const char* name;
  const char* config;
  bool byDrop;  // from ListOpnFile; else from the probe's window procedure
};

class MainDestroyed : public Hostile, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(MainDestroyed, EndsTheRun) {
  const DestroyCase& c = GetParam();
  WriteConfig(c.config);
  WriteFile("next.txt", "next\r\n");
  HWND main = StartShown(Plugin::Full);
  ASSERT_TRUE(main);
  if (c.byDrop) {
    ASSERT_TRUE(DropFile(Dir() + "next.txt"));
  } else {
    ASSERT_TRUE(SendProbe(kProbeDestroyMain));
  }
  EXPECT_EQ(WaitExit(), 0) << "a process without its window must end";
  auto destroyed = Log("destroy_main");
  ASSERT_EQ(destroyed.size(), 1u);
  EXPECT_EQ(destroyed[0].Get("ok"), "1");
}

INSTANTIATE_TEST_SUITE_P(Table, MainDestroyed,
                         ::testing::Values(DestroyCase{"FromListOpnFile", "open=destroy_main\n", true},
                                           DestroyCase{"FromItsWindowProcedure", "", false}),
                         CaseName());

struct ForeignCase {
  const char* name;
  Plugin plugin;
  int closeCalls;  // ListCloseWindow still gets the window
};

class ForeignWindow : public Hostile, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignWindow, IsNeitherFittedNorDestroyed) {
  const ForeignCase& c = GetParam();
  WriteConfig("load_window=toplevel\n");
  WriteFile("data.txt", "text\r\n");
  InstallPlugin(c.plugin);
  Start("\"PellLoader.exe\" data.txt");
  auto loaded = WaitLog("loaded");
  ASSERT_TRUE(loaded);
  HWND main = WaitMainWindow();
  ASSERT_TRUE(main);
  auto windows = TopLevelWindows(Pid(), kProbeClass, false);
  ASSERT_EQ(windows.size(), 1u);
  HWND own = windows[0];
  ASSERT_EQ(HandleText(own), loaded->Get("window"));
  RECT before = WindowRect(own);

  ASSERT_TRUE(SetWindowPos(main, nullptr, 50, 60, 700, 500, SWP_NOZORDER));
  ASSERT_TRUE(WaitUntil([&] { return !Log("parent_size").empty(); }));
  RECT after = WindowRect(own);
  EXPECT_TRUE(EqualRect(&before, &after)) << Describe(before) << " became " << Describe(after);

  Close(main);
  EXPECT_EQ(WaitExit(), 0);
  auto closed = Log("ListCloseWindow");
  ASSERT_EQ(static_cast<int>(closed.size()), c.closeCalls);
  if (c.closeCalls == 1) {
    EXPECT_EQ(closed[0].Get("window"), loaded->Get("window"));
  } else {
    EXPECT_TRUE(Log("destroy").empty()) << "the host destroyed a window of the plug-in's own";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ForeignWindow,
                         ::testing::Values(ForeignCase{"WithListCloseWindow", Plugin::Full, 1},
                                           ForeignCase{"WithoutListCloseWindow", Plugin::NoClose, 0}),
                         CaseName());

// ---------------------------------------------------------------------------
// The end of the session.

TEST_F(Hostile, EndOfSessionSavesAndClosesAsACloseDoes) {
  WriteFile("data.txt", "text\r\n");
  HWND main = StartShown(Plugin::Full, "\"PellLoader.exe\" data.txt");
  ASSERT_TRUE(main);
  ASSERT_TRUE(SetWindowPos(main, nullptr, 110, 120, 500, 300, SWP_NOZORDER));
  DWORD_PTR answer = 0;
  ASSERT_TRUE(
      SendMessageTimeoutA(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, kTimeoutMs, &answer));
  EXPECT_NE(answer, 0u) << "the session must not be blocked";
  EXPECT_FALSE(FileExists("Pell.ini")) << "nothing is saved before the session really ends";
  ASSERT_TRUE(SendMessageTimeoutA(main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, kTimeoutMs, &answer));

  std::string ini = ReadFile("Pell.ini");
  EXPECT_EQ(IniValue(ini, "Win", "Left"), "110");
  EXPECT_EQ(IniValue(ini, "Win", "Top"), "120");
  EXPECT_EQ(IniValue(ini, "Win", "Width"), "500");
  EXPECT_EQ(IniValue(ini, "Win", "Height"), "300");
  EXPECT_EQ(Count("ListCloseWindow"), 1);
  // Should the session go on after all, a later close closes nothing twice.
  Close(main);
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_EQ(Count("ListCloseWindow"), 1);
}

TEST_F(Hostile, EndOfSessionDuringACallSavesAndClosesNothingUnderIt) {
  WriteConfig("open=pump\n");
  WriteFile("next.txt", "next\r\n");
  HWND main = StartShown(Plugin::Full);
  ASSERT_TRUE(main);
  ASSERT_TRUE(DropFile(Dir() + "next.txt"));
  ASSERT_TRUE(WaitLog("pump_start"));
  DWORD_PTR answer = 0;
  ASSERT_TRUE(SendMessageTimeoutA(main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, kTimeoutMs, &answer));
  EXPECT_TRUE(IniValue(ReadFile("Pell.ini"), "Win", "Width")) << "the placement is saved at once";
  EXPECT_EQ(Count("ListCloseWindow"), 0) << "the plug-in window was closed under ListOpnFile";
  ASSERT_TRUE(ReleasePump());
  Close(main);
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_EQ(Sequence({"pump_end", "ListCloseWindow"}),
            (std::vector<std::string>{"pump_end ListOpnFile", "ListCloseWindow"}));
}

// ---------------------------------------------------------------------------
// Faults in plug-in code that no entry point frames.

struct OutsideCase {
  const char* name;
  const char* faultOn;
  const char* box;
};

class FaultOutsideACall : public Hostile, public ::testing::WithParamInterface<OutsideCase> {
 protected:
  void ClickAtTheCentreOf(HWND window) {
    RECT r = WindowRect(window);
    auto run =
        RunUnix(Dir(),
                "id=$(xdotool search --name 'Wine desktop' | head -n 1) && test -n \"$id\" && "
                "xdotool mousemove --window \"$id\" " +
                    std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2) + " click 1");
    ASSERT_TRUE(run) << "xdotool did not finish";
    ASSERT_EQ(run->code, 0) << run->output;
  }

  void Trigger(HWND main, const std::string& on) {
    if (on == "key") {
      // After a move from outside, Wine sends key presses nowhere until the
      // pointer has been in the window.
      ClickAtTheCentreOf(plugin_);
      ASSERT_TRUE(SendProbe(kProbeSwitch, 1));
      PressKeys("a");
    } else if (on == "click") {
      ClickAtTheCentreOf(plugin_);
    } else if (on == "parent") {
      PostMessageA(main, kProbeMark, 1, 0);
    } else {
      ASSERT_TRUE(SendProbe(kProbeArm));
    }
  }
};

TEST_P(FaultOutsideACall, ShowsOneBoxSavesThePlacementAndEndsWithOne) {
  const OutsideCase& c = GetParam();
  WriteConfig(std::string("fault_on=") + c.faultOn + "\n");
  HWND main = StartShown(Plugin::Full);
  ASSERT_TRUE(main);
  ASSERT_TRUE(MoveTo(main, RECT{130, 140, 650, 470}));
  Trigger(main, c.faultOn);
  auto box = ExpectBox({BoxKind::Error, c.box, main});
  ASSERT_TRUE(box) << "no box after a fault " << c.name;
  Answer(*box, IDOK);
  EXPECT_EQ(WaitExit(), 1);
  std::string ini = ReadFile("Pell.ini");
  EXPECT_EQ(IniValue(ini, "Win", "Left"), "130") << ini;
  EXPECT_EQ(IniValue(ini, "Win", "Top"), "140") << ini;
  EXPECT_EQ(IniValue(ini, "Win", "Width"), "520") << ini;
  EXPECT_EQ(IniValue(ini, "Win", "Height"), "330") << ini;
  // Its state is unknown: not even its detach runs.
  EXPECT_EQ(Count("ListCloseWindow"), 0);
  EXPECT_EQ(Count("detach"), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, FaultOutsideACall,
                         ::testing::Values(OutsideCase{"OnAKeyPress", "key", "Exception in the plug-in window"},
                                           OutsideCase{"OnAClick", "click", "Exception in the plug-in window"},
                                           OutsideCase{"OnATimer", "timer", "Exception in the plug-in window"},
                                           OutsideCase{"InItsSubclassOfTheMainWindow", "parent",
                                                       "Exception in the plug-in window"},
                                           OutsideCase{"OnAThreadOfItsOwn", "thread", "Exception in a plug-in thread"}),
                         CaseName());

// ---------------------------------------------------------------------------
// A plug-in window run by a thread of the plug-in's.

struct ThreadCase {
  const char* name;
  bool hangs;
};

class WindowOfAPluginThread : public Hostile, public ::testing::WithParamInterface<ThreadCase> {};

TEST_P(WindowOfAPluginThread, NeitherResizeNorCloseWaitsForIt) {
  const ThreadCase& c = GetParam();
  WriteConfig("load_window=thread\n");
  HWND main = StartShown(Plugin::Full);
  ASSERT_TRUE(main);
  // Once the host runs its loop: the thread hangs while the user works.
  PostMessageA(main, kProbeMark, 1, 0);
  ASSERT_TRUE(WaitLog("parent_mark"));
  if (c.hangs) {
    PostMessageA(plugin_, kProbeHang, 0, 0);
    ASSERT_TRUE(WaitLog("hang"));
  }
  // Asynchronous here too: a host that waits for the thread must not hold the test.
  const RECT moved{150, 160, 690, 510};
  ASSERT_TRUE(SetWindowPos(main, nullptr, moved.left, moved.top, moved.right - moved.left, moved.bottom - moved.top,
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS));
  ASSERT_TRUE(WaitUntil([&] {
    RECT now = WindowRect(main);
    return EqualRect(&now, &moved) != 0;
  }));
  EXPECT_TRUE(Responds(main, 3000)) << "the host waits for the plug-in's thread";
  if (!c.hangs) {
    RECT client = ClientRect(main);
    ASSERT_TRUE(WaitUntil([&] { return FillsClientArea(plugin_); })) << "not fitted to " << Describe(client);
  }
  Close(main);
  EXPECT_EQ(WaitExit(), 0) << "the user closed it";
  std::string ini = ReadFile("Pell.ini");
  EXPECT_EQ(IniValue(ini, "Win", "Width"), "540") << ini;
  EXPECT_EQ(IniValue(ini, "Win", "Height"), "350") << ini;
  EXPECT_EQ(Count("ListCloseWindow"), c.hangs ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Table, WindowOfAPluginThread,
                         ::testing::Values(ThreadCase{"ThatAnswers", false}, ThreadCase{"ThatHangs", true}),
                         CaseName());

// ---------------------------------------------------------------------------
// Some runtimes unmask floating-point exceptions for their own code.

TEST_F(Hostile, APluginsFloatingPointStateIsItsOwn) {
  WriteConfig("fpu=unmask\n");
  WriteFile("data.txt", "text\r\n");
  HWND main = StartShown(Plugin::Full, "\"PellLoader.exe\" data.txt");
  ASSERT_TRUE(main);
  // The host fits the window outside any call: the probe's procedure then
  // runs with the host's state, sent from the host's own code.
  ASSERT_TRUE(MoveTo(main, RECT{120, 130, 700, 520}));
  ASSERT_TRUE(WaitLog("fpu"));
  ASSERT_TRUE(PaintNow(main));
  // Posted, so that the loop dispatches it (a sent one runs inside the
  // system's retrieval, where no host can give the plug-in its state).
  PostMessageA(plugin_, kProbeFpu, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return Log("fpu").size() >= 2; }));
  Close(main);
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_EQ(IniValue(ReadFile("Pell.ini"), "Win", "Width"), "580");
  auto states = Log("fpu");
  ASSERT_GE(states.size(), 3u);
  for (const LogLine& l : states) {
    // Reserved bits and sticky flags aside.
    int x87 = static_cast<int>(l.Int("x87")) & 0x1F3F;
    int mxcsr = static_cast<int>(l.Int("mxcsr")) & 0xFFC0;
    if (l.Get("where") == "resized") {
      EXPECT_EQ(x87 & 0x3F, 0x3F) << "the host runs with exceptions unmasked: " << l.raw;
      EXPECT_EQ(mxcsr & 0x1F80, 0x1F80) << "the host runs with exceptions unmasked: " << l.raw;
    } else {
      EXPECT_EQ(x87, 0x1332) << "the plug-in lost its own state: " << l.raw;
      EXPECT_EQ(mxcsr, 0x1900) << "the plug-in lost its own state: " << l.raw;
    }
  }
}

// ---------------------------------------------------------------------------
// One box at a time.

TEST_F(Hostile, FindNextUnderTheNotFoundBoxStacksNoSecondBox) {
  WriteConfig("search_result=1\n");
  HWND main = StartShown(Plugin::Lister);
  ASSERT_TRUE(main);
  PostMessageA(main, WM_KEYDOWN, VK_F7, 0);
  HWND dialog = WaitFindDialog();
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(SetDlgItemTextW(dialog, edt1, L"needle"));
  HWND findNext = GetDlgItem(dialog, IDOK);
  for (int i = 0; i < 4; ++i)
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(findNext));
  // The Find dialog is a dialog box too: the host's boxes are told by their caption.
  auto boxes = [&] {
    std::vector<HWND> found;
    for (HWND w : MessageBoxes())
      if (WindowText(w) == "Pell") found.push_back(w);
    return found;
  };
  ASSERT_TRUE(WaitUntil([&] { return !boxes().empty(); }));
  MessageBoxInfo box = ReadMessageBox(boxes()[0]);
  EXPECT_EQ(box.text, "Text not found:\rneedle");
  EXPECT_EQ(box.owner, main);
  EXPECT_FALSE(IsWindowEnabled(dialog)) << "the Find dialog takes input under the box";
  // Whatever was posted before the mark has been handled when it arrives.
  PostMessageA(main, kProbeMark, 1, 0);
  ASSERT_TRUE(WaitLog("parent_mark"));
  EXPECT_EQ(boxes().size(), 1u);
  for (HWND w : boxes()) AnswerMessageBox(w, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(dialog) != 0; })) << "the Find dialog stays disabled";
  EXPECT_EQ(Count("ListSearchTextW"), 1);
  CloseAndExpectExitZero(main);
}

}  // namespace
