// Decoding one line into display cells.
#include "Cells.h"
#include "Units.h"

namespace pell::viewer {

Cursor SeekColumn(const Line& line, uint32_t col, Cursor from) { return SeekColumnWithin(line, col, from, line.size); }

Cursor SeekColumnWithin(const Line& line, uint32_t col, Cursor from, uint32_t limit) {
  Cursor c = from.column <= col ? from : Cursor{};
  uint32_t unitShift = IsWide(line.encoding) ? 1 : 0;
  while (c.offset < limit && c.column < col) {
    uint32_t room = (limit - c.offset + unitShift) >> unitShift, most = col - c.column;
    uint32_t run = PlainRun(line, c.offset, room < most ? room : most);
    c.offset += run << unitShift;
    c.column += run;
    if (c.offset >= limit || c.column >= col) break;
    Step s = NextStep(line, c.offset);
    uint32_t w = CellWidth(s.cp, c.column);
    if (c.column + w > col) break;
    c.column += w;
    c.offset += s.len;
  }
  // Marks that take no cell belong to the character before them.
  while (c.offset < limit && c.column == col && col != 0) {
    Step s = NextStep(line, c.offset);
    if (s.cp == '\t' || CellsOf(s.cp) != 0) break;
    c.offset += s.len;
  }
  return c;
}

uint32_t RenderCells(const Line& line, Cursor at, uint32_t firstCol, uint32_t maxCells, char16_t* out,
                     uint8_t* cellsOut, Cursor* end) {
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
  uint32_t n = doc.size - doc.bom < kSample ? uint32_t(doc.size - doc.bom) : kSample;
  Span s = SpanAt(doc.bytes, doc.bom, n);
  if (s.size < n) n = s.size;
  Line sample{s.bytes, n, doc.encoding, codePage};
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

uint32_t LineColumns(const Line& line) { return SeekColumn(line, kNone, Cursor{}).column; }

Cursor NextCell(const Line& line, Cursor at) {
  if (at.offset >= line.size) return at;
  Step s = NextStep(line, at.offset);
  return {at.offset + s.len, at.column + CellWidth(s.cp, at.column)};
}

uint32_t LineText(const Line& line, uint32_t from, uint32_t to, char16_t* out) {
  uint32_t units = 0;
  if (to > line.size) to = line.size;
  const uint8_t* p = line.bytes;
  const CodePage* page = line.encoding == Encoding::Ansi ? line.codePage : nullptr;
  for (uint32_t off = from; off < to;) {
    // Bytes that are characters alone, most of most selections, one unit
    // each without the general step: a copy of a whole file walks them all.
    if (!IsWide(line.encoding)) {
      uint32_t start = off;
      if (page) {
        for (; off < to && !page->lead[p[off]]; ++off)
          if (out) out[units + off - start] = char16_t(DisplayedAs(page->single[p[off]]));
      } else {
        for (; off < to && p[off] < 0x80; ++off)
          if (out) out[units + off - start] = char16_t(DisplayedAs(p[off]));
      }
      units += off - start;
      if (off >= to) break;
    }
    Step s = NextStep(line, off);
    units += Utf16Of(s.cp, out ? out + units : nullptr);
    off += s.len;
  }
  return units;
}

}  // namespace pell::viewer
