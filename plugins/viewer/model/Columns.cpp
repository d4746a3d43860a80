// The columns of characters and of stretches of a line.
#include "Columns.h"

#include <cstring>

#include "Units.h"

namespace pell::viewer {

namespace {

// Decodes the bytes of a line one character at a time and measures the columns each takes.
// SeekOffset walks a line by alternating two steps: PlainRun passes one-column units in bulk, then
// NextStep and CellWidth decode and measure the character that stopped it. The width tables are
// searched through InRanges. No state is kept here, so the position travels in the caller's
// Cursor.
struct CodeRange {
  uint32_t first, last;
};

#include "CellWidths.inc"

// Binary search, so the table must be sorted and free of overlaps. The first check also guarantees
// that some range starts at or before `cp`.
template <size_t N>
bool InRanges(const CodeRange (&ranges)[N], uint32_t cp) {
  if (cp < ranges[0].first || cp > ranges[N - 1].last) return false;
  uint32_t i = LastAtOrBefore(ranges, uint32_t(N), cp, [](const CodeRange& r) { return r.first; });
  return cp <= ranges[i].last;
}

}  // namespace

uint32_t CellsOf(uint32_t cp) {
  if (cp < 0x300) return 1;
  if (InRanges(kZeroWidth, cp)) return 0;
  return InRanges(kDoubleWidth, cp) ? 2 : 1;
}

uint32_t DisplayedAs(uint32_t cp) {
  if (cp == '\t') return cp;
  if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) return kControl;
  return cp;
}

Step NextStep(const Line& l, uint32_t off) {
  const uint8_t* p = l.bytes + off;
  uint32_t left = l.size - off;
  switch (l.encoding) {
    case Encoding::Ansi: {
      const CodePage& page = *l.codePage;
      if (!page.lead[p[0]]) return {DisplayedAs(page.single[p[0]]), 1};
      // A lead byte cut off by the line's end still advances one byte, so a walk always ends.
      if (left < 2) return {kInvalid, 1};
      char16_t c = page.pair(page.id, p[0], p[1]);
      // A trail byte that pairs with nothing is read again on its own.
      return c == kInvalid ? Step{kInvalid, 1} : Step{DisplayedAs(c), 2};
    }
    case Encoding::Utf8: {
      Utf8Sequence s = Utf8Step(p, left);
      return {s.ok ? DisplayedAs(s.cp) : kInvalid, s.len};
    }
    default: {
      if (left < 2) return {kInvalid, 1};
      uint32_t u = Unit16(p, l.encoding);
      // D83D DE00 gives U+1F600 in 4 bytes. A high surrogate without its low one takes only its
      // own 2, so the next unit is read afresh.
      if (u >= 0xD800 && u <= 0xDBFF) {
        if (left >= 4) {
          uint32_t v = Unit16(p + 2, l.encoding);
          if (v >= 0xDC00 && v <= 0xDFFF) return {FromSurrogates(u, v), 4};
        }
        return {kInvalid, 2};
      }
      if (u >= 0xDC00 && u <= 0xDFFF) return {kInvalid, 2};
      return {DisplayedAs(u), 2};
    }
  }
}

uint32_t PlainRun(const Line& l, uint32_t off, uint32_t max) {
  const uint8_t* p = l.bytes + off;
  uint32_t left = l.size - off;
  if (l.encoding == Encoding::Utf16LE || l.encoding == Encoding::Utf16BE) {
    uint32_t units = left / 2 < max ? left / 2 : max, i = 0;
    for (; i < units; ++i) {
      uint32_t u = Unit16(p + 2 * i, l.encoding);
      // Below the first combining mark every character takes one cell.
      if (u == '\t' || u >= 0x300) break;
    }
    return i;
  }
  uint32_t n = left < max ? left : max, i = 0;
  const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  // On a narrow page bytes from 0x80 up count as plain too; otherwise they stop the run for
  // NextStep to decode.
  const uint64_t high = l.encoding == Encoding::Ansi && l.codePage->narrow ? 0 : highs;
  const uint8_t highBit = uint8_t(high);
  for (; n - i >= 8; i += 8) {
    uint64_t x;
    std::memcpy(&x, p + i, 8);
    // Tabs become zero bytes, which the next test detects eight at a time. It tells only that the
    // block holds a stop; the byte loop below finds where.
    uint64_t t = x ^ (ones * '\t');
    if ((((t - ones) & ~t) & highs) | (x & high)) break;
  }
  while (i < n && p[i] != '\t' && !(p[i] & highBit)) ++i;
  return i;
}

Cursor SeekOffset(const Line& line, uint32_t offset, Cursor from) {
  // A start past the target cannot be walked back, so the walk begins again at the line's start.
  Cursor c = from.offset <= offset ? from : Cursor{};
  uint32_t unitBytes = IsWide(line.encoding) ? 2 : 1;
  while (c.offset < line.size && c.offset < offset) {
    uint32_t run = PlainRun(line, c.offset, (offset - c.offset) / unitBytes);
    c.offset += run * unitBytes;
    c.column += run;
    if (c.offset >= line.size || c.offset >= offset) break;
    Step s = NextStep(line, c.offset);
    // An offset inside a character yields that character's start: byte 1 of a 3-byte sequence at 0
    // gives offset 0.
    if (c.offset + s.len > offset) break;
    c.column += CellWidth(s.cp, c.column);
    c.offset += s.len;
  }
  return c;
}

namespace {

constexpr CodePage MakeBytePage() {
  CodePage p{};
  for (int i = 0; i < 256; ++i) p.single[i] = char16_t(i);
  p.narrow = true;
  return p;
}

constexpr CodePage kBytePage = MakeBytePage();

}  // namespace

const CodePage* BytePage() { return &kBytePage; }

}  // namespace pell::viewer
