// What a user meets around the file: the usage on request, a start without
// a file, Ctrl+O and its Open dialog, and a display of another DPI.
#include <windows.h>
#include <dlgs.h>

#include <gtest/gtest.h>

#include <string>

#include "pell_driver.h"

using namespace pelltest;

namespace {

const std::string kUsage =
    "Usage: PellLoader.exe [file]\r\r"
    "Shows the file with the plug-in Pell2.wlx beside the program. Without a file, "
    "drop one onto the window or press Ctrl+O to choose one. Escape closes the window.";

struct HelpCase {
  const char* name;
  const char* argument;
};

class Usage : public HostFixture, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(Usage, IsShownInsteadOfOfferingToCreateTheFileAndEndsWithZero) {
  HWND main = StartToMainWindow(Plugin::Full, std::string("\"PellLoader.exe\" ") + GetParam().argument);
  ASSERT_TRUE(main);
  auto box = ExpectBox({BoxKind::Information, kUsage, main});
  ASSERT_TRUE(box);
  Answer(*box, IDOK);
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_FALSE(FileExists("probe.log")) << "the plug-in was loaded";
  EXPECT_FALSE(FileExists(GetParam().argument)) << "a file was made";
}

INSTANTIATE_TEST_SUITE_P(Requests, Usage,
                         ::testing::Values(HelpCase{"Slash", "/?"}, HelpCase{"Dash", "-h"}, HelpCase{"Long", "--help"},
                                           HelpCase{"LongQuoted", "\"--HELP\""}),
                         CaseName());

TEST_F(Usage, AFileOfThatNameIsShown) {
  WriteFile("-h", "a file named -h\r\n");
  HWND main = StartShown(Plugin::Full, "\"PellLoader.exe\" -h");
  ASSERT_TRUE(main);
  auto load = Log("ListLoad");
  ASSERT_EQ(load.size(), 1u);
  EXPECT_EQ(load[0].Get("file"), "-h");
  EXPECT_TRUE(MessageBoxes().empty());
  CloseAndExpectExitZero(main);
}

// The Open dialog of the process, once it shows; null after the wait.
HWND WaitOpenDialog(DWORD pid) {
  HWND found = nullptr;
  WaitUntil([&] {
    for (HWND w : TopLevelWindows(pid, kDialogClass, true))
      if (WindowText(w) == "Open") found = w;
    return found != nullptr;
  });
  return found;
}

class OpenKey : public HostFixture {
 protected:
  // Ctrl+O typed into the main window; the dialog it opens, owned by it.
  HWND PressCtrlO(HWND main) {
    EXPECT_TRUE(SendProbe(kProbeFocus));
    PressKeys("ctrl+o");
    HWND dialog = WaitOpenDialog(Pid());
    EXPECT_TRUE(dialog) << "Ctrl+O opened no dialog";
    if (dialog) {
      EXPECT_EQ(GetWindow(dialog, GW_OWNER), main);
    }
    return dialog;
  }

  // Types the path as the file name and presses Open.
  void Choose(HWND dialog, const std::string& path) {
    ASSERT_TRUE(SetDlgItemTextA(dialog, cmb13, path.c_str()) || SetDlgItemTextA(dialog, edt1, path.c_str()));
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); })) << "the dialog stayed open";
  }
};

TEST_F(OpenKey, TheChosenFileOpensInTheSameWindowAsADroppedOne) {
  WriteFile("chosen.txt", "chosen\r\n");
  HWND main = StartShown();
  ASSERT_TRUE(main);
  HWND dialog = PressCtrlO(main);
  ASSERT_TRUE(dialog);
  Choose(dialog, Dir() + "chosen.txt");
  ASSERT_TRUE(WaitLog("ListOpnFile"));
  auto opened = Log("ListOpnFile");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].Get("file"), Dir() + "chosen.txt");
  EXPECT_EQ(opened[0].Get("window"), HandleText(plugin_));
  EXPECT_TRUE(MessageBoxes().empty());
  CloseAndExpectExitZero(main);
}

TEST_F(OpenKey, CancelOpensNothing) {
  HWND main = StartShown();
  ASSERT_TRUE(main);
  HWND dialog = PressCtrlO(main);
  ASSERT_TRUE(dialog);
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
  // A drop after it is the next call the plug-in sees.
  WriteFile("after.txt", "after");
  ASSERT_TRUE(DropFile(Dir() + "after.txt"));
  ASSERT_TRUE(WaitLog("ListOpnFile"));
  auto opened = Log("ListOpnFile");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].Get("file"), Dir() + "after.txt");
  CloseAndExpectExitZero(main);
}

TEST_F(OpenKey, AChosenFileOverTheDropLimitIsRefusedWithANotice) {
  MakeSizedFile("big.bin", 1000001);
  HWND main = StartShown();
  ASSERT_TRUE(main);
  HWND dialog = PressCtrlO(main);
  ASSERT_TRUE(dialog);
  Choose(dialog, Dir() + "big.bin");
  auto box = ExpectBox({BoxKind::Information, "File too big to open by dropping:\r" + Dir() + "big.bin", main});
  ASSERT_TRUE(box);
  Answer(*box, IDOK);
  EXPECT_TRUE(Log("ListOpnFile").empty());
  // A notice, not an error: the run still ends with 0.
  CloseAndExpectExitZero(main);
}

class Display : public HostFixture {};

// The awareness Wine reports for the window does not follow the manifest:
// the test "resources" checks the manifest, this one the answer to a change.
TEST_F(Display, ANewDpiGivesTheWindowTheSystemsRectangle) {
  HWND main = StartShown();
  ASSERT_TRUE(main);
  // The message carries a pointer, which no other process may pass: the
  // rectangle is put into the host's memory first.
  RECT suggested{150, 120, 150 + 900, 120 + 600};
  HANDLE host = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, Pid());
  ASSERT_NE(host, nullptr);
  void* remote = VirtualAllocEx(host, nullptr, sizeof suggested, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ASSERT_NE(remote, nullptr);
  ASSERT_TRUE(WriteProcessMemory(host, remote, &suggested, sizeof suggested, nullptr));
  DWORD_PTR ignored;
  ASSERT_TRUE(SendMessageTimeoutA(main, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(remote),
                                  SMTO_ABORTIFHUNG, kTimeoutMs, &ignored));
  CloseHandle(host);
  RECT now{};
  GetWindowRect(main, &now);
  EXPECT_TRUE(EqualRect(&now, &suggested))
      << now.left << "," << now.top << " " << now.right - now.left << "x" << now.bottom - now.top;
  // The plug-in's window follows, as after any resize.
  RECT client{}, plugin{};
  GetClientRect(main, &client);
  GetClientRect(plugin_, &plugin);
  EXPECT_EQ(plugin.right, client.right);
  EXPECT_EQ(plugin.bottom, client.bottom);
  CloseAndExpectExitZero(main);
}

}  // namespace
