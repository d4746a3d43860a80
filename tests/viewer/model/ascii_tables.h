// Search tables of the viewer's text-model tests: ASCII letters fold to
// upper case, and letters and digits are word characters.
#pragma once

#include <cstdint>

#include "Words.h"

inline const pell::viewer::SearchTables& AsciiTables() {
  static struct T {
    char16_t fold16[65536];
    uint8_t fold8[256], word8[256] = {}, word16[65536 / 8] = {};
    pell::viewer::SearchTables t{fold8, word8, fold16, word16};
    T() {
      for (uint32_t c = 0; c < 65536; ++c) fold16[c] = char16_t(c >= 'a' && c <= 'z' ? c - 32 : c);
      for (uint32_t c = 0; c < 256; ++c) {
        fold8[c] = uint8_t(fold16[c]);
        bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        word8[c] = word;
        if (word) word16[c >> 3] |= uint8_t(1 << (c & 7));
      }
    }
  }* t = new T;
  return t->t;
}
