/*
 * Copies a notice into the view's own buffer, then invalidates the part to redraw.
 */
#include "Notice.h"

#include "Margins.h"

namespace pell::viewer {

namespace {

void Keep(View& v, const wchar_t* text) {
  size_t n = 0;
  // Longer text is cut to leave room for the zero; null stores an empty notice.
  for (; text && text[n] && n + 1 < sizeof v.notice / sizeof v.notice[0]; ++n) v.notice[n] = text[n];
  v.notice[n] = 0;
}

}  // namespace

void SetNotice(View& v, const wchar_t* text) {
  Keep(v, text);
  if (v.wnd) InvalidateRect(v.wnd, nullptr, FALSE);
}

void ShowProgressNotice(View& v, const wchar_t* text) {
  Keep(v, text);
  InvalidateStatusLine(v);
}

}  // namespace pell::viewer
