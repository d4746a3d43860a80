// The rows of the next paint, rendered into buffers the layout keeps.
#include "Screen.h"

#include <cstdlib>

#include "Cells.h"
#include "Hex.h"
#include "Rows.h"

namespace pell::viewer {

namespace {

// Room for `count` rows of `stride` units each; false when memory runs out.
bool Reserve(Layout& l, uint32_t count, uint32_t stride) {
  // A changed stride also needs new room, since a row's text and cells are found at its index
  // times the stride.
  if (count <= l.shownCap && stride == l.shownStride) return true;
  uint32_t cap = count > l.shownCap ? count : l.shownCap;
  size_t units = size_t(cap) * stride;
  ShownRow* rows = static_cast<ShownRow*>(std::realloc(l.shown, cap * sizeof(ShownRow)));
  // Each block that realloc returned is stored at once, even if another one fails: the old pointer
  // is no longer valid by then.
  if (rows) l.shown = rows;
  char16_t* text = static_cast<char16_t*>(std::realloc(l.shownText, units * sizeof(char16_t)));
  if (text) l.shownText = text;
  uint8_t* cells = static_cast<uint8_t*>(std::realloc(l.shownCells, units));
  if (cells) l.shownCells = cells;
  if (!rows || !text || !cells) {
    // The three blocks may now differ in size, so a capacity of 0 makes the next call size them
    // all again.
    l.shownCap = 0;
    return false;
  }
  l.shownCap = cap;
  l.shownStride = stride;
  return true;
}

}  // namespace

void LayOutRows(Layout& l, uint32_t first, uint32_t last) {
  // Cleared first, so that after an early return ShownRowAt finds no row instead of a stale one.
  l.shownCount = 0;
  if (last <= first) return;
  uint32_t cells = RowCells(l);
  // The larger of the two needs, so text and hex rows fit the same buffers.
  uint32_t stride = 2 * cells + 2 > kHexRowWidth ? 2 * cells + 2 : kHexRowWidth;
  if (!Reserve(l, last - first, stride)) return;
  l.shownFrom = first;
  l.shownCount = last - first;
  const Document& doc = *l.doc;
  uint32_t rowCount = RowCount(l);
  uint32_t widest = l.width;
  for (uint32_t r = first; r < last; ++r) {
    ShownRow& s = l.shown[r - first];
    s = ShownRow{};
    char16_t* text = l.shownText + size_t(r - first) * stride;
    uint8_t* widths = l.shownCells + size_t(r - first) * stride;
    s.text = text;
    // In 64 bits, as top plus r could wrap round to a row near the start.
    uint64_t index = uint64_t(l.top) + r;
    if (l.hex) {
      if (index < rowCount) s.units = HexRow(doc.bytes, uint32_t(index), text, l.hexPerRow);
      continue;
    }
    s.cells = widths;
    // Without wrapping, the row just past the known lines is still drawn while the index is
    // incomplete. Other rows past the end keep zero units and a span without a line.
    if (index >= rowCount && (l.wrap.on || index != rowCount || IndexComplete(doc))) continue;
    s.span = RowAt(l, uint32_t(index));
    const RowSpan& span = s.span;
    uint32_t shown = cells;
    // A wrapped row stops where the next one starts: from column 80 to 160 it renders 80 cells,
    // though RowCells gives 81 for 80 columns.
    if (l.wrap.on && span.end.column - span.start.column < shown) shown = span.end.column - span.start.column;
    Cursor end;
    s.units = RenderCells(span.text, span.start, span.firstCol, shown, text, widths, &end);
    // Tabs and wide characters can make a line wider than its count of
    // code units; the open line's end is not known yet.
    if (!l.wrap.on && index < rowCount) {
      const Line& line = span.text;
      bool whole = span.partStart == 0 && span.partLast;
      // A short whole line is measured in full. A longer one counts only if rendering reached its
      // end; otherwise 0 leaves the widest as it was.
      uint32_t w = whole && line.size <= kLongLine            ? LineColumns(line)
                   : span.partLast && end.offset >= line.size ? end.column
                                                              : 0;
      if (w > widest) widest = w;
    }
  }
  if (widest != l.width) {
    l.width = widest;
    l.damage.bars |= kHorz;
  }
}

void FreeShownRows(Layout& l) {
  std::free(l.shown);
  std::free(l.shownText);
  std::free(l.shownCells);
  l.shown = nullptr;
  l.shownText = nullptr;
  l.shownCells = nullptr;
  // With no capacity and null pointers, a later Reserve allocates afresh.
  l.shownCap = l.shownCount = 0;
}

const ShownRow* ShownRowAt(const Layout& l, uint32_t row) {
  // The first test keeps the subtraction from wrapping. The pointer returned holds only until the
  // next LayOutRows, which may move the rows.
  if (row < l.shownFrom || row - l.shownFrom >= l.shownCount) return nullptr;
  return &l.shown[row - l.shownFrom];
}

}  // namespace pell::viewer
