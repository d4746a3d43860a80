#include "Notice.h"

namespace pell::viewer {

void SetNotice(View& v, const wchar_t* text) {
  size_t n = 0;
  for (; text && text[n] && n + 1 < sizeof v.notice / sizeof v.notice[0]; ++n) v.notice[n] = text[n];
  v.notice[n] = 0;
  if (v.wnd) InvalidateRect(v.wnd, nullptr, FALSE);
}

}  // namespace pell::viewer
