// A file as rows of bytes: whether it is text at all, and the rows' text.
#include "Hex.h"
#include "Document.h"

namespace pell::viewer {

namespace {

constexpr uint32_t kBinarySample = 4096;
constexpr uint32_t kCharColumn = 60;  // where the characters start
static_assert(kCharColumn + kHexRowBytes == kHexRowWidth, "a full row ends with its characters");
constexpr char16_t kDigits[] = u"0123456789ABCDEF";

// Control bytes that plain text files carry.
bool HarmlessControl(uint8_t b) {
  return b == '\t' || b == '\n' || b == '\r' || b == '\f' || b == '\b' || b == 0x1A || b == 0x1B;
}

uint32_t RowOf(uint32_t offset) { return offset / kHexRowBytes; }

}  // namespace

bool LooksBinary(const uint8_t* data, uint32_t size) {
  if (SniffBom(data, size).size) return false;
  uint32_t n = size < kBinarySample ? size : kBinarySample;
  for (uint32_t i = 0; i < n; ++i)
    if (data[i] < 0x20 && !HarmlessControl(data[i])) return true;
  return false;
}

uint32_t HexRowCount(uint32_t size) { return size / kHexRowBytes + (size % kHexRowBytes != 0); }

uint32_t HexRow(const uint8_t* data, uint32_t size, uint32_t row, char16_t* out) {
  uint32_t offset = row * kHexRowBytes;
  uint32_t n = size - offset < kHexRowBytes ? size - offset : kHexRowBytes;
  uint32_t u = 0;
  for (int shift = 28; shift >= 0; shift -= 4) out[u++] = kDigits[(offset >> shift) & 0xF];
  out[u++] = u' ';
  for (uint32_t i = 0; i < kHexRowBytes; ++i) {
    out[u++] = u' ';
    if (i == kHexRowBytes / 2) out[u++] = u' ';
    out[u++] = i < n ? kDigits[data[offset + i] >> 4] : u' ';
    out[u++] = i < n ? kDigits[data[offset + i] & 0xF] : u' ';
  }
  out[u++] = u' ';
  out[u++] = u' ';
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t b = data[offset + i];
    out[u++] = b >= 0x20 && b < 0x7F ? char16_t(b) : u'.';
  }
  return u;
}

uint64_t HexTextLength(uint32_t size, uint32_t from, uint32_t to) {
  if (to > size) to = size;
  if (from >= to) return 0;
  uint64_t first = RowOf(from), rows = RowOf(to - 1) - first + 1;
  uint64_t end = size - first * kHexRowBytes < rows * kHexRowBytes ? size : (first + rows) * kHexRowBytes;
  return rows * kCharColumn + (end - first * kHexRowBytes) + 2 * (rows - 1);
}

uint32_t HexText(const uint8_t* data, uint32_t size, uint32_t from, uint32_t to, char16_t* out) {
  if (to > size) to = size;
  if (from >= to) return 0;
  uint32_t first = RowOf(from), last = RowOf(to - 1);
  uint32_t units = 0;
  for (uint32_t r = first; r <= last; ++r) {
    if (r > first) {
      out[units++] = u'\r';
      out[units++] = u'\n';
    }
    units += HexRow(data, size, r, out + units);
  }
  return units;
}

}  // namespace pell::viewer
