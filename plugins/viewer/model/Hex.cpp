// A file as rows of bytes: whether it is text at all, and the rows' text.
#include "Hex.h"
#include "Document.h"

namespace pell::viewer {

namespace {

// Judges whether data is binary and lays bytes out as rows of offset, hex digits and characters.
// RowText writes the row that HexRow fetches, and HexText joins such rows with line ends.
// HexTextLength works out the same length without writing, while HexBoundaryAt and HexByteAt map a
// column back to a byte, so a change to RowText's layout has to be matched in all three and in the
// column helpers they use.
constexpr uint32_t kBinarySample = 4096;
constexpr char16_t kDigits[] = u"0123456789ABCDEF";

// Control bytes that plain text files carry.
bool HarmlessControl(uint8_t b) {
  return b == '\t' || b == '\n' || b == '\r' || b == '\f' || b == '\b' || b == 0x1A || b == 0x1B;
}

// The byte of a row whose digits, or the spaces before them, hold column
// `col` of the hex part.
uint32_t DigitsByteAt(uint32_t col, uint32_t perRow) {
  // The space just before a byte's digits counts as that byte's; of the two spaces before byte 8,
  // the first still falls to byte 7.
  uint32_t i = 0;
  while (i + 1 < perRow && HexDigitsColumn(i + 1) - 1 <= col) ++i;
  return i;
}

}  // namespace

bool LooksBinary(const uint8_t* data, uint32_t size) {
  // UTF-16 text is full of zero bytes, so a byte order mark has to settle the question before the
  // control bytes are looked at.
  if (SniffBom(data, size).size) return false;
  uint32_t n = size < kBinarySample ? size : kBinarySample;
  for (uint32_t i = 0; i < n; ++i)
    if (data[i] < 0x20 && !HarmlessControl(data[i])) return true;
  return false;
}

bool LooksBinary(const ByteSource& bytes) {
  Span s = SpanAt(bytes, 0, kBinarySample);
  return LooksBinary(s.bytes, s.size < bytes.size ? s.size : uint32_t(bytes.size));
}

uint32_t HexBytesPerRow(uint32_t cols) {
  for (uint32_t n = kHexRowBytes; n > 4; n /= 2)
    if (HexRowWidth(n) <= cols) return n;
  // The narrowest row is used even when it does not fit in `cols`.
  return 4;
}

uint32_t HexRowCount(FileOffset size, uint32_t perRow) {
  // Adding the remainder's row separately avoids the overflow that rounding `size` up first could
  // cause. The cap below keeps kNone from being a row count.
  FileOffset rows = size / perRow + (size % perRow != 0);
  return rows < kNone ? uint32_t(rows) : kNone - 1;
}

namespace {

// The row of the `n` bytes at `offset`, which `data` holds.
uint32_t RowText(FileOffset offset, const uint8_t* data, uint32_t n, char16_t* out, uint32_t perRow) {
  uint32_t u = 0;
  // Eight digits below 4 GiB, nine from there on. The ninth takes the place of the padding space,
  // so the columns after it do not move: 0x10 gives "00000010 ", 0x123456789 gives "123456789".
  for (int shift = offset >> 32 ? 32 : 28; shift >= 0; shift -= 4) out[u++] = kDigits[(offset >> shift) & 0xF];
  if (u == 8) out[u++] = u' ';
  for (uint32_t i = 0; i < perRow; ++i) {
    out[u++] = u' ';
    if (i && i % 8 == 0) out[u++] = u' ';
    // Bytes missing from a short last row leave blanks, which keeps its characters in line with
    // the rows above.
    out[u++] = i < n ? kDigits[data[i] >> 4] : u' ';
    out[u++] = i < n ? kDigits[data[i] & 0xF] : u' ';
  }
  out[u++] = u' ';
  out[u++] = u' ';
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t b = data[i];
    out[u++] = b >= 0x20 && b < 0x7F ? char16_t(b) : u'.';
  }
  return u;
}

}  // namespace

uint32_t HexRow(const uint8_t* data, uint32_t size, uint32_t row, char16_t* out, uint32_t perRow) {
  return HexRow(WholeBytes(data, size), row, out, perRow);
}

uint32_t HexRow(const ByteSource& bytes, uint32_t row, char16_t* out, uint32_t perRow) {
  // Widened before multiplying, as a row's offset can pass 32 bits. The row must not start past
  // the end, or the subtraction below wraps.
  FileOffset offset = FileOffset(row) * perRow;
  uint32_t n = bytes.size - offset < perRow ? uint32_t(bytes.size - offset) : perRow;
  Span s = SpanAt(bytes, offset, n);
  if (s.size >= n) return RowText(offset, s.bytes, n, out, perRow);
  // A row across views' edges.
  uint8_t held[kHexRowBytes];
  // When the bytes cannot be gathered, the row still shows its offset, with blank digits.
  if (n > kHexRowBytes || !CopyBytes(bytes, offset, n, held)) n = 0;
  return RowText(offset, held, n, out, perRow);
}

uint64_t HexTextLength(FileOffset size, FileOffset from, FileOffset to, uint32_t perRow) {
  if (to > size) to = size;
  if (from >= to) return 0;
  uint64_t first = from / perRow, rows = (to - 1) / perRow - first + 1;
  // Only the last row can be short. With 20 bytes, 16 a row, all selected: two rows up to their
  // characters, 20 characters and one CR LF.
  uint64_t end = size - first * perRow < rows * perRow ? size : (first + rows) * perRow;
  return rows * HexCharColumn(0, perRow) + (end - first * perRow) + 2 * (rows - 1);
}

uint32_t HexText(const uint8_t* data, uint32_t size, uint32_t from, uint32_t to, char16_t* out, uint32_t perRow) {
  return HexText(WholeBytes(data, size), from, to, out, perRow);
}

uint32_t HexText(const ByteSource& bytes, FileOffset from, FileOffset to, char16_t* out, uint32_t perRow) {
  if (to > bytes.size) to = bytes.size;
  if (from >= to) return 0;
  // The range widens to whole rows: bytes 5 to 17 at 16 a row give rows 0 and 1 in full.
  uint32_t first = uint32_t(from / perRow), last = uint32_t((to - 1) / perRow);
  uint32_t units = 0;
  for (uint32_t r = first; r <= last; ++r) {
    if (r > first) {
      out[units++] = u'\r';
      out[units++] = u'\n';
    }
    units += HexRow(bytes, r, out + units, perRow);
  }
  return units;
}

uint32_t HexBoundaryAt(uint32_t col, bool rightHalf, uint32_t perRow) {
  uint32_t chars = HexCharColumn(0, perRow);
  if (col >= chars) {
    uint32_t b = col - chars + (rightHalf ? 1 : 0);
    return b < perRow ? b : perRow;
  }
  if (col < HexDigitsColumn(0)) return 0;
  uint32_t i = DigitsByteAt(col, perRow);
  // The second digit and what follows it give the boundary after the byte, the first digit the one
  // before; `rightHalf` matters only among the characters.
  return col >= HexDigitsColumn(i) + 1 ? i + 1 : i;
}

uint32_t HexByteAt(uint32_t col, uint32_t perRow) {
  uint32_t chars = HexCharColumn(0, perRow);
  if (col >= chars) return col - chars < perRow ? col - chars : kNone;
  if (col < HexDigitsColumn(0)) return kNone;
  uint32_t i = DigitsByteAt(col, perRow);
  return col >= HexDigitsColumn(i) && col < HexDigitsColumn(i) + 2 ? i : kNone;
}

}  // namespace pell::viewer
