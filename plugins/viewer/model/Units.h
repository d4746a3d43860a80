// Reading and writing UTF-16 units and UTF-8 sequences, for the text
// model's units only.
#pragma once

#include "Text.h"

#if defined(__GNUC__)
#define PELL_HOT inline __attribute__((always_inline))
#define PELL_COLD __attribute__((noinline))
#else
#define PELL_HOT inline
#define PELL_COLD
#endif

namespace pell::viewer {

inline uint32_t Unit16(const uint8_t* p, Encoding e) {
  return e == Encoding::Utf16BE ? (uint32_t(p[0]) << 8 | p[1]) : (uint32_t(p[1]) << 8 | p[0]);
}

inline bool IsWide(Encoding e) { return e == Encoding::Utf16LE || e == Encoding::Utf16BE; }

struct Utf8Sequence {
  uint32_t cp;
  uint32_t len;
  bool ok;
  bool truncated;  // valid so far, cut by the end of the bytes
};

// One UTF-8 sequence from p (n bytes left, n > 0).
Utf8Sequence Utf8Step(const uint8_t* p, uint32_t n);

// The UTF-8 bytes of a code point; returns how many.
uint32_t Utf8Of(uint32_t cp, uint8_t* out);

// The UTF-16 units of a code point, a surrogate pair above the BMP; returns
// how many. With `out` null only counts.
inline uint32_t Utf16Of(uint32_t cp, char16_t* out) {
  if (cp < 0x10000) {
    if (out) out[0] = char16_t(cp);
    return 1;
  }
  if (out) {
    out[0] = char16_t(0xD800 + ((cp - 0x10000) >> 10));
    out[1] = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
  }
  return 2;
}

// The code point of a surrogate pair.
inline uint32_t FromSurrogates(uint32_t high, uint32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

}  // namespace pell::viewer
