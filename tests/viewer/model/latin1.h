// Latin-1 as the code page of the viewer's text-model tests: every byte is
// the character of the same number, each in one cell.
#pragma once

#include "Text.h"

inline const pell::viewer::CodePage* Latin1() {
  static const pell::viewer::CodePage page = [] {
    pell::viewer::CodePage p;
    for (int i = 0; i < 256; ++i) p.single[i] = char16_t(i);
    p.narrow = true;
    return p;
  }();
  return &page;
}
