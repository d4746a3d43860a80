// The text of a selection: each line's cells decoded, the line ends as CR LF.
#include "SelectionText.h"
#include "Cells.h"
#include "Columns.h"
#include "Units.h"

namespace pell::viewer {

namespace {

// Bytes [a, b) of a line longer than a view, a part at a time, each ended
// on a cell that starts before a character the part's end may cut.
uint32_t LongLineText(const Document& doc, const LineExtent& e, uint32_t a, uint32_t b, const CodePage* codePage,
                      char16_t* out) {
  constexpr uint32_t kCharBytes = 4;
  uint32_t units = 0;
  while (a < b) {
    Line part = LinePart(doc, e, a, codePage);
    if (!part.size) break;
    uint32_t end = b - a;
    if (a + part.size < e.size && part.size > kCharBytes && end > part.size - kCharBytes) {
      Cursor c = SeekOffset(part, part.size - kCharBytes, Cursor{});
      end = c.offset ? c.offset : NextCell(part, c).offset;
    }
    units += LineText(part, 0, end, out ? out + units : nullptr);
    a += end;
  }
  return units;
}

}  // namespace

uint32_t SelectionText(const Document& doc, FileOffset from, FileOffset to, const CodePage* codePage, char16_t* out) {
  if (from < doc.bom) from = doc.bom;
  if (to > doc.size) to = doc.size;
  if (from >= to) return 0;
  uint32_t units = 0;
  for (uint32_t i = LineOfOffset(doc, from); i < doc.lines.count && LineStart(doc, i) < to; ++i) {
    LineExtent e = ExtentOf(doc, i);
    Line l = LinePart(doc, e, 0, codePage);
    FileOffset start = e.lineStart, contentEnd = start + e.size, next = LineStart(doc, i + 1);
    // Offsets within the line: 32 bits.
    uint32_t a = from > start ? uint32_t(from - start) : 0, b = uint32_t((to < contentEnd ? to : contentEnd) - start);
    if (a < b)
      units += l.size == e.size ? LineText(l, a, b, out ? out + units : nullptr)
                                : LongLineText(doc, e, a, b, codePage, out ? out + units : nullptr);
    if (to > contentEnd && next > contentEnd && from < next) {
      if (out) {
        out[units] = u'\r';
        out[units + 1] = u'\n';
      }
      units += 2;
    }
  }
  return units;
}

uint64_t SelectionTextBound(const Document& doc, FileOffset from, FileOffset to) {
  if (from < doc.bom) from = doc.bom;
  if (to > doc.size) to = doc.size;
  if (from >= to || !doc.lines.count) return 0;
  uint64_t bytes = to - from;
  uint32_t lines = LineOfOffset(doc, to - 1) - LineOfOffset(doc, from) + 1;
  return uint64_t(IsWide(doc.encoding) ? (bytes + 1) / 2 : bytes) + lines;
}

}  // namespace pell::viewer
