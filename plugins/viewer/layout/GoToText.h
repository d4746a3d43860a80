// What the user typed into the Go to box, read. No window code.
#pragma once

#include <cstdint>

namespace pell::viewer {

struct GoToTarget {
  bool ok = false;
  uint64_t value = 0;  // a line from 1 in text (32 bits); a byte offset in hex
};

// Text: a line number in decimal, from 1. Hex: an offset, in decimal or
// after "0x" in hexadecimal. Spaces around it and commas between decimal
// digits are allowed; anything else, a line past 32 bits or an offset past
// 64, is no target.
GoToTarget ParseGoTo(const wchar_t* text, bool hex);

}  // namespace pell::viewer
