// What the user typed into the Go to box, read. No window code.
#pragma once

#include <cstdint>

namespace pell::viewer {

struct GoToTarget {
  bool ok = false;
  uint32_t value = 0;  // a line from 1 in text; a byte offset in hex
};

// Text: a line number in decimal, from 1. Hex: an offset, in decimal or
// after "0x" in hexadecimal. Spaces around it and commas between decimal
// digits are allowed; anything else, or a number past 32 bits, is no target.
GoToTarget ParseGoTo(const wchar_t* text, bool hex);

}  // namespace pell::viewer
