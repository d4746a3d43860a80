// Arabic joining by the letters' joining types, onto the presentation forms
// of the basic letters. Ligatures (lam with alef) would take one cell for
// two characters, so none is made.
#include "Joining.h"

namespace pell::viewer {

namespace {

enum Join : uint8_t { kNone, kRight, kDual, kCausing };

struct Letter {
  uint16_t isolated;  // then final, initial, medial; 0: no forms
  Join join;
};

constexpr char16_t kFirst = 0x0621, kLast = 0x064A;

// U+0621 to U+064A.
const Letter kLetters[] = {
    {0xFE80, kNone},
    {0xFE81, kRight},
    {0xFE83, kRight},
    {0xFE85, kRight},
    {0xFE87, kRight},
    {0xFE89, kDual},
    {0xFE8D, kRight},
    {0xFE8F, kDual},
    {0xFE93, kRight},
    {0xFE95, kDual},
    {0xFE99, kDual},
    {0xFE9D, kDual},
    {0xFEA1, kDual},
    {0xFEA5, kDual},
    {0xFEA9, kRight},
    {0xFEAB, kRight},
    {0xFEAD, kRight},
    {0xFEAF, kRight},
    {0xFEB1, kDual},
    {0xFEB5, kDual},
    {0xFEB9, kDual},
    {0xFEBD, kDual},
    {0xFEC1, kDual},
    {0xFEC5, kDual},
    {0xFEC9, kDual},
    {0xFECD, kDual},
    {0, kNone},
    {0, kNone},
    {0, kNone},
    {0, kNone},
    {0, kNone},
    {0, kCausing},
    {0xFED1, kDual},
    {0xFED5, kDual},
    {0xFED9, kDual},
    {0xFEDD, kDual},
    {0xFEE1, kDual},
    {0xFEE5, kDual},
    {0xFEE9, kDual},
    {0xFEED, kRight},
    // Alef maksura joins on both sides, but its initial and medial forms
    // lie outside this block: it is drawn as if it joined on the right only.
    {0xFEEF, kRight},
    {0xFEF1, kDual},
};
static_assert(sizeof kLetters / sizeof kLetters[0] == kLast - kFirst + 1, "a row for every letter");

bool Transparent(char16_t c) { return (c >= 0x064B && c <= 0x065F) || c == 0x0670; }

Join JoinOf(char16_t c) { return c >= kFirst && c <= kLast ? kLetters[c - kFirst].join : kNone; }

// The join type of the nearest letter before (step -1) or after (+1) i,
// marks passed over.
Join Neighbour(const char16_t* text, uint32_t n, uint32_t i, int step) {
  for (int64_t k = int64_t(i) + step; k >= 0 && k < int64_t(n); k += step)
    if (!Transparent(text[k])) return JoinOf(text[k]);
  return kNone;
}

}  // namespace

char16_t JoinedForm(const char16_t* text, uint32_t n, uint32_t i) {
  char16_t c = text[i];
  if (c < kFirst || c > kLast || !kLetters[c - kFirst].isolated) return c;
  const Letter& l = kLetters[c - kFirst];
  Join before = Neighbour(text, n, i, -1), after = Neighbour(text, n, i, +1);
  // The letter before must join on its left, the one after on its right.
  bool joinsBefore = l.join != kNone && (before == kDual || before == kCausing);
  bool joinsAfter = l.join == kDual && after != kNone;
  int form = joinsBefore && joinsAfter ? 3 : joinsBefore ? 1 : joinsAfter ? 2 : 0;
  return char16_t(l.isolated + form);
}

}  // namespace pell::viewer
