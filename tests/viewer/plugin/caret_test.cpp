// The caret: placed by a click, moved by the arrows, extended with Shift,
// shown by the system caret while the view has the focus; the I-beam.
#include "plugin_fixture.h"

#include <string>

#include "window_query.h"

using namespace pelltest::plugin;

namespace {

HWND CaretWindow() {
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  GetGUIThreadInfo(GetCurrentThreadId(), &gui);
  return gui.hwndCaret;
}

POINT CaretAt() {
  POINT p{-1, -1};
  GetCaretPos(&p);
  return p;
}

TEST_F(ViewerPlugin, AClickPlacesTheCaretThatTheArrowsMoveAndShiftExtends) {
  HWND w = Load(Write("caret.txt", Lines(200)));
  ASSERT_NE(w, nullptr);
  SIZE cell = CellOf(w);
  Key(w, VK_DOWN);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, 1) << "before a click the arrows scroll";
  Key(w, VK_UP);
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3 * cell.cx + 1, 2 * cell.cy + 1));
  SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(3 * cell.cx + 1, 2 * cell.cy + 1));
  UpdateWindow(w);
  EXPECT_EQ(CaretWindow(), w);
  EXPECT_EQ(CaretAt().x, 3 * cell.cx);
  EXPECT_EQ(CaretAt().y, 2 * cell.cy);
  Key(w, VK_DOWN);
  Key(w, VK_RIGHT);
  UpdateWindow(w);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, 0) << "the caret moved, not the view";
  EXPECT_EQ(CaretAt().x, 4 * cell.cx);
  EXPECT_EQ(CaretAt().y, 3 * cell.cy);
  KeyWith(w, VK_RIGHT, true, false);
  KeyWith(w, VK_RIGHT, true, false);
  EXPECT_EQ(Copied(w), L" 3") << "Shift extends from the caret";
  Key(w, VK_HOME);
  KeyWith(w, VK_END, true, false);
  EXPECT_EQ(Copied(w), L"line 3") << "a key without Shift drops the selection";
  Key(w, VK_END, true);
  UpdateWindow(w);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, LastPageStart(Bar(w, SB_VERT))) << "the caret kept in view";
  KeyWith(w, VK_UP, true, false);
  EXPECT_EQ(Copied(w), L"\r\nline 199\r\n") << "from the end, after the last line end";
  Key(w, VK_HOME, true);
  UpdateWindow(w);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, 0);
  EXPECT_EQ(CaretAt().x, 0);
  EXPECT_EQ(CaretAt().y, 0);
  // Gone with the focus, back with it.
  SetFocus(parent_);
  EXPECT_EQ(CaretWindow(), nullptr);
  SetFocus(w);
  EXPECT_EQ(CaretWindow(), w);
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, ThePointerIsAnIBeamOverTheRowsOnly) {
  HWND w = Load(Write("beam.txt", Lines(200)));
  ASSERT_NE(w, nullptr);
  RECT rc = pelltest::ClientRect(w);
  const struct {
    int y;
    LPCSTR cursor;
  } cases[] = {{2, IDC_IBEAM}, {rc.bottom - StatusHeight(w) / 2, IDC_ARROW}};
  for (const auto& c : cases) {
    POINT at{rc.right / 2, c.y};
    ClientToScreen(w, &at);
    // Wine moves the pointer through the X server, and its own moves there
    // set the shape too: the view is asked until the shape settles.
    SetCursorPos(at.x, at.y);
    HCURSOR want = LoadCursorA(nullptr, c.cursor);
    EXPECT_TRUE(PumpUntil(
        [&] {
          SendMessageA(w, WM_SETCURSOR, WPARAM(w), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
          return GetCursor() == want;
        },
        5000))
        << c.y;
  }
  ThePlugin().close(w);
}

}  // namespace
