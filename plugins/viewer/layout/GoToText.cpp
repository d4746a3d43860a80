// Reading the Go to box.
#include "GoToText.h"

namespace pell::viewer {

namespace {

bool Blank(wchar_t c) { return c == L' ' || c == L'\t'; }

int DigitOf(wchar_t c, uint32_t base) {
  // The 99 lies beyond either base, so an unknown character and a hex letter in decimal are both
  // refused: "f" gives 15, not below 10.
  int d = c >= L'0' && c <= L'9'   ? c - L'0'
          : c >= L'a' && c <= L'f' ? c - L'a' + 10
          : c >= L'A' && c <= L'F' ? c - L'A' + 10
                                   : 99;
  return uint32_t(d) < base ? d : -1;
}

}  // namespace

GoToTarget ParseGoTo(const wchar_t* text, bool hex) {
  GoToTarget t;
  if (!text) return t;
  const wchar_t* p = text;
  while (Blank(*p)) ++p;
  uint32_t base = 10;
  if (hex && p[0] == L'0' && (p[1] == L'x' || p[1] == L'X')) {
    base = 16;
    p += 2;
  }
  uint64_t value = 0, limit = hex ? ~uint64_t(0) : 0xFFFFFFFFu;
  bool digits = false, comma = false;
  for (; *p && !Blank(*p); ++p) {
    if (*p == L',' && base == 10 && digits && !comma) {
      comma = true;
      continue;
    }
    int d = DigitOf(*p, base);
    // Tests before multiplying, so value never passes the limit. In text 4294967295 is taken, as
    // 429496729 is not above (limit - 5) / 10; with a last digit of 6 the bound drops to 429496728
    // and it is refused.
    if (d < 0 || value > (limit - uint32_t(d)) / base) return t;
    value = value * base + uint32_t(d);
    digits = true;
    // A digit must follow each comma, so "1,,2" and "12," both fail.
    comma = false;
  }
  while (Blank(*p)) ++p;
  if (*p || !digits || comma || (!hex && value == 0)) return t;
  t.ok = true;
  t.value = value;
  return t;
}

}  // namespace pell::viewer
