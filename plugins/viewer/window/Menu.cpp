// The context menu, built from one table of rows; a row's key does what the
// row does.
//
// Keys (letters alone: with Ctrl, Shift or Alt they are not these):
//   H  text / hex
//   D  the encoding as detected   A  the ANSI code page   S  the OEM (DOS) code page
//   U  UTF-8                      L  UTF-16 LE            B  UTF-16 BE
//   W  wrap lines at the window's width     N  line numbers
// Ctrl+A and Ctrl+C are the selection's own keys, Ctrl+G opens Go to (in
// Keys), Ctrl+Plus, Ctrl+Minus and Ctrl+0 are the zoom's (Zoom), shown here
// only. Never
// taken: the host's Escape, F3, F7 and Ctrl+F. The menu key is taken, down and up; Shift+F10 must reach
// DefWindowProc, which turns it into WM_CONTEXTMENU.
#include <windowsx.h>

#include "Menu.h"

#include "CodePages.h"
#include "Commands.h"
#include "GoTo.h"
#include "Gutter.h"
#include "Modes.h"
#include "Selection.h"
#include "StatusLine.h"
#include "Zoom.h"

namespace pell::viewer {

namespace {

enum class Mark : uint8_t { None, Check, Radio };

struct MenuRow {
  UINT id;  // 0: a separator
  const wchar_t* text;
  const wchar_t* key;    // shown after a tab
  WPARAM vk;             // the key, when this window takes it; else 0. Radio
                         // rows that share one take turns.
  const wchar_t* group;  // the submenu the row sits in; null: the menu itself
  Mark mark;
  void (*run)(View&);
  bool (*checked)(const View&);
};

template <Charset c>
void Read(View& v) {
  SetCharset(v, c);
}

template <Charset c>
bool Reads(const View& v) {
  return v.charset == c;
}

const wchar_t kEncoding[] = L"&Encoding";

const MenuRow kRows[] = {
    {kCmdCopy, L"&Copy", L"Ctrl+C", 0, nullptr, Mark::None, [](View& v) { CopySelection(v); }, nullptr},
    {kCmdSelectAll, L"Select &all", L"Ctrl+A", 0, nullptr, Mark::None, SelectAll, nullptr},
    {kCmdGoTo, L"&Go to...", L"Ctrl+G", 0, nullptr, Mark::None, OpenGoTo, nullptr},
    {0, nullptr, nullptr, 0, nullptr, Mark::None, nullptr, nullptr},
    {kCmdWrap, L"&Wrap lines", L"W", 'W', nullptr, Mark::Check, UserTogglesWrap,
     [](const View& v) { return v.layout.wrap.on; }},
    {kCmdGutter, L"Line &numbers", L"N", 'N', nullptr, Mark::Check, UserTogglesGutter,
     [](const View& v) { return v.gutter; }},
    {kCmdStatusLine, L"Status &line", nullptr, 0, nullptr, Mark::Check, UserTogglesStatusLine,
     [](const View& v) { return v.statusLine; }},
    {kCmdText, L"&Text", L"H", 'H', nullptr, Mark::Radio, [](View& v) { UserSetsHex(v, false); },
     [](const View& v) { return !v.layout.hex; }},
    {kCmdHex, L"&Hex", L"H", 'H', nullptr, Mark::Radio, [](View& v) { UserSetsHex(v, true); },
     [](const View& v) { return v.layout.hex; }},
    {0, nullptr, nullptr, 0, nullptr, Mark::None, nullptr, nullptr},
    {kCmdAuto, L"Auto-&detect", L"D", 'D', kEncoding, Mark::Radio, Read<Charset::Auto>, Reads<Charset::Auto>},
    {kCmdAnsi, L"&ANSI", L"A", 'A', kEncoding, Mark::Radio, Read<Charset::Ansi>, Reads<Charset::Ansi>},
    {kCmdOem, L"OEM (DO&S)", L"S", 'S', kEncoding, Mark::Radio, Read<Charset::Oem>, Reads<Charset::Oem>},
    {kCmdUtf8, L"&UTF-8", L"U", 'U', kEncoding, Mark::Radio, Read<Charset::Utf8>, Reads<Charset::Utf8>},
    {kCmdUtf16LE, L"UTF-16 &LE", L"L", 'L', kEncoding, Mark::Radio, Read<Charset::Utf16LE>, Reads<Charset::Utf16LE>},
    {kCmdUtf16BE, L"UTF-16 &BE", L"B", 'B', kEncoding, Mark::Radio, Read<Charset::Utf16BE>, Reads<Charset::Utf16BE>},
    {0, nullptr, nullptr, 0, nullptr, Mark::None, nullptr, nullptr},
    {kCmdZoomIn, L"Zoom &in", L"Ctrl+Plus", 0, nullptr, Mark::None, ZoomIn, nullptr},
    {kCmdZoomOut, L"Zoom &out", L"Ctrl+Minus", 0, nullptr, Mark::None, ZoomOut, nullptr},
    {kCmdZoomReset, L"&Normal size", L"Ctrl+0", 0, nullptr, Mark::None, ZoomReset, nullptr},
};

constexpr int kMaxGroups = 4;

// The submenu named `group`, made at its first row.
HMENU SubmenuOf(HMENU menu, const wchar_t* group, HMENU* made, const wchar_t** names, int& count) {
  for (int i = 0; i < count; ++i)
    if (names[i] == group) return made[i];
  if (count == kMaxGroups) return nullptr;
  HMENU sub = CreatePopupMenu();
  if (!sub) return nullptr;
  if (!AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), group)) {
    DestroyMenu(sub);
    return nullptr;
  }
  names[count] = group;
  made[count++] = sub;
  return sub;
}

void AddRow(HMENU into, const MenuRow& row, const View& v) {
  if (!row.id) {
    AppendMenuW(into, MF_SEPARATOR, 0, nullptr);
    return;
  }
  wchar_t text[64];
  lstrcpynW(text, row.text, 48);
  if (row.key) {
    lstrcatW(text, L"\t");
    lstrcpynW(text + lstrlenW(text), row.key, 15);
  }
  MENUITEMINFOW mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
  mi.fType = MFT_STRING | (row.mark == Mark::Radio ? MFT_RADIOCHECK : 0);
  mi.fState = row.mark != Mark::None && row.checked && row.checked(v) ? MFS_CHECKED : MFS_UNCHECKED;
  mi.wID = row.id;
  mi.dwTypeData = text;
  InsertMenuItemW(into, UINT(GetMenuItemCount(into)), TRUE, &mi);
}

HMENU BuildMenu(const View& v) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  HMENU subs[kMaxGroups];
  const wchar_t* names[kMaxGroups];
  int groups = 0;
  for (const MenuRow& row : kRows) {
    HMENU into = menu;
    if (row.group && !(into = SubmenuOf(menu, row.group, subs, names, groups))) continue;
    AddRow(into, row, v);
  }
  for (int i = 0; i < groups; ++i)
    if (names[i] == kEncoding) AppendCodePages(subs[i], v);
  return menu;
}

bool Shifted() { return GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_MENU) < 0; }

}  // namespace

// At the mouse, or from the keyboard (-1) at the window's top left.
UINT PickFromMenu(View& v, LPARAM at) {
  POINT pt{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  if (at == -1) {
    pt = POINT{0, 0};
    ClientToScreen(v.wnd, &pt);
  }
  HMENU menu = BuildMenu(v);
  if (!menu) return 0;
  UINT id = UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, pt.x, pt.y, 0, v.wnd, nullptr));
  DestroyMenu(menu);
  return id;
}

bool OnCommand(View& v, UINT id) {
  if (OnCodePageCommand(v, id)) return true;
  for (const MenuRow& row : kRows) {
    if (row.id && row.id == id && row.run) {
      row.run(v);
      return true;
    }
  }
  return false;
}

bool OnCommandKey(View& v, WPARAM key) {
  if (key == VK_APPS) return true;  // the menu opens on the key's release
  if (Shifted()) return false;
  bool taken = false;
  for (const MenuRow& row : kRows) {
    if (!row.vk || row.vk != key || !row.run) continue;
    taken = true;
    if (row.mark == Mark::Radio && row.checked && row.checked(v)) continue;
    row.run(v);
    break;
  }
  return taken;
}

}  // namespace pell::viewer
