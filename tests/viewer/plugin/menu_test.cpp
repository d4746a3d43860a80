// The context menu: where it opens, its rows and checks, what opens it, and
// the commands it sends.
#include "plugin_fixture.h"

#include <string>
#include <vector>

#include "Commands.h"

using namespace pelltest::plugin;
using namespace pell::viewer;

namespace {

// What the context menu showed while it was open, read from inside its own
// message loop, which then closes it.
struct MenuSeen {
  // Set by the first tick that finds a visible menu. It stops later ticks from reading the rows
  // twice and ends the wait in OpenMenu.
  bool open = false;
  RECT rect{};
  std::vector<std::wstring> rows;  // "text|checked|radio", submenus after ">"
  // Timer calls so far. At 20 ms each, passing 100 means that about two seconds went by without a
  // menu.
  int ticks = 0;
} g_menu;

// Walks the menu depth first, so the rows of a submenu follow directly after the row that opens
// it. Each level adds its own text and ">" to the prefix: a row two levels down starts with
// "&Encoding>Code &page>".
void ReadMenu(HMENU menu, const std::wstring& prefix) {
  int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    // Buffer and structure are built anew for each item, because GetMenuItemInfoW writes the
    // length it found back into cch. The limit of 127 leaves room for the terminator.
    wchar_t text[128] = {};
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU;
    mi.dwTypeData = text;
    mi.cch = 127;
    if (!GetMenuItemInfoW(menu, UINT(i), TRUE, &mi)) continue;
    if (mi.fType & MFT_SEPARATOR) {
      g_menu.rows.push_back(prefix + L"-");
      continue;
    }
    std::wstring row = prefix + text + ((mi.fState & MFS_CHECKED) ? L"|checked" : L"") +
                       ((mi.fType & MFT_RADIOCHECK) ? L"|radio" : L"");
    g_menu.rows.push_back(row);
    if (mi.hSubMenu) ReadMenu(mi.hSubMenu, prefix + text + L">");
  }
}

// Runs as a timer callback because the menu has a modal loop of its own: the call that opened the
// menu does not return until the menu closes, while that loop still dispatches timers. Ending the
// menu here is what lets OpenMenu go on.
void CALLBACK WatchMenu(HWND, UINT, UINT_PTR, DWORD) {
  ++g_menu.ticks;
  // "#32768" is the system's window class for menus. The popup belongs to no variable here, so it
  // is searched for by class, and MN_GETHMENU then gives the menu it shows.
  HWND popup = FindWindowW(L"#32768", nullptr);
  if (popup && IsWindowVisible(popup) && !g_menu.open) {
    g_menu.open = true;
    GetWindowRect(popup, &g_menu.rect);
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    if (menu) ReadMenu(menu, L"");
  }
  // Also when it never showed, so that a menu that shows late cannot stay.
  if (g_menu.open || g_menu.ticks > 100) EndMenu();
}

// Sends `msg` to the view and reads the menu it opens.
MenuSeen OpenMenu(HWND w, UINT msg, WPARAM wp, LPARAM lp, BYTE shift = 0) {
  // Cleared before the timer starts: an `open` left from the last menu would make the first tick
  // skip the reading and close the new menu at once.
  g_menu = MenuSeen{};
  BYTE keys[256] = {};
  // The high bit, 0x80, means that the key is down. The state has to stand until the menu has
  // opened, so it is put back only at the end.
  keys[VK_SHIFT] = shift;
  SetKeyboardState(keys);
  // Without a window the id passed in is ignored, so the returned one has to be kept for
  // KillTimer.
  UINT_PTR timer = SetTimer(nullptr, 0, 20, WatchMenu);
  SendMessageW(w, msg, wp, lp);
  // A menu the message only posted opens here.
  DWORD until = GetTickCount() + 3000;
  MSG m;
  // Skipped when the menu already opened and closed inside SendMessageW. Otherwise it runs for up
  // to three seconds, and the wait of at most 20 ms keeps it from spinning.
  while (!g_menu.open && GetTickCount() < until) {
    if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
      DispatchMessageW(&m);
    else
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  KillTimer(nullptr, timer);
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  return g_menu;
}

// The rows in menu order for a text file as it first opens. Tests change single entries by index
// (7, 8, 11 and 14), so a row added or moved here shifts those too.
const std::vector<std::wstring> kTextMenu = {
    L"&Copy\tCtrl+C",
    L"Select &all\tCtrl+A",
    L"&Go to...\tCtrl+G",
    L"-",
    L"&Wrap lines\tW",
    L"Line &numbers\tN",
    L"Status &line|checked",
    L"&Text\tH|checked|radio",
    L"&Hex\tH|radio",
    L"-",
    L"&Encoding",
    L"&Encoding>Auto-&detect\tD|checked|radio",
    L"&Encoding>&ANSI\tA|radio",
    L"&Encoding>OEM (DO&S)\tS|radio",
    L"&Encoding>&UTF-8\tU|radio",
    L"&Encoding>UTF-16 &LE\tL|radio",
    L"&Encoding>UTF-16 &BE\tB|radio",
    L"&Encoding>Code &page",
    L"-",
    L"Zoom &in\tCtrl+Plus",
    L"Zoom &out\tCtrl+Minus",
    L"&Normal size\tCtrl+0",
};

// The ">" at the end matters: it matches the rows inside the submenu but not "&Encoding>Code
// &page" itself, which stays among the fixed rows.
const wchar_t kCodePages[] = L"&Encoding>Code &page>";

// The rows but those of the code pages, which depend on the system.
std::vector<std::wstring> FixedRows(const std::vector<std::wstring>& rows) {
  std::vector<std::wstring> out;
  for (const std::wstring& r : rows)
    if (r.rfind(kCodePages, 0) != 0) out.push_back(r);
  return out;
}

TEST_F(ViewerPlugin, ContextMenuOpensAtTheMouseOrTheTopLeftWithItsRowsChecked) {
  HWND w = Load(Write("menu.txt", Lines(20)));
  ASSERT_NE(w, nullptr);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);

  // A position of -1 is how WM_CONTEXTMENU says that it came from the keyboard and has no mouse
  // point.
  MenuSeen keyboard = OpenMenu(w, WM_CONTEXTMENU, WPARAM(w), -1);
  ASSERT_TRUE(keyboard.open);
  EXPECT_EQ(keyboard.rect.left, origin.x);
  EXPECT_EQ(keyboard.rect.top, origin.y);
  EXPECT_EQ(FixedRows(keyboard.rows), kTextMenu);

  // WM_CONTEXTMENU carries screen coordinates, hence the offsets from the client origin converted
  // above.
  MenuSeen mouse = OpenMenu(w, WM_CONTEXTMENU, WPARAM(w), MAKELPARAM(origin.x + 50, origin.y + 30));
  ASSERT_TRUE(mouse.open);
  EXPECT_EQ(mouse.rect.left, origin.x + 50);
  EXPECT_EQ(mouse.rect.top, origin.y + 30);

  // The choices show in the next menu; closing one changes nothing.
  Key(w, 'H');
  Key(w, 'U');
  MenuSeen chosen = OpenMenu(w, WM_CONTEXTMENU, WPARAM(w), -1);
  ASSERT_TRUE(chosen.open);
  std::vector<std::wstring> expect = kTextMenu;
  // H moves the check from Text to Hex, and U moves it from Auto-detect to UTF-8. The radio marks
  // stay on all four.
  expect[7] = L"&Text\tH|radio";
  expect[8] = L"&Hex\tH|checked|radio";
  expect[11] = L"&Encoding>Auto-&detect\tD|radio";
  expect[14] = L"&Encoding>&UTF-8\tU|checked|radio";
  EXPECT_EQ(FixedRows(chosen.rows), expect);
  EXPECT_TRUE(InHex(w, Lines(20).size()));
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, RightClickMenuKeyAndShiftF10OpenTheMenu) {
  HWND w = Load(Write("menu.txt", Lines(20)));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(OpenMenu(w, WM_RBUTTONUP, 0, MAKELPARAM(40, 20)).open) << "right button";
  // The lParam of a key released: repeat count 1, with the previous-state and transition bits set.
  EXPECT_TRUE(OpenMenu(w, WM_KEYUP, VK_APPS, 0xC0000001).open) << "menu key";
  EXPECT_TRUE(OpenMenu(w, WM_SYSKEYDOWN, VK_F10, 1, 0x80).open) << "Shift+F10";
  EXPECT_EQ(g_parentKeys.count, 0);
  ThePlugin().close(w);
}

// The named code pages the system accepts, the one chosen checked.
TEST_F(ViewerPlugin, CodePageMenuListsThePagesTheSystemAcceptsAndChecksTheChosen) {
  HWND w = Load(Write("pages.txt", "\xCF\xF0\xE8\xE2\xE5\xF2"));
  ASSERT_NE(w, nullptr);
  // The command id is the base plus the code page number itself.
  SendMessageW(w, WM_COMMAND, kCmdCodePage + 1251, 0);
  MenuSeen seen = OpenMenu(w, WM_CONTEXTMENU, WPARAM(w), -1);
  ASSERT_TRUE(seen.open);
  std::vector<std::wstring> checked;
  bool japanese = false;
  for (const std::wstring& r : seen.rows) {
    if (r.rfind(kCodePages, 0) != 0) {
      // Checked encodings outside the submenu are collected too, so a check left behind on
      // Auto-detect would fail the comparison at the end.
      if (r.find(L"|checked") != std::wstring::npos && r.rfind(L"&Encoding>", 0) == 0) checked.push_back(r);
      continue;
    }
    // The last pair of brackets holds the number: "Cyrillic (1251)" gives 1251.
    size_t open = r.rfind(L'('), close = r.rfind(L')');
    ASSERT_TRUE(open != std::wstring::npos && close > open) << "no number: " << r;
    UINT id = UINT(std::stoul(r.substr(open + 1, close - open - 1)));
    EXPECT_TRUE(IsValidCodePage(id)) << r;
    EXPECT_NE(r.find(L"|radio"), std::wstring::npos) << r;
    if (r.find(L"|checked") != std::wstring::npos) checked.push_back(r);
    japanese = japanese || id == 932;
  }
  EXPECT_TRUE(japanese) << "Shift-JIS, which every system here has";
  EXPECT_EQ(checked, std::vector<std::wstring>{L"&Encoding>Code &page>Cyrillic (1251)|checked|radio"});
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, MenuCommandsSwitchTheView) {
  std::string text = Lines(50);
  HWND w = Load(Write("cmd.txt", text));
  ASSERT_NE(w, nullptr);
  SendMessageA(w, WM_COMMAND, kCmdHex, 0);
  EXPECT_TRUE(InHex(w, text.size()));
  SendMessageA(w, WM_COMMAND, kCmdHex, 0);
  EXPECT_TRUE(InHex(w, text.size())) << "Hex twice stays hex";
  SendMessageA(w, WM_COMMAND, kCmdText, 0);
  EXPECT_FALSE(InHex(w, text.size()));
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 49);
  ThePlugin().close(w);
}

}  // namespace
