// The real host with the built Pell2.wlx beside it, driven from outside.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "pell_driver.h"

using namespace pelltest;

namespace {

class ViewerInHost : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    InstallPlugin(Plugin::Viewer);
  }

  // The host creates the view some time after its main window, so this polls. The condition stores
  // what it finds, and the result is null when the view never turns up.
  static HWND View(HWND main) {
    HWND view = nullptr;
    WaitUntil([&] { return (view = FindWindowExA(main, nullptr, "PellTextView", nullptr)) != nullptr; });
    return view;
  }
};

TEST_F(ViewerInHost, ShowsTheFileFillingTheWindowAndClosesOnEscape) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "line " + std::to_string(i) + "\tof the file\r\n";
  WriteFile("shown.txt", text);
  Start("\"PellLoader.exe\" shown.txt");
  HWND main = WaitMainWindow();
  ASSERT_TRUE(main);
  HWND view = View(main);
  ASSERT_TRUE(view);
  EXPECT_TRUE(MessageBoxes().empty());

  // Focus belongs to a thread of another process here, which GetFocus does not report.
  // GetGUIThreadInfo does, and it fails unless cbSize is set.
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  EXPECT_TRUE(WaitUntil([&] {
    return GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &gui) && gui.hwndFocus == view;
  })) << "the viewer does not have the keyboard focus";

  SetWindowPos(main, nullptr, 30, 40, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE);
  // The host resizes its child in its own time, hence the polling. An empty client area is
  // refused, since an equally empty view would match it.
  EXPECT_TRUE(WaitUntil([&] {
    RECT c = ClientRect(main), v = RectInParent(view);
    return c.right > 0 && v.left == 0 && v.top == 0 && v.right == c.right && v.bottom == c.bottom;
  }));

  PostMessageA(view, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  EXPECT_EQ(WaitExit(), 0);
}

TEST_F(ViewerInHost, UnreadableFileIsReportedAsNotLoaded) {
  WriteFile("locked.txt", "no one may read this");
  std::string locked = Dir() + "locked.txt";
  // A share mode of 0 makes other opens of the file fail until the handle closes, which happens
  // once the message box is up.
  HANDLE lock = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  Start("\"PellLoader.exe\" locked.txt");
  auto box = WaitMessageBox();
  CloseHandle(lock);
  ASSERT_TRUE(box) << "no message box";
  EXPECT_EQ(box->text, "Could not load file:\rlocked.txt");
  Answer(*box, IDOK);
  EXPECT_NE(WaitExit(), -1);
}

}  // namespace
