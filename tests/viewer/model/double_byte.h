// A double-byte code page for the viewer's text-model tests: leads 0x81 to
// 0x9F, each with any trail from 0x40 on; the other bytes as in Latin-1.
#pragma once

#include "latin1.h"

inline const pell::viewer::CodePage* DoubleByte() {
  static pell::viewer::CodePage page = [] {
    pell::viewer::CodePage p = *Latin1();
    p.narrow = false;
    for (int b = 0x81; b <= 0x9F; ++b) p.lead[b] = true;
    p.pair = [](uint32_t, uint8_t, uint8_t trail) {
      return trail >= 0x40 ? char16_t(0x4E00 + trail) : pell::viewer::kInvalid;
    };
    return p;
  }();
  return &page;
}
