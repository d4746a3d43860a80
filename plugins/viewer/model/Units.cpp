// UTF-8 sequences read and written.
#include "Units.h"

namespace pell::viewer {

// Invalid input yields one replacement per maximal valid prefix.
Utf8Sequence Utf8Step(const uint8_t* p, uint32_t n) {
  uint8_t b = p[0];
  if (b < 0x80) return {b, 1, true, false};
  uint32_t need;
  uint32_t cp;
  // These bounds hold for the second byte alone; the loop widens them again for the later ones.
  uint8_t lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    cp = b & 0x0F;
    // A second byte below 0xA0 would spell a value under 0x800, which two bytes already hold.
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return {kInvalid, 1, false, false};
  }
  for (uint32_t i = 1; i <= need; ++i) {
    if (i >= n) return {kInvalid, i, false, true};
    uint8_t c = p[i];
    // The byte that breaks the sequence is not counted, so E2 41 gives length 1 and the next step
    // can read 41 as a character.
    if (c < lo || c > hi) return {kInvalid, i, false, false};
    lo = 0x80;
    hi = 0xBF;
    cp = cp << 6 | (c & 0x3F);
  }
  return {cp, need + 1, true, false};
}

// Writes cp unchecked: EncodeText puts kInvalid in place of an unpaired surrogate first. `out`
// needs room for up to four bytes.
uint32_t Utf8Of(uint32_t cp, uint8_t* out) {
  if (cp < 0x80) {
    out[0] = uint8_t(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = uint8_t(0xC0 | cp >> 6);
    out[1] = uint8_t(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = uint8_t(0xE0 | cp >> 12);
    out[1] = uint8_t(0x80 | (cp >> 6 & 0x3F));
    out[2] = uint8_t(0x80 | (cp & 0x3F));
    return 3;
  }
  // U+1F600 becomes F0 9F 98 80.
  out[0] = uint8_t(0xF0 | cp >> 18);
  out[1] = uint8_t(0x80 | (cp >> 12 & 0x3F));
  out[2] = uint8_t(0x80 | (cp >> 6 & 0x3F));
  out[3] = uint8_t(0x80 | (cp & 0x3F));
  return 4;
}

}  // namespace pell::viewer
