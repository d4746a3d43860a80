// Selecting and copying: select all, the Shift keys, the mouse, and a copy
// of hex rows.
#include "plugin_fixture.h"

#include <ostream>
#include <string>
#include <vector>

#include "Hex.h"
#include "case_name.h"

#include "clipboard.h"
#include "window_query.h"

using namespace pelltest::plugin;

namespace {

TEST_F(ViewerPlugin, SelectAllAndCopyPutUnicodeTextWithCrLfOnTheClipboard) {
  HWND w = Load(Write("copy.txt", "one\ttwo\nthree\r\n\xC3\xA9t\xC3\xA9\rfour"));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Copied(w), L"<marker>") << "nothing is selected yet";
  EXPECT_EQ(ThePlugin().command(w, lc_copy, 0), LISTPLUGIN_ERROR);
  EXPECT_EQ(Highlighted(w), 0);
  EXPECT_EQ(ThePlugin().command(w, lc_selectall, 0), LISTPLUGIN_OK);
  EXPECT_GT(Highlighted(w), 0);
  const wchar_t* all = L"one\ttwo\r\nthree\r\n\u00e9t\u00e9\r\nfour";
  EXPECT_EQ(Copied(w), all);
  // The same through the keys the viewer keeps for itself.
  Key(w, VK_HOME, true);
  Key(w, 'A', true);
  pelltest::MarkClipboard();
  Key(w, 'C', true);
  EXPECT_EQ(pelltest::ClipboardText(), all);
  EXPECT_EQ(ThePlugin().command(w, lc_setpercent, 50), LISTPLUGIN_ERROR);
  EXPECT_EQ(ThePlugin().command(w, 99, 0), LISTPLUGIN_ERROR);
  ThePlugin().close(w);
}

// A selection whose text the clipboard cannot take is refused at once, with
// a box that says so and its size, and the clipboard keeps what it had;
// one unit less is copied whole. The limit is 16 Mi UTF-16 units with the
// final NUL, of which a line of ASCII takes one a byte and its line end none.
struct CopyLimitCase {
  friend void PrintTo(const CopyLimitCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::string (*bytes)();
  bool copied;
  const char* box;  // when refused
};

std::string LineAtTheLimit() { return std::string((16u << 20) - 2, 'x'); }
std::string LineOneOver() { return std::string((16u << 20) - 1, 'x'); }
// Rows of 16 bytes show as 76 units and CR LF: one row more than fits.
std::string HexRowOneOver() { return Counting(16 * ((16 << 20) / 78 + 1)); }

const CopyLimitCase kCopyLimits[] = {
    {"TextAtTheLimit", LineAtTheLimit, true, nullptr},
    {"TextOneOver", LineOneOver, false,
     "Too large to copy: 16 MiB selected. The clipboard takes at most 32 MiB of text, two bytes a character."},
    {"HexOneRowOver", HexRowOneOver, false,
     "Too large to copy: 3 MiB selected. The clipboard takes at most 32 MiB of text, two bytes a character."},
};

// The first box of this process, read and answered, until told to stop.
struct BoxSeen {
  volatile LONG stop = 0;
  bool box = false;
  pelltest::MessageBoxInfo info;
};

DWORD WINAPI AnswerTheBox(void* p) {
  BoxSeen& s = *static_cast<BoxSeen*>(p);
  for (DWORD until = GetTickCount() + 20000; !s.stop && int(GetTickCount() - until) < 0; Sleep(20)) {
    std::vector<HWND> boxes = pelltest::MessageBoxesOf(GetCurrentProcessId());
    if (boxes.empty()) continue;
    // A box just made may show its caption and text a moment later.
    s.info = pelltest::ReadMessageBox(boxes[0]);
    if (s.info.text.empty() || s.info.caption.empty()) continue;
    s.box = true;
    pelltest::AnswerMessageBox(boxes[0], IDOK);
    return 0;
  }
  return 0;
}

class ViewerPluginCopyLimit : public ViewerPlugin, public ::testing::WithParamInterface<CopyLimitCase> {};

TEST_P(ViewerPluginCopyLimit, RefusesWithABoxWhatTheClipboardCannotTake) {
  const CopyLimitCase& c = GetParam();
  const std::string bytes = c.bytes();
  HWND w = Load(Write("large.bin", bytes));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(ThePlugin().command(w, lc_selectall, 0), LISTPLUGIN_OK);
  pelltest::MarkClipboard();
  // The box holds the copy in its own loop: it is read and answered from
  // beside it.
  BoxSeen seen;
  HANDLE reader = CreateThread(nullptr, 0, AnswerTheBox, &seen, 0, nullptr);
  ASSERT_NE(reader, nullptr);
  int answer = ThePlugin().command(w, lc_copy, 0);
  InterlockedExchange(&seen.stop, 1);
  EXPECT_EQ(WaitForSingleObject(reader, 30000), WAIT_OBJECT_0);
  CloseHandle(reader);
  if (c.copied) {
    EXPECT_EQ(answer, LISTPLUGIN_OK);
    EXPECT_FALSE(seen.box);
    std::wstring text = pelltest::ClipboardText();
    EXPECT_EQ(text.size(), bytes.size());
    EXPECT_EQ(text.find_first_not_of(L'x'), std::wstring::npos);
  } else {
    EXPECT_EQ(answer, LISTPLUGIN_ERROR);
    ASSERT_TRUE(seen.box) << "no box said why nothing was copied";
    EXPECT_EQ(seen.info.text, c.box);
    EXPECT_EQ(seen.info.caption, "Pell2");
    EXPECT_EQ(pelltest::ClipboardText(), L"<marker>") << "the clipboard changed";
  }
  ThePlugin().close(w);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerPluginCopyLimit, ::testing::ValuesIn(kCopyLimits), pelltest::CaseName());

// Shift with the caret keys, from no selection, on the same window in order.
struct SelectStep {
  const char* what;
  WPARAM key;
  bool ctrl;
  const wchar_t* selected;
};

const SelectStep kSelectSteps[] = {
    {"Shift+Right", VK_RIGHT, false, L"h"},
    {"Shift+Right again", VK_RIGHT, false, L"he"},
    {"Shift+Down", VK_DOWN, false, L"hello world\r\nse"},
    {"Shift+End", VK_END, false, L"hello world\r\nsecond line"},
    {"Shift+Right over the line end", VK_RIGHT, false, L"hello world\r\nsecond line\r\n"},
    {"Shift+Left", VK_LEFT, false, L"hello world\r\nsecond line"},
    {"Shift+Home", VK_HOME, false, L"hello world\r\n"},
    {"Shift+Up", VK_UP, false, nullptr},
    {"Ctrl+Shift+End", VK_END, true, L"hello world\r\nsecond line\r\nthird"},
    {"Shift+Page Up", VK_PRIOR, false, L"hello"},
};

TEST_F(ViewerPlugin, ShiftKeysMoveTheSelectionsEnd) {
  HWND w = Load(Write("keys.txt", "hello world\nsecond line\nthird"));
  ASSERT_NE(w, nullptr);
  for (const SelectStep& step : kSelectSteps) {
    SCOPED_TRACE(step.what);
    KeyWith(w, step.key, true, step.ctrl);
    EXPECT_EQ(Copied(w), step.selected ? step.selected : L"<marker>");
  }
  // Without Shift the keys scroll and keep the selection.
  KeyWith(w, VK_END, true, true);
  KeyWith(w, VK_DOWN, false, false);
  EXPECT_EQ(Copied(w), L"hello world\r\nsecond line\r\nthird");
  ThePlugin().close(w);
}

// Up and Down keep the column they started in through a shorter line.
TEST_F(ViewerPlugin, ShiftUpAndDownKeepTheirColumnThroughAShorterLine) {
  HWND w = Load(Write("column.txt", "0123456789\nab\n0123456789\n"));
  ASSERT_NE(w, nullptr);
  SIZE cell = CellOf(w);
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8 * cell.cx + 1, cell.cy / 2));
  SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(8 * cell.cx + 1, cell.cy / 2));
  KeyWith(w, VK_DOWN, true, false);
  EXPECT_EQ(Copied(w), L"89\r\nab");
  KeyWith(w, VK_DOWN, true, false);
  EXPECT_EQ(Copied(w), L"89\r\nab\r\n01234567");
  // Another key starts from where it leaves the caret.
  KeyWith(w, VK_LEFT, true, false);
  KeyWith(w, VK_UP, true, false);
  KeyWith(w, VK_DOWN, true, false);
  EXPECT_EQ(Copied(w), L"89\r\nab\r\n0123456");
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, MouseSelectsByDragShiftClickAndDoubleClick) {
  HWND w = Load(Write("mouse.txt", "hello world\nsecond line\n" + Lines(200)));
  ASSERT_NE(w, nullptr);
  SIZE cell = CellOf(w);
  auto at = [&](int col, int row) { return MAKELPARAM(col * cell.cx + 1, row * cell.cy + cell.cy / 2); };
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, at(1, 0));
  SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, at(4, 0));
  SendMessageA(w, WM_LBUTTONUP, 0, at(4, 0));
  EXPECT_EQ(Copied(w), L"ell");
  const int shown = Highlighted(w);
  EXPECT_GT(shown, 0);
  SendMessageA(w, WM_MOUSEMOVE, 0, at(9, 1));
  EXPECT_EQ(Copied(w), L"ell") << "a move without the button";
  // The selection stays on its text while the view scrolls.
  SendMessageA(w, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(Highlighted(w), 0);
  SendMessageA(w, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(Highlighted(w), shown);
  EXPECT_EQ(Copied(w), L"ell");
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at(6, 1));
  SendMessageA(w, WM_LBUTTONUP, 0, at(6, 1));
  EXPECT_EQ(Copied(w), L"ello world\r\nsecond");
  SendMessageA(w, WM_LBUTTONDBLCLK, MK_LBUTTON, at(8, 0));
  SendMessageA(w, WM_LBUTTONUP, 0, at(8, 0));
  EXPECT_EQ(Copied(w), L"world");
  ThePlugin().close(w);
}

// The mouse selects bytes in hex as it selects text: a drag over the digits
// or the characters, Shift+click, a double-click on one byte; the rows of
// the window, 16 or 8 bytes, are where it points. The bytes selected show in
// the text view (H), the rows as shown on the clipboard.
class ViewerPluginHexMouse : public ViewerPlugin, public ::testing::WithParamInterface<int> {};

TEST_P(ViewerPluginHexMouse, SelectsBytesOverTheDigitsAndTheCharacters) {
  using pell::viewer::HexCharColumn;
  using pell::viewer::HexDigitsColumn;
  const uint32_t per = uint32_t(GetParam());
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += "0123456789abcdef";
  HWND w = Load(Write("mouse.txt", bytes));
  ASSERT_NE(w, nullptr);
  Key(w, 'H');
  MoveWindow(w, 0, 0, 700, 300, TRUE);
  const int frame = 700 - int(pelltest::ClientRect(w).right);
  const SIZE cell = CellOf(w);
  MoveWindow(w, 0, 0, int(pell::viewer::HexRowWidth(per)) * cell.cx + frame, 300, TRUE);
  ASSERT_EQ(Bar(w, SB_VERT).nMax + 1, int(64 / per)) << "not " << per << " bytes a row";
  // Cell `col` of row `row`, in its left or right half.
  auto at = [&](uint32_t col, int row, bool right = false) {
    return MAKELPARAM(int(col) * cell.cx + (right ? cell.cx - 2 : 1), row * cell.cy + cell.cy / 2);
  };
  auto drag = [&](LPARAM from, LPARAM to, WPARAM keys = 0) {
    SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON | keys, from);
    SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON | keys, to);
    SendMessageA(w, WM_LBUTTONUP, keys, to);
  };
  auto asText = [&] {
    Key(w, 'H');
    std::wstring text = Copied(w);
    Key(w, 'H');
    return text;
  };
  // From byte 2's first digit to byte 5's second: bytes 2 to 5.
  drag(at(HexDigitsColumn(2), 0), at(HexDigitsColumn(5) + 1, 0));
  EXPECT_EQ(asText(), L"2345");
  // The rows as shown go to the clipboard.
  std::wstring row0 = per == 16 ? L"00000000  30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66  0123456789abcdef"
                                : L"00000000  30 31 32 33 34 35 36 37  01234567";
  EXPECT_EQ(Copied(w), row0);
  // Over the characters, by the nearer edge: from byte 3 to byte 6 whole.
  drag(at(HexCharColumn(3, per), 0), at(HexCharColumn(6, per), 0, true));
  EXPECT_EQ(asText(), L"3456");
  // Shift+click on the next row's byte 1, right half of its second digit.
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at(HexDigitsColumn(1) + 1, 1, true));
  SendMessageA(w, WM_LBUTTONUP, MK_SHIFT, at(HexDigitsColumn(1) + 1, 1, true));
  EXPECT_EQ(asText(), per == 16 ? L"3456789abcdef01" : L"3456789");
  // A double-click takes the byte under the pointer, digits or character.
  SendMessageA(w, WM_LBUTTONDBLCLK, MK_LBUTTON, at(HexCharColumn(4, per), 1));
  SendMessageA(w, WM_LBUTTONUP, 0, at(HexCharColumn(4, per), 1));
  EXPECT_EQ(asText(), per == 16 ? L"4" : L"c");
  SendMessageA(w, WM_LBUTTONDBLCLK, MK_LBUTTON, at(HexDigitsColumn(7) + 1, 0));
  SendMessageA(w, WM_LBUTTONUP, 0, at(HexDigitsColumn(7) + 1, 0));
  EXPECT_EQ(asText(), L"7");
  // A click alone selects nothing.
  drag(at(HexDigitsColumn(3), 0), at(HexDigitsColumn(3), 0));
  EXPECT_EQ(Copied(w), L"<marker>");
  ThePlugin().close(w);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerPluginHexMouse, ::testing::Values(16, 8));

// A drag held past the window's edge goes on scrolling with no further
// move, by as many rows a tick as the pointer is past the edge, and the
// selection follows; the release stops it.
TEST_F(ViewerPlugin, DragHeldPastTheEdgeScrollsOnFasterTheFartherAway) {
  HWND w = Load(Write("drag.txt", Lines(2000)));
  ASSERT_NE(w, nullptr);
  SIZE cell = CellOf(w);
  // The rows end above the status line.
  const int bottom = pelltest::ClientRect(w).bottom - StatusHeight(w);
  // The drag captures the mouse, and Wine sends the view a move to wherever
  // the pointer is whenever it likes: the pointer rests where the drag is
  // held first, its moves there handled, so that none of them ends the hold.
  POINT held{1, bottom + 1};
  ClientToScreen(w, &held);
  SetCursorPos(held.x, held.y);
  ASSERT_TRUE(PumpUntil([&] {
    POINT at{};
    return GetCursorPos(&at) && at.x == held.x && at.y == held.y && !HIWORD(GetQueueStatus(QS_MOUSE));
  })) << "the pointer never rested at the edge";
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, cell.cy / 2));
  SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1, bottom + 1));
  EXPECT_EQ(Bar(w, SB_VERT).nPos, 1) << "one row for the move itself";
  EXPECT_TRUE(PumpUntil([&] { return Bar(w, SB_VERT).nPos >= 4; })) << "no scrolling while held";

  struct {
    int rowsBelow;  // how far past the bottom edge the pointer is held
    int step;       // rows a tick scrolls
  } holds[] = {{0, 1}, {4, 5}, {20, 21}};
  for (const auto& hold : holds) {
    SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(1, bottom + 1 + hold.rowsBelow * cell.cy));
    int before = Bar(w, SB_VERT).nPos;
    SendMessageA(w, WM_TIMER, 2, 0);
    EXPECT_EQ(Bar(w, SB_VERT).nPos - before, hold.step) << hold.rowsBelow << " rows below";
  }
  // The selection reaches the row under the pointer: from the first line on.
  std::wstring selected = Copied(w);
  EXPECT_EQ(selected.rfind(L"line 0\r\n", 0), 0u) << "the drag's anchor stays";
  EXPECT_GT(selected.size(), size_t(Bar(w, SB_VERT).nPos) * 8) << "the selection follows the rows";

  SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(1, bottom + 1));
  int stopped = Bar(w, SB_VERT).nPos;
  SendMessageA(w, WM_TIMER, 2, 0);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, stopped) << "a tick after the release";
  ThePlugin().close(w);
}

// In the hex view a copy is the rows as shown, offsets and all.
TEST_F(ViewerPlugin, CopyInTheHexViewTakesTheRowsAsShown) {
  const std::string bytes(
      "\0\x01"
      "ABCDEFGHIJKLMNOPQ",
      19);
  HWND w = Load(Write("copy.bin", bytes));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(InHex(w, bytes.size()));
  ASSERT_EQ(ThePlugin().command(w, lc_selectall, 0), LISTPLUGIN_OK);
  std::wstring copied = Copied(w);
  EXPECT_EQ(copied.substr(0, 78), L"00000000  00 01 41 42 43 44 45 46  47 48 49 4A 4B 4C 4D 4E  ..ABCDEFGHIJKLMN\r\n");
  EXPECT_EQ(copied.substr(78, 15), L"00000010  4F 50") << pelltest::Utf8(copied);
  EXPECT_EQ(copied.back(), L'Q');
  ThePlugin().close(w);
}

}  // namespace
