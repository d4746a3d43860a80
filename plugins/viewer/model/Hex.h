// A file as rows of bytes: whether it is text at all, and the rows' text.
#pragma once

#include "Text.h"

namespace pell::viewer {

// True when the start of a file without a byte order mark holds NUL or
// control bytes that text does not have (tab, line ends, form feed, escape
// sequences, backspace overstrikes and a DOS end-of-file mark are text).
bool LooksBinary(const uint8_t* data, uint32_t size);

inline constexpr uint32_t kHexRowBytes = 16;
// A full row: offset, two spaces, 16 bytes of "XX " with one more space
// after the eighth, one space, 16 characters.
inline constexpr uint32_t kHexRowWidth = 76;

uint32_t HexRowCount(uint32_t size);

// The columns of byte `i` of a row (below kHexRowBytes): where its two hex
// digits start, and its character.
inline constexpr uint32_t HexDigitsColumn(uint32_t i) { return 10 + 3 * i + (i >= kHexRowBytes / 2); }
inline constexpr uint32_t HexCharColumn(uint32_t i) { return 60 + i; }

// Row `row` (below HexRowCount): at most kHexRowWidth units into `out`; a
// short last row keeps the character column in place. Only printable ASCII
// shows as itself, so that every byte takes one cell whatever the code page.
// Returns the units written.
uint32_t HexRow(const uint8_t* data, uint32_t size, uint32_t row, char16_t* out);

// The rows that hold bytes [from, to) as they are shown, joined by CR LF.
// HexTextLength gives the units that HexText writes.
uint64_t HexTextLength(uint32_t size, uint32_t from, uint32_t to);
uint32_t HexText(const uint8_t* data, uint32_t size, uint32_t from, uint32_t to, char16_t* out);

}  // namespace pell::viewer
