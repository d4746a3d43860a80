// Decoding one line into display cells.
#include <cstring>

#include "Cells.h"
#include "Units.h"

namespace pell::viewer {

namespace {

struct CodeRange {
  uint32_t first, last;
};

#include "CellWidths.inc"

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

namespace {

struct Step {
  uint32_t cp;  // what to show; '\t' for a tab
  uint32_t len;
};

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

// Units from `off` on, at most `max`, that each take one column and need no
// decoding to say so: most of a line in most files.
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
  const uint64_t high = l.encoding == Encoding::Ansi && l.codePage->narrow ? 0 : highs;
  const uint8_t highBit = uint8_t(high);
  for (; n - i >= 8; i += 8) {
    uint64_t x;
    std::memcpy(&x, p + i, 8);
    uint64_t t = x ^ (ones * '\t');
    if ((((t - ones) & ~t) & highs) | (x & high)) break;
  }
  while (i < n && p[i] != '\t' && !(p[i] & highBit)) ++i;
  return i;
}

uint32_t CellWidth(uint32_t cp, uint32_t col) {
  return cp == '\t' ? kTabWidth - col % kTabWidth : CellsOf(cp);
}

}  // namespace

Cursor SeekColumn(const Line& line, uint32_t col, Cursor from) {
  Cursor c = from.column <= col ? from : Cursor{};
  uint32_t unitBytes = IsWide(line.encoding) ? 2 : 1;
  while (c.offset < line.size && c.column < col) {
    uint32_t run = PlainRun(line, c.offset, col - c.column);
    c.offset += run * unitBytes;
    c.column += run;
    if (c.offset >= line.size || c.column >= col) break;
    Step s = NextStep(line, c.offset);
    uint32_t w = CellWidth(s.cp, c.column);
    if (c.column + w > col) break;
    c.column += w;
    c.offset += s.len;
  }
  // Marks that take no cell belong to the character before them.
  while (c.offset < line.size && c.column == col && col != 0) {
    Step s = NextStep(line, c.offset);
    if (s.cp == '\t' || CellsOf(s.cp) != 0) break;
    c.offset += s.len;
  }
  return c;
}

uint32_t RenderCells(const Line& line, Cursor at, uint32_t firstCol, uint32_t maxCells,
                     char16_t* out, uint8_t* cellsOut, Cursor* end) {
  Cursor c = at;
  uint32_t units = 0, cells = 0;
  // Marks take no cell, so they alone could fill any buffer.
  const uint32_t room = 2 * maxCells;
  auto put = [&](char16_t u, uint32_t w) {
    out[units] = u;
    if (cellsOut) cellsOut[units] = uint8_t(w);
    ++units;
    cells += w;
  };
  bool cut = false;  // the last character was cut by the left edge: its marks go with it
  while (c.offset < line.size && cells < maxCells && units < room) {
    Step s = NextStep(line, c.offset);
    uint32_t w = CellWidth(s.cp, c.column);
    bool whole = c.column >= firstCol && s.cp != '\t';
    if (whole && !(w == 0 && cut)) {
      cut = false;
      char16_t pair[2];
      uint32_t n = Utf16Of(s.cp, pair);
      put(pair[0], w);
      if (n == 2) put(pair[1], 0);
    } else if (!whole) {
      // A tab, or the visible part of a character that starts left of the window.
      cut = s.cp != '\t';
      for (uint32_t k = 0; k < w && cells < maxCells && units < room; ++k)
        if (c.column + k >= firstCol) put(u' ', 1);
    }
    c.column += w;
    c.offset += s.len;
  }
  if (end) *end = c;
  return units;
}

Script ScriptOf(const Document& doc, const CodePage* codePage) {
  constexpr uint32_t kSample = 64 * 1024;
  uint32_t n = doc.size - doc.bom < kSample ? doc.size - doc.bom : kSample;
  Line sample{doc.data + doc.bom, n, doc.encoding, codePage};
  // Plain ASCII, the common case, needs no decoding.
  if (!IsWide(doc.encoding)) {
    uint32_t i = 0;
    while (i < n && sample.bytes[i] < 0x80) ++i;
    if (i == n) return Script::Other;
  }
  bool han = false;
  for (uint32_t off = 0; off < sample.size;) {
    Step s = NextStep(sample, off);
    off += s.len;
    uint32_t c = s.cp;
    if (c < 0x1100) continue;
    // Kana and Hangul name their language; ideographs alone could be any.
    if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F))
      return Script::Japanese;
    if (c <= 0x11FF || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF)) return Script::Korean;
    if ((c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF)) han = true;
  }
  return han ? Script::Chinese : Script::Other;
}

uint32_t LineColumns(const Line& line) {
  return SeekColumn(line, kNone, Cursor{}).column;
}

Cursor SeekOffset(const Line& line, uint32_t offset, Cursor from) {
  Cursor c = from.offset <= offset ? from : Cursor{};
  uint32_t unitBytes = IsWide(line.encoding) ? 2 : 1;
  while (c.offset < line.size && c.offset < offset) {
    uint32_t run = PlainRun(line, c.offset, (offset - c.offset) / unitBytes);
    c.offset += run * unitBytes;
    c.column += run;
    if (c.offset >= line.size || c.offset >= offset) break;
    Step s = NextStep(line, c.offset);
    if (c.offset + s.len > offset) break;
    c.column += CellWidth(s.cp, c.column);
    c.offset += s.len;
  }
  return c;
}

Cursor NextCell(const Line& line, Cursor at) {
  if (at.offset >= line.size) return at;
  Step s = NextStep(line, at.offset);
  return {at.offset + s.len, at.column + CellWidth(s.cp, at.column)};
}

uint32_t LineText(const Line& line, uint32_t from, uint32_t to, char16_t* out) {
  uint32_t units = 0;
  if (to > line.size) to = line.size;
  for (uint32_t off = from; off < to;) {
    Step s = NextStep(line, off);
    units += Utf16Of(s.cp, out ? out + units : nullptr);
    off += s.len;
  }
  return units;
}

}  // namespace pell::viewer
