// What the text model's parts share: reading UTF-16 units and UTF-8
// sequences. Private to the viewer's text model.
#pragma once

#include "Text.h"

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

}  // namespace pell::viewer
