// What a plug-in that speaks more of the lister interface gets from the
// host: its settings file, drops through ListLoadNext, the focus back after
// a switch, searching through the Find dialog and F3, commands, and its
// controls' notifications.
#include <windows.h>
#include <dlgs.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Lister.h"
#include "pell_driver.h"

using namespace pelltest;

namespace {

class Lister : public HostFixture {
 protected:
  // Starts with the plug-in and opens the Find dialog with F7; null with a
  // failure when either did not come.
  HWND StartAndOpenFind(Plugin plugin, HWND& main) {
    main = StartShown(plugin);
    if (!main) return nullptr;
    PostMessageA(main, WM_KEYDOWN, VK_F7, 0);
    HWND dialog = WaitFindDialog();
    EXPECT_TRUE(dialog) << "F7 opened no Find dialog";
    return dialog;
  }

  void Click(HWND dialog, int id) {
    DWORD_PTR ignored;
    ASSERT_TRUE(SendMessageTimeoutA(GetDlgItem(dialog, id), BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &ignored));
  }

  // The search calls of the log, as "text flags".
  std::vector<std::string> Searches(const char* entry = "ListSearchTextW") const {
    std::vector<std::string> out;
    for (const LogLine& l : Log(entry)) {
      EXPECT_EQ(l.Get("is_probe"), "1") << l.raw;
      out.push_back(l.Get("text") + " " + l.Get("flags"));
    }
    return out;
  }

  bool WaitSearches(size_t n, const char* entry = "ListSearchTextW") {
    return WaitUntil([&] { return Log(entry).size() >= n; });
  }

  // Everything posted to the main window before has been handled.
  bool RoundTrip(HWND main, WPARAM n) {
    PostMessageA(main, kProbeMark, n, 0);
    return WaitUntil([&] {
      for (const LogLine& l : Log("parent_mark"))
        if (static_cast<WPARAM>(l.Int("n")) == n) return true;
      return false;
    });
  }
};

// ---------------------------------------------------------------------------
// Settings.

TEST_F(Lister, GetsTheSettingsFileBeforeListLoad) {
  WriteFile("data.txt", "text\r\n");
  HWND main = StartShown(Plugin::Lister, "\"PellLoader.exe\" data.txt");
  ASSERT_TRUE(main);
  std::vector<std::string> events;
  for (const LogLine& l : Log()) events.push_back(l.event);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 3),
            (std::vector<std::string>{"attach", "ListSetDefaultParams", "ListLoad"}));
  auto params = Log("ListSetDefaultParams");
  ASSERT_EQ(params.size(), 1u);
  EXPECT_EQ(params[0].Int("size"), static_cast<long long>(sizeof(ListDefaultParamStruct)));
  EXPECT_EQ(params[0].Get("hi"), "2");
  EXPECT_EQ(params[0].Get("low"), "0");
  EXPECT_EQ(params[0].Get("ini"), Dir() + "Pell.ini");
  CloseAndExpectExitZero(main);
}

TEST_F(Lister, AFaultInTheSettingsCallIsReportedAndTheStartGoesOn) {
  WriteConfig("params=fault\n");
  WriteFile("data.txt", "text\r\n");
  InstallPlugin(Plugin::Lister);
  Start("\"PellLoader.exe\" data.txt");
  HWND main = WaitMainWindow();
  ASSERT_TRUE(main);
  auto box = ExpectBox({BoxKind::Error, "Exception in ListSetDefaultParams", main});
  ASSERT_TRUE(box);
  EXPECT_TRUE(Log("ListLoad").empty()) << "ListLoad came before the settings call's box";
  Answer(*box, IDOK);
  ASSERT_TRUE(WaitPluginWindow());
  Close(main);
  EXPECT_EQ(WaitExit(), 1) << "an error box was shown";
}

// ---------------------------------------------------------------------------
// Drops, for a plug-in without ListOpnFile.

struct NextCase {
  const char* name;
  const char* config;
  const char* box;  // the error box's text before the path; null for none
  long exitCode;
};

class DropNext : public Lister, public ::testing::WithParamInterface<NextCase> {};

TEST_P(DropNext, GoesThroughListLoadNext) {
  const NextCase& c = GetParam();
  WriteConfig(c.config);
  WriteFile("next.txt", "next\r\n");
  HWND main = StartShown(Plugin::Lister);
  ASSERT_TRUE(main);
  ASSERT_TRUE(DropFile(Dir() + "next.txt"));
  if (c.box != nullptr) {
    std::string text = c.box;
    if (text == "Could not load file:\r") text += Dir() + "next.txt";
    auto box = ExpectBox({BoxKind::Error, text, main});
    ASSERT_TRUE(box);
    Answer(*box, IDOK);
  } else {
    ASSERT_TRUE(RoundTrip(main, 1));
    EXPECT_TRUE(MessageBoxes().empty());
  }
  auto next = Log("ListLoadNext");
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].Get("parent_is_main"), "1");
  EXPECT_EQ(next[0].Get("is_probe"), "1");
  EXPECT_EQ(next[0].Get("file"), Dir() + "next.txt");
  EXPECT_EQ(next[0].Get("flags"), "16");
  auto finished = Log("DragFinish");
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].Get("freed"), "1");
  EXPECT_TRUE(IsWindow(plugin_)) << "the old content must stay";
  Close(main);
  EXPECT_EQ(WaitExit(), c.exitCode);
}

INSTANTIATE_TEST_SUITE_P(Table, DropNext,
                         ::testing::Values(NextCase{"Shown", "", nullptr, 0},
                                           NextCase{"NotShown", "next_result=1\n", "Could not load file:\r", 1},
                                           NextCase{"Fault", "next=fault\n", "Exception in ListLoadNext", 1}),
                         CaseName());

// ---------------------------------------------------------------------------
// The focus across a switch to another window and back.

struct FocusCase {
  const char* name;
  bool inPlugin;  // where the focus was before the switch
};

class FocusBack : public Lister, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FocusBack, ReturnsWhereItWas) {
  const FocusCase& c = GetParam();
  HWND main = StartShown(Plugin::Full);
  ASSERT_TRUE(main);
  if (!c.inPlugin) {
    ASSERT_TRUE(SendProbe(kProbeFocus));
  }
  ASSERT_TRUE(SendProbe(kProbeSwitch, c.inPlugin ? 1 : 0));
  auto switched = Log("switched");
  ASSERT_EQ(switched.size(), 1u);
  EXPECT_EQ(switched[0].Get("focus_probe"), c.inPlugin ? "1" : "0");
  EXPECT_EQ(switched[0].Get("focus_main"), c.inPlugin ? "0" : "1");
  CloseAndExpectExitZero(main);
}

INSTANTIATE_TEST_SUITE_P(Table, FocusBack,
                         ::testing::Values(FocusCase{"InThePlugin", true}, FocusCase{"OnTheMainWindow", false}),
                         CaseName());

// ---------------------------------------------------------------------------
// Searching.

TEST_F(Lister, FindDialogSearchesWithTheDialogsFlags) {
  HWND main = nullptr;
  HWND dialog = StartAndOpenFind(Plugin::Lister, main);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), main);

  FindNext(dialog, L"needle");
  ASSERT_TRUE(WaitSearches(1));
  FindNext(dialog, L"needle");
  ASSERT_TRUE(WaitSearches(2));
  Click(dialog, chx1);  // whole words
  Click(dialog, chx2);  // match case
  Click(dialog, rad1);  // up
  FindNext(dialog, L"needle");
  ASSERT_TRUE(WaitSearches(3));
  FindNext(dialog, L"other");
  ASSERT_TRUE(WaitSearches(4));
  EXPECT_EQ(Searches(), (std::vector<std::string>{"needle 1", "needle 0", "needle 14", "other 15"}));

  // Escape on the main window still closes it, and the dialog goes with it.
  ASSERT_TRUE(SendProbe(kProbeFocus));
  PostMessageA(main, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(WaitExit(), 0);
}

TEST_F(Lister, NarrowSearchGetsTheTextInTheCodePage) {
  HWND main = nullptr;
  HWND dialog = StartAndOpenFind(Plugin::ListerAnsi, main);
  ASSERT_TRUE(dialog);
  FindNext(dialog, L"needle");
  ASSERT_TRUE(WaitSearches(1, "ListSearchText"));
  EXPECT_EQ(Searches("ListSearchText"), (std::vector<std::string>{"needle 1"}));
  CloseAndExpectExitZero(main);
}

struct KeyCase {
  const char* name;
  bool postedUp;  // the key reaches the plug-in, which posts it to the host
  const char* keys;
};

class FindKeys : public Lister, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(FindKeys, OpenTheDialog) {
  const KeyCase& c = GetParam();
  WriteConfig(c.postedUp ? "post_keys=1\n" : "");
  HWND main = StartShown(Plugin::Lister);
  ASSERT_TRUE(main);
  ASSERT_TRUE(SendProbe(c.postedUp ? kProbeSwitch : kProbeFocus, 1));
  PressKeys(c.keys);
  HWND dialog = WaitFindDialog();
  ASSERT_TRUE(dialog) << c.keys << " opened no Find dialog";
  auto posted = Log("posted_key");
  if (c.postedUp) {
    ASSERT_FALSE(posted.empty()) << "the key did not come through the plug-in";
    EXPECT_EQ(posted.back().Get("posted"), "1");
  } else {
    EXPECT_TRUE(posted.empty());
  }
  CloseAndExpectExitZero(main);
}

INSTANTIATE_TEST_SUITE_P(Table, FindKeys,
                         ::testing::Values(KeyCase{"F7OnMain", false, "F7"}, KeyCase{"CtrlFOnMain", false, "ctrl+f"},
                                           KeyCase{"F7PostedUp", true, "F7"}, KeyCase{"CtrlFPostedUp", true, "ctrl+f"}),
                         CaseName());

TEST_F(Lister, F3RepeatsTheLastSearchWithoutTheDialogAndReportsNoMatch) {
  HWND main = nullptr;
  HWND dialog = StartAndOpenFind(Plugin::Lister, main);
  ASSERT_TRUE(dialog);
  FindNext(dialog, L"needle");
  ASSERT_TRUE(WaitSearches(1));
  DWORD_PTR ignored;
  ASSERT_TRUE(SendMessageTimeoutA(dialog, WM_COMMAND, IDCANCEL, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &ignored));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));

  ASSERT_TRUE(SendProbe(kProbeFocus));
  PressKeys("F3");
  ASSERT_TRUE(WaitSearches(2));
  PressKeys("shift+F3");
  ASSERT_TRUE(WaitSearches(3));
  EXPECT_EQ(Searches(), (std::vector<std::string>{"needle 1", "needle 0", "needle 8"}));
  EXPECT_TRUE(TopLevelWindows(Pid(), kDialogClass, true).empty()) << "F3 showed a dialog";

  WriteConfig("search_result=1\n");
  PostMessageA(main, WM_KEYDOWN, VK_F3, 0);
  auto box = ExpectBox({BoxKind::Information, "Text not found:\rneedle", main});
  ASSERT_TRUE(box);
  Answer(*box, IDOK);
  // Not finding is no error of the run.
  CloseAndExpectExitZero(main);
}

TEST_F(Lister, SearchKeysDoNothingWithoutASearchExport) {
  HWND main = StartShown(Plugin::Full);
  ASSERT_TRUE(main);
  PostMessageA(main, WM_KEYDOWN, VK_F7, 0);
  PostMessageA(main, WM_KEYDOWN, VK_F3, 0);
  ASSERT_TRUE(RoundTrip(main, 1));
  EXPECT_TRUE(TopLevelWindows(Pid(), kDialogClass, false).empty());
  CloseAndExpectExitZero(main);
}

// ---------------------------------------------------------------------------
// Commands and notifications.

TEST_F(Lister, CtrlAAndCtrlCBecomeCommands) {
  HWND main = StartShown(Plugin::Lister);
  ASSERT_TRUE(main);
  ASSERT_TRUE(SendProbe(kProbeFocus));
  PressKeys("ctrl+a");
  ASSERT_TRUE(WaitUntil([&] { return Log("ListSendCommand").size() >= 1; }));
  PressKeys("ctrl+c");
  ASSERT_TRUE(WaitUntil([&] { return Log("ListSendCommand").size() >= 2; }));
  auto commands = Log("ListSendCommand");
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].Get("command"), std::to_string(lc_selectall));
  EXPECT_EQ(commands[1].Get("command"), std::to_string(lc_copy));
  for (const LogLine& l : commands) EXPECT_EQ(l.Get("is_probe"), "1") << l.raw;
  CloseAndExpectExitZero(main);
}

struct NotifyCase {
  const char* name;
  Plugin plugin;
  const char* result;  // what the main window answers
  size_t received;     // ListNotificationReceived calls
};

class Notifications : public Lister, public ::testing::WithParamInterface<NotifyCase> {};

TEST_P(Notifications, ReachThePluginWithTheirAnswer) {
  const NotifyCase& c = GetParam();
  WriteConfig("notify_result=77\n");
  HWND main = StartShown(c.plugin);
  ASSERT_TRUE(main);
  ASSERT_TRUE(SendProbe(kProbeNotify));
  auto notified = Log("notified");
  ASSERT_EQ(notified.size(), 2u);
  for (const LogLine& l : notified) EXPECT_EQ(l.Get("result"), c.result) << l.raw;
  auto received = Log("ListNotificationReceived");
  ASSERT_EQ(received.size(), c.received);
  if (c.received == 2) {
    EXPECT_EQ(received[0].Int("msg"), WM_COMMAND);
    EXPECT_EQ(received[1].Int("msg"), WM_NOTIFY);
    for (const LogLine& l : received) {
      EXPECT_EQ(l.Get("is_probe"), "1") << l.raw;
      EXPECT_EQ(l.Get("lp_is_probe"), "1") << l.raw;
    }
  }
  CloseAndExpectExitZero(main);
}

INSTANTIATE_TEST_SUITE_P(Table, Notifications,
                         ::testing::Values(NotifyCase{"WithTheExport", Plugin::Lister, "77", 2},
                                           NotifyCase{"WithoutIt", Plugin::Full, "0", 0}),
                         CaseName());

// ---------------------------------------------------------------------------
// Keys the host answers, wherever the focus is inside the plug-in.

enum class After { Closes, Stays, OpensFind };

struct InsideCase {
  const char* name;
  Plugin plugin;
  const char* child;  // the control that has the focus
  const char* keys;
  After after;
};

class KeysInsideThePlugin : public Lister, public ::testing::WithParamInterface<InsideCase> {};

TEST_P(KeysInsideThePlugin, ReachTheHostUnlessTheControlClaimsThem) {
  const InsideCase& c = GetParam();
  WriteConfig(std::string("child=") + c.child + "\n");
  HWND main = StartShown(c.plugin);
  ASSERT_TRUE(main);
  ASSERT_TRUE(WaitLog("loaded"));  // the control is made before
  auto children = ChildWindows(plugin_);
  ASSERT_EQ(children.size(), 1u);
  HWND control = children[0];
  ASSERT_TRUE(SendProbe(kProbeSwitch, 2));
  PressKeys(c.keys);
  switch (c.after) {
    case After::Closes:
      EXPECT_EQ(WaitExit(), 0) << c.keys << " did not close";
      EXPECT_EQ(Log("parent_close").size(), 1u);
      return;
    case After::OpensFind: EXPECT_TRUE(WaitFindDialog()) << c.keys << " opened no Find dialog"; break;
    case After::Stays:
      // A character typed after the key has reached the control: the key was handled before it.
      if (std::string(c.child) == "claimer") {
        EXPECT_TRUE(WaitLog("escape_kept")) << "the control that claims Escape did not get it";
      } else {
        PressKeys("x");
        EXPECT_TRUE(WaitUntil([&] { return WindowText(control) == "x"; })) << WindowText(control);
      }
      EXPECT_TRUE(Running());
      EXPECT_TRUE(Log("parent_close").empty()) << c.keys << " closed the window";
      break;
  }
  CloseAndExpectExitZero(main);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeysInsideThePlugin,
    ::testing::Values(InsideCase{"EscapeInATextPaneCloses", Plugin::Lister, "edit", "Escape", After::Closes},
                      InsideCase{"EscapeInALabelEditorStays", Plugin::Lister, "line", "Escape", After::Stays},
                      InsideCase{"EscapeInAnEditorThatClaimsItStays", Plugin::Lister, "claimer", "Escape",
                                 After::Stays},
                      InsideCase{"F7InATextPaneOpensFind", Plugin::Lister, "edit", "F7", After::OpensFind},
                      InsideCase{"CtrlFInATextPaneOpensFind", Plugin::Lister, "edit", "ctrl+f", After::OpensFind},
                      InsideCase{"EscapeInABasicPluginStaysAsEver", Plugin::Full, "edit", "Escape", After::Stays}),
    CaseName());

TEST_F(Lister, AKeyThePluginPassesUpIsAnsweredOnce) {
  WriteConfig("post_keys=1\n");
  HWND main = nullptr;
  HWND dialog = StartAndOpenFind(Plugin::Lister, main);
  ASSERT_TRUE(dialog);
  FindNext(dialog, L"needle");
  ASSERT_TRUE(WaitSearches(1));
  ASSERT_TRUE(SendProbe(kProbeSwitch, 1));
  PressKeys("F3");
  ASSERT_TRUE(WaitLog("posted_key"));
  // The copy the probe posted is handled before a mark posted after it.
  PostMessageA(main, kProbeMark, 1, 0);
  ASSERT_TRUE(WaitLog("parent_mark"));
  ASSERT_TRUE(WaitSearches(2));
  EXPECT_EQ(Searches().size(), 2u) << "F3 passed up searched twice";
  CloseAndExpectExitZero(main);
}

// ---------------------------------------------------------------------------
// A plug-in that moves the focus to its own control while it searches.

TEST_F(Lister, TheFindDialogStaysActiveWhenTheSearchTakesTheFocus) {
  WriteConfig("child=edit\nsearch=focus\n");
  HWND main = nullptr;
  HWND dialog = StartAndOpenFind(Plugin::Lister, main);
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == dialog; }));
  FindNext(dialog, L"needle");
  ASSERT_TRUE(WaitSearches(1));
  ASSERT_TRUE(WaitLog("focused"));
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  EXPECT_TRUE(WaitUntil([&] {
    return GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info) && info.hwndActive == dialog &&
           info.hwndFocus == GetDlgItem(dialog, edt1);
  })) << "active "
      << info.hwndActive << ", focus " << info.hwndFocus;
  // Escape is the dialog's again.
  PressKeys("Escape");
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); })) << "Escape did not close the dialog";
  EXPECT_TRUE(Running());
  EXPECT_TRUE(Log("parent_close").empty()) << "the Escape meant for the dialog closed the program";
  CloseAndExpectExitZero(main);
}

// ---------------------------------------------------------------------------
// Typed text in any script reaches Unicode windows whole.

TEST_F(Lister, TypedTextReachesUnicodeWindowsWhole) {
  WriteConfig("child=unicode\n");
  HWND main = StartShown(Plugin::Lister);
  ASSERT_TRUE(main);
  // What the system's translation of key presses posts: UTF-16 characters.
  ASSERT_TRUE(WaitLog("loaded"));
  HWND control = ChildWindows(plugin_)[0];
  for (wchar_t c : std::wstring(L"\u03A9\u0436")) PostMessageW(control, WM_CHAR, c, 1);
  ASSERT_TRUE(WaitUntil([&] { return Log("char").size() >= 2; }));
  auto chars = Log("char");
  EXPECT_EQ(chars[0].Int("wp"), 0x03A9);
  EXPECT_EQ(chars[1].Int("wp"), 0x0436);

  CloseAndExpectExitZero(main);
}

// ---------------------------------------------------------------------------
// A plug-in with a search dialog of its own.

struct OwnDialogCase {
  const char* name;
  int answer;  // what ListSearchDialog answers
};

class OwnSearchDialog : public Lister, public ::testing::WithParamInterface<OwnDialogCase> {};

TEST_P(OwnSearchDialog, IsAskedFirstAndTheHostsOnlyOnAnError) {
  const OwnDialogCase& c = GetParam();
  WriteConfig("search_dialog_result=" + std::to_string(c.answer) + "\n");
  HWND main = StartShown(Plugin::ListerDialog);
  ASSERT_TRUE(main);
  PostMessageA(main, WM_KEYDOWN, VK_F7, 0);
  ASSERT_TRUE(WaitLog("ListSearchDialog"));
  bool hosts = c.answer == LISTPLUGIN_ERROR;
  HWND dialog = hosts ? WaitFindDialog() : nullptr;
  EXPECT_EQ(dialog != nullptr, hosts);
  if (dialog) FindNext(dialog, L"needle");
  PostMessageA(main, WM_KEYDOWN, VK_F3, 0);
  ASSERT_TRUE(WaitUntil([&] { return Log("ListSearchDialog").size() >= 2; }));
  // Whatever was posted before the mark has been handled when it arrives.
  PostMessageA(main, kProbeMark, 1, 0);
  ASSERT_TRUE(WaitLog("parent_mark"));
  auto asked = Log("ListSearchDialog");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].Get("find_next"), "0");
  EXPECT_EQ(asked[1].Get("find_next"), "1");
  for (const LogLine& l : asked) EXPECT_EQ(l.Get("is_probe"), "1") << l.raw;
  EXPECT_EQ(Searches().size(), hosts ? 2u : 0u) << "the host searched beside the plug-in's own dialog";
  CloseAndExpectExitZero(main);
}

INSTANTIATE_TEST_SUITE_P(Table, OwnSearchDialog,
                         ::testing::Values(OwnDialogCase{"ThatShows", LISTPLUGIN_OK},
                                           OwnDialogCase{"ThatDeclines", LISTPLUGIN_ERROR}),
                         CaseName());

// ---------------------------------------------------------------------------
// Printing through the plug-in.

// A printer that prints to a file, made the prefix's default, so that the
// print dialog offers one: Wine has none without a print system. Its
// driver is the prefix's PostScript driver with a description of our own.
::testing::AssertionResult InstallTestPrinter() {
  const wchar_t kPrinter[] = L"Pell Test Printer";
  const wchar_t kDriver[] = L"Pell Test PostScript";
  wchar_t dir[MAX_PATH] = L"";
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(dir), sizeof dir, &needed))
    return ::testing::AssertionFailure() << "no printer driver folder: " << GetLastError();
  const char ppd[] =
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
      "*LanguageEncoding: ISOLatin1\n*PCFileName: \"PELLTEST.PPD\"\n*Manufacturer: \"Pell\"\n"
      "*Product: \"(Pell Test)\"\n*ModelName: \"Pell Test\"\n*ShortNickName: \"Pell Test\"\n"
      "*NickName: \"Pell Test\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
      "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n*TTRasterizer: Type42\n"
      "*DefaultResolution: 300dpi\n"
      "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
      "*CloseUI: *PageSize\n"
      "*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: A4\n"
      "*PageRegion A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
      "*DefaultImageableArea: A4\n*ImageableArea A4: \"18 18 577 824\"\n*DefaultPaperDimension: A4\n"
      "*PaperDimension A4: \"595 842\"\n";
  std::wstring ppdPath = std::wstring(dir) + L"\\pell-test.ppd";
  FILE* f = _wfopen(ppdPath.c_str(), L"wb");
  if (!f || fwrite(ppd, 1, sizeof ppd - 1, f) != sizeof ppd - 1 || fclose(f) != 0)
    return ::testing::AssertionFailure() << "cannot write " << Utf8(ppdPath);
  DRIVER_INFO_3W driver{};
  driver.cVersion = 3;
  driver.pName = const_cast<wchar_t*>(kDriver);
  driver.pDriverPath = const_cast<wchar_t*>(L"wineps.drv");
  driver.pDataFile = const_cast<wchar_t*>(L"pell-test.ppd");
  driver.pConfigFile = const_cast<wchar_t*>(L"wineps.drv");
  driver.pDefaultDataType = const_cast<wchar_t*>(L"RAW");
  if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&driver), APD_COPY_NEW_FILES))
    return ::testing::AssertionFailure() << "driver not added: " << GetLastError();
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<wchar_t*>(kPrinter), &printer, nullptr)) {
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<wchar_t*>(kPrinter);
    info.pPortName = const_cast<wchar_t*>(L"FILE:");
    info.pDriverName = const_cast<wchar_t*>(kDriver);
    info.pPrintProcessor = const_cast<wchar_t*>(L"WinPrint");
    info.pDatatype = const_cast<wchar_t*>(L"RAW");
    printer = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
    if (!printer) return ::testing::AssertionFailure() << "printer not added: " << GetLastError();
  }
  ClosePrinter(printer);
  if (!SetDefaultPrinterW(kPrinter)) return ::testing::AssertionFailure() << "not the default printer";
  return ::testing::AssertionSuccess();
}

class Print : public Lister {
 protected:
  void SetUp() override {
    Lister::SetUp();
    ASSERT_TRUE(InstallTestPrinter());
  }
};

// The system's print dialog of the process, once it shows; null after the wait.
HWND WaitPrintDialog(DWORD pid, DWORD ms = kTimeoutMs) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND w : TopLevelWindows(pid, kDialogClass, true))
          if (WindowText(w) == "Print") found = w;
        return found != nullptr;
      },
      ms);
  return found;
}

// Ctrl+P typed into a standard control of the plug-in reaches the host too.
TEST_F(Print, CtrlPInATextPaneOpensThePrintDialog) {
  WriteConfig("child=edit\n");
  HWND main = StartShown(Plugin::Lister);
  ASSERT_TRUE(main);
  ASSERT_TRUE(WaitLog("loaded"));
  ASSERT_TRUE(SendProbe(kProbeSwitch, 2));
  PressKeys("ctrl+p");
  HWND dialog = WaitPrintDialog(Pid());
  ASSERT_TRUE(dialog) << "Ctrl+P in the plug-in's edit opened no print dialog";
  PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
  EXPECT_TRUE(Log("ListPrint").empty());
  CloseAndExpectExitZero(main);
}

struct PrintCase {
  const char* name;
  bool postedUp;  // Ctrl+P reaches the plug-in, which posts it to the host
  bool dropped;   // a drop replaced the file first
};

class Printing : public Print, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(Printing, CtrlPOpensThePrintDialogAndPrintsTheShownFileThroughThePlugin) {
  const PrintCase& c = GetParam();
  WriteConfig(c.postedUp ? "post_keys=1\n" : "");
  WriteFile("data.txt", "text\r\n");
  WriteFile("dropped.txt", "dropped\r\n");
  HWND main = StartShown(Plugin::ListerNoNext, "\"PellLoader.exe\" data.txt");
  ASSERT_TRUE(main);
  if (c.dropped) {
    ASSERT_TRUE(DropFile(Dir() + "dropped.txt"));
    ASSERT_TRUE(WaitUntil([&] { return Log("ListLoad").size() == 2; }));
    ASSERT_TRUE(RoundTrip(main, 1));
    ASSERT_TRUE(WaitPluginWindow());
  }
  ASSERT_TRUE(SendProbe(c.postedUp ? kProbeSwitch : kProbeFocus, 1));
  PressKeys("ctrl+p");
  HWND dialog = WaitPrintDialog(Pid());
  ASSERT_TRUE(dialog) << "Ctrl+P opened no print dialog";
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), main);
  EXPECT_TRUE(Log("ListPrint").empty()) << "printed before the dialog was answered";
  if (c.postedUp) {
    EXPECT_FALSE(Log("posted_key").empty()) << "the key did not come through the plug-in";
  }
  char printer[256] = "";
  GetDlgItemTextA(dialog, cmb4, printer, sizeof printer);
  EXPECT_STREQ(printer, "Pell Test Printer");
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  ASSERT_TRUE(WaitUntil([&] { return !Log("ListPrint").empty(); })) << "no ListPrint after OK";
  auto printed = Log("ListPrint");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].Get("is_probe"), "1");
  EXPECT_EQ(printed[0].Get("window"), HandleText(plugin_));
  EXPECT_EQ(printed[0].Get("file"), c.dropped ? Dir() + "dropped.txt" : "data.txt");
  EXPECT_EQ(printed[0].Get("printer"), "Pell Test Printer");
  EXPECT_EQ(printed[0].Get("flags"), "0");
  EXPECT_EQ(printed[0].Get("margins"), "0,0,0,0");
  EXPECT_FALSE(IsWindow(dialog));
  CloseAndExpectExitZero(main);
}

INSTANTIATE_TEST_SUITE_P(Table, Printing,
                         ::testing::Values(PrintCase{"OnMain", false, false}, PrintCase{"PostedUp", true, false},
                                           PrintCase{"AfterADrop", false, true}),
                         CaseName());

TEST_F(Print, DialogCancelledPrintsNothing) {
  HWND main = StartShown(Plugin::Lister);
  ASSERT_TRUE(main);
  PostMessageA(main, WM_KEYDOWN, 'P', 0);  // without Ctrl: nothing
  ASSERT_TRUE(RoundTrip(main, 1));
  EXPECT_TRUE(TopLevelWindows(Pid(), kDialogClass, false).empty());
  ASSERT_TRUE(SendProbe(kProbeFocus));
  PressKeys("ctrl+p");
  HWND dialog = WaitPrintDialog(Pid());
  ASSERT_TRUE(dialog);
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
  ASSERT_TRUE(RoundTrip(main, 2));
  EXPECT_TRUE(Log("ListPrint").empty());
  CloseAndExpectExitZero(main);
}

TEST_F(Print, AFaultInListPrintIsReported) {
  WriteConfig("print=fault\n");
  HWND main = StartShown(Plugin::Lister);
  ASSERT_TRUE(main);
  ASSERT_TRUE(SendProbe(kProbeFocus));
  PressKeys("ctrl+p");
  HWND dialog = WaitPrintDialog(Pid());
  ASSERT_TRUE(dialog);
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  auto box = ExpectBox({BoxKind::Error, "Exception in ListPrint", main}, dialog);
  ASSERT_TRUE(box);
  Answer(*box, IDOK);
  EXPECT_EQ(Log("ListPrint").size(), 1u);
  ASSERT_TRUE(WaitUntil([&] { return MessageBoxes().empty(); }));
  Close(main);
  EXPECT_EQ(WaitExit(), 1) << "an error box was shown";
}

TEST_F(Print, CtrlPDoesNothingWithoutListPrint) {
  HWND main = StartShown(Plugin::Full);
  ASSERT_TRUE(main);
  ASSERT_TRUE(SendProbe(kProbeFocus));
  PressKeys("ctrl+p");
  ASSERT_TRUE(WaitUntil([&] {
    for (const LogLine& l : Log("parent_key"))
      if (l.Int("msg") == WM_KEYDOWN && l.Int("wp") == 'P') return true;
    return false;
  })) << "Ctrl+P never reached the main window";
  ASSERT_TRUE(RoundTrip(main, 1));
  EXPECT_TRUE(TopLevelWindows(Pid(), kDialogClass, false).empty()) << "a dialog for a plug-in that cannot print";
  CloseAndExpectExitZero(main);
}

}  // namespace
