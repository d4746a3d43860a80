// The named code pages. Only those the system accepts are offered: a system
// without a page's tables could read no file in it.
#include "CodePages.h"

#include "Commands.h"
#include "Modes.h"

namespace pell::viewer {

namespace {

// `id` is both the system's code page number and the distance of the menu command from
// kCmdCodePage.
struct Named {
  uint32_t id;
  const wchar_t* name;
};

// The order here is the order in the menu. An id must stay below 0x8000 so that its command fits
// the 16 bits WM_COMMAND carries: the largest gives 32768 + 28605 = 61373.
const Named kNamed[] = {
    {1250, L"Central European (1250)"},
    {1251, L"Cyrillic (1251)"},
    {20866, L"Cyrillic KOI8-R (20866)"},
    {1253, L"Greek (1253)"},
    {1254, L"Turkish (1254)"},
    {1255, L"Hebrew (1255)"},
    {1256, L"Arabic (1256)"},
    {1257, L"Baltic (1257)"},
    {1258, L"Vietnamese (1258)"},
    {874, L"Thai (874)"},
    {932, L"Japanese Shift-JIS (932)"},
    {936, L"Chinese GBK (936)"},
    {949, L"Korean (949)"},
    {950, L"Chinese Big5 (950)"},
    {28591, L"ISO 8859-1 (28591)"},
    {28592, L"ISO 8859-2 (28592)"},
    {28593, L"ISO 8859-3 (28593)"},
    {28594, L"ISO 8859-4 (28594)"},
    {28595, L"ISO 8859-5 (28595)"},
    {28596, L"ISO 8859-6 (28596)"},
    {28597, L"ISO 8859-7 (28597)"},
    {28598, L"ISO 8859-8 (28598)"},
    {28599, L"ISO 8859-9 (28599)"},
    {28600, L"ISO 8859-10 (28600)"},
    {28601, L"ISO 8859-11 (28601)"},
    {28603, L"ISO 8859-13 (28603)"},
    {28604, L"ISO 8859-14 (28604)"},
    {28605, L"ISO 8859-15 (28605)"},
};
constexpr UINT kNamedCount = UINT(sizeof kNamed / sizeof kNamed[0]);

const wchar_t kSubmenu[] = L"Code &page";

}  // namespace

void AppendCodePages(HMENU into, const View& v) {
  HMENU sub = CreatePopupMenu();
  if (!sub) return;
  for (UINT i = 0; i < kNamedCount; ++i) {
    if (!IsValidCodePage(kNamed[i].id)) continue;
    MENUITEMINFOW mi{};
    mi.cbSize = sizeof mi;
    mi.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    mi.fType = MFT_STRING | MFT_RADIOCHECK;
    // A page number alone is not enough: the row is checked only while the view reads by a named
    // page.
    bool chosen = v.charset == Charset::Page && v.pageId == kNamed[i].id;
    mi.fState = chosen ? MFS_CHECKED : MFS_UNCHECKED;
    mi.wID = kCmdCodePage + kNamed[i].id;
    mi.dwTypeData = const_cast<wchar_t*>(kNamed[i].name);
    // Inserting by position at the current count appends the row; `i` would not do as the
    // position, because skipped pages leave it ahead of the count.
    InsertMenuItemW(sub, UINT(GetMenuItemCount(sub)), TRUE, &mi);
  }
  // Once appended, the submenu belongs to `into` and is destroyed with it. An empty one, or one
  // that could not be attached, has no owner and is freed here.
  if (!GetMenuItemCount(sub) || !AppendMenuW(into, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), kSubmenu))
    DestroyMenu(sub);
}

// Finds the page by undoing the sum made for the menu: command 34019 is 32768 + 1251, the Cyrillic
// page. Only numbers in the table match, so other ids above the base give false.
bool OnCodePageCommand(View& v, UINT id) {
  if (id <= kCmdCodePage) return false;
  for (const Named& n : kNamed) {
    if (kCmdCodePage + n.id != id) continue;
    // Asked again, as the id may come from elsewhere than the menu. A listed page the system
    // refuses changes nothing, yet the command still counts as handled.
    if (IsValidCodePage(n.id)) SetCharset(v, Charset::Page, n.id);
    return true;
  }
  return false;
}

}  // namespace pell::viewer
