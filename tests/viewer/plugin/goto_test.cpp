// Go to: Ctrl+G asks for a line (in hex an offset) and shows it a few rows
// below the top, the caret on it; what it cannot read leaves the box open.
#include "plugin_fixture.h"

#include <string>
#include <vector>

#include "Commands.h"

using namespace pelltest::plugin;
using namespace pell::viewer;

namespace {

// What is typed into the box, one text a tick while the box is open, each
// followed by OK; then Cancel, should the box still be open.
std::vector<std::wstring> g_typing;
size_t g_typed;

VOID CALLBACK TypeIntoBox(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = FindWindowW(L"#32770", L"Go to");
  if (!box) return;
  if (g_typed == g_typing.size()) {
    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    return;
  }
  SetWindowTextW(FindWindowExW(box, nullptr, L"Edit", nullptr), g_typing[g_typed++].c_str());
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

void GoToTyping(HWND w, std::vector<std::wstring> typing, bool fromMenu = false) {
  g_typing = std::move(typing);
  g_typed = 0;
  UINT_PTR timer = SetTimer(nullptr, 0, 50, TypeIntoBox);
  if (fromMenu)
    SendMessageA(w, WM_COMMAND, kCmdGoTo, 0);
  else
    Key(w, 'G', true);
  KillTimer(nullptr, timer);
}

TEST_F(ViewerPlugin, GoToShowsTheLineBelowThreeRowsWithTheCaretOnIt) {
  HWND w = Load(Write("go.txt", Lines(500)));
  ASSERT_NE(w, nullptr);
  // Neither a letter nor line 0 is a line: the box stays for the next try.
  GoToTyping(w, {L"abc", L"0", L"250"});
  EXPECT_EQ(g_typed, 3u);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, 249 - 3);
  EXPECT_EQ(GetFocus(), w);
  KeyWith(w, VK_END, true, false);
  EXPECT_EQ(Copied(w), L"line 249");
  // Past the last line: the last.
  GoToTyping(w, {L"9,999"}, true);
  Key(w, VK_HOME);
  KeyWith(w, VK_END, true, false);
  EXPECT_EQ(Copied(w), L"line 499") << "the caret on the last line";
  // Cancelled: nothing moves.
  int top = Bar(w, SB_VERT).nPos;
  GoToTyping(w, {});
  EXPECT_EQ(Bar(w, SB_VERT).nPos, top);
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, GoToInHexTakesAnOffsetInDecimalOrHex) {
  std::string bytes = Counting(64 * 1024);
  HWND w = Load(Write("go.bin", bytes));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(InHex(w, bytes.size()));
  ASSERT_EQ(Bar(w, SB_HORZ).nMax + 1, 76) << "rows of 16 bytes";
  GoToTyping(w, {L"0x1230"});
  EXPECT_EQ(Bar(w, SB_VERT).nPos, 0x123 - 3);
  EXPECT_EQ(Copied(w).substr(0, 12), L"00001230  30") << "the byte selected";
  GoToTyping(w, {L"160"});
  EXPECT_EQ(Bar(w, SB_VERT).nPos, 10 - 3);
  ThePlugin().close(w);
}

}  // namespace
