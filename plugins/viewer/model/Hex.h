// A file as rows of bytes: whether it is text at all, and the rows' text.
#pragma once

#include "Bytes.h"

namespace pell::viewer {

// True when the start of a file without a byte order mark holds NUL or
// control bytes that text does not have (tab, line ends, form feed, escape
// sequences, backspace overstrikes and a DOS end-of-file mark are text).
bool LooksBinary(const uint8_t* data, uint32_t size);
bool LooksBinary(const ByteSource& bytes);

// Bytes a row shows: 16, or 8 or 4 where the window is too narrow for them.
inline constexpr uint32_t kHexRowBytes = 16;
// A row: the offset, a space, each byte as " XX" with one more space between
// groups of eight, two spaces, the bytes' characters. 76 columns for 16.
inline constexpr uint32_t kHexRowWidth = 76;

// The columns of byte `i` of a row of `perRow` bytes: where its two hex
// digits start, and its character.
inline constexpr uint32_t HexDigitsColumn(uint32_t i) { return 10 + 3 * i + i / 8; }
inline constexpr uint32_t HexCharColumn(uint32_t i, uint32_t perRow = kHexRowBytes) {
  return HexDigitsColumn(perRow - 1) + 4 + i;
}
inline constexpr uint32_t HexRowWidth(uint32_t perRow) { return HexCharColumn(perRow, perRow); }
static_assert(HexRowWidth(kHexRowBytes) == kHexRowWidth, "a full row ends with its characters");

// The most bytes a row of `cols` columns shows whole: 16, 8, else 4.
uint32_t HexBytesPerRow(uint32_t cols);

// Rows past 2^32 - 2 are not counted: a row number is 32 bits.
uint32_t HexRowCount(FileOffset size, uint32_t perRow = kHexRowBytes);

// Row `row` (below HexRowCount): at most HexRowWidth units into `out`; a
// short last row keeps the character column in place. An offset past 4 GiB
// takes a ninth digit in the space after it (past 64 GiB its low 36 bits). Only printable ASCII
// shows as itself, so that every byte takes one cell whatever the code page.
// Returns the units written.
uint32_t HexRow(const uint8_t* data, uint32_t size, uint32_t row, char16_t* out, uint32_t perRow = kHexRowBytes);
uint32_t HexRow(const ByteSource& bytes, uint32_t row, char16_t* out, uint32_t perRow = kHexRowBytes);

// The rows that hold bytes [from, to) as they are shown, joined by CR LF.
// HexTextLength gives the units that HexText writes.
uint64_t HexTextLength(FileOffset size, FileOffset from, FileOffset to, uint32_t perRow = kHexRowBytes);
uint32_t HexText(const uint8_t* data, uint32_t size, uint32_t from, uint32_t to, char16_t* out,
                 uint32_t perRow = kHexRowBytes);
uint32_t HexText(const ByteSource& bytes, FileOffset from, FileOffset to, char16_t* out,
                 uint32_t perRow = kHexRowBytes);

// Where the pointer is in a row, for the mouse: over cell `col` of the row,
// in its right half or not. The boundary between bytes it is nearest to
// (0 to perRow): over the hex digits, a byte's first digit and the space
// before it are before the byte, its second digit after; over the
// characters, the nearer edge of the character; left of the bytes their
// start, right of them their end.
uint32_t HexBoundaryAt(uint32_t col, bool rightHalf, uint32_t perRow);
// The byte whose digits or character cell `col` shows; kNone elsewhere.
uint32_t HexByteAt(uint32_t col, uint32_t perRow);

}  // namespace pell::viewer
