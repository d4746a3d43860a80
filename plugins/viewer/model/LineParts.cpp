// Walks over a line longer than a view, a part at a time.
#include "LineParts.h"

#include <cstdlib>

#include "Columns.h"
#include "Wrap.h"

namespace pell::viewer {

namespace {

// The most bytes one character takes: a walk over a part that a span's end
// cut stops this far before it.
constexpr uint32_t kCharBytes = 4;
constexpr uint64_t kNoMark = ~uint64_t(0);

// Where a walk over the piece may read: all of it when it runs to the
// line's end, else short of a character its end may cut.
uint32_t Safe(const LinePiece& p) {
  return p.last || p.text.size <= kCharBytes ? p.text.size : p.text.size - kCharBytes;
}

// The line's marks, begun at its start; null when there are none to keep.
PartMarks* MarksOf(const LongLine& l) {
  PartMarks* m = l.marks;
  if (!m) return nullptr;
  if (m->line != l.extent.index) {
    m->line = l.extent.index;
    m->count = 0;
  }
  // The line grew (the open one): a mark at its old end may have met a
  // character that end cut.
  if (m->size != l.extent.size) {
    while (m->count && m->at[m->count - 1].offset >= m->size) --m->count;
    m->size = l.extent.size;
  }
  if (!m->count) {
    if (!m->cap) {
      Cursor* at = static_cast<Cursor*>(std::malloc(64 * sizeof(Cursor)));
      if (!at) return nullptr;
      m->at = at;
      m->cap = 64;
    }
    m->at[m->count++] = Cursor{};
  }
  return m;
}

// The byte of the next mark to make, when a walk from `at` passes it.
uint64_t NextMark(const PartMarks* m, uint32_t at) {
  if (!m) return kNoMark;
  uint64_t b = uint64_t(m->count) * m->step;
  return b > at ? b : kNoMark;
}

void Record(PartMarks* m, Cursor c) {
  if (m->count == m->cap) {
    Cursor* grown = static_cast<Cursor*>(std::realloc(m->at, size_t(m->cap) * 2 * sizeof(Cursor)));
    if (!grown) return;
    m->at = grown;
    m->cap *= 2;
  }
  m->at[m->count++] = c;
}

// How far a walk from `c` over `p` goes before it looks again: the safe
// end, or the next mark's byte when that comes first.
uint32_t StopOf(const LinePiece& p, const PartMarks* m, uint32_t at, bool& toMark) {
  uint32_t stop = Safe(p);
  uint64_t mark = NextMark(m, at);
  toMark = mark - at < stop;
  return toMark ? uint32_t(mark - at) : stop;
}

}  // namespace

void FreePartMarks(PartMarks& m) {
  std::free(m.at);
  uint32_t step = m.step;
  m = PartMarks{};
  m.step = step;
}

LinePiece PieceAt(const LongLine& l, uint32_t partStart) {
  LinePiece p;
  p.partStart = partStart;
  p.text = LinePart(*l.doc, l.extent, partStart, l.page);
  p.last = partStart + p.text.size >= l.extent.size;
  return p;
}

Cursor LongSeekColumn(const LongLine& l, uint32_t col, Cursor from) {
  PartMarks* m = MarksOf(l);
  Cursor c = from.column <= col ? from : Cursor{};
  // A mark left of the column is a cell the walk from the start passes.
  if (m && col) {
    uint32_t j = LastAtOrBefore(m->at, m->count, col - 1, [](const Cursor& k) { return k.column; });
    if (m->at[j].column < col && m->at[j].offset > c.offset) c = m->at[j];
  }
  for (;;) {
    LinePiece p = PieceAt(l, c.offset);
    bool toMark;
    uint32_t stop = StopOf(p, m, c.offset, toMark);
    Cursor r = SeekColumnWithin(p.text, col, {0, c.column}, stop);
    Cursor at{c.offset + r.offset, r.column};
    // Stopped short of `stop`: the column is found.
    if (r.offset < stop || at.offset >= l.extent.size || !r.offset) return at;
    if (toMark) Record(m, at);
    c = at;
  }
}

Cursor LongSeekOffset(const LongLine& l, uint32_t offset, Cursor from) {
  if (offset > l.extent.size) offset = l.extent.size;
  PartMarks* m = MarksOf(l);
  Cursor c = from.offset <= offset ? from : Cursor{};
  if (m) {
    uint32_t j = LastAtOrBefore(m->at, m->count, offset, [](const Cursor& k) { return k.offset; });
    if (m->at[j].offset > c.offset) c = m->at[j];
  }
  while (c.offset < offset) {
    LinePiece p = PieceAt(l, c.offset);
    bool toMark;
    uint32_t stop = StopOf(p, m, c.offset, toMark), target = offset - c.offset;
    if (target < stop || (p.last && !toMark) || !p.text.size) {
      Cursor r = SeekOffset(p.text, target, {0, c.column});
      return {c.offset + r.offset, r.column};
    }
    // On to the first cell at or past `stop`, unless the one across it
    // holds the offset.
    Cursor r = SeekOffset(p.text, stop, {0, c.column});
    if (r.offset < stop) {
      Cursor n = NextCell(p.text, r);
      if (n.offset > target) return {c.offset + r.offset, r.column};
      r = n;
    }
    if (toMark) Record(m, {c.offset + r.offset, r.column});
    c = {c.offset + r.offset, r.column};
  }
  return c;
}

Cursor LongNextRowStart(const LongLine& l, LinePiece& piece, Cursor row, uint32_t cellsPerRow) {
  if (row.offset >= l.extent.size) return row;
  bool holds = piece.text.bytes && row.offset >= piece.partStart && row.offset - piece.partStart < piece.text.size;
  if (!holds) piece = PieceAt(l, row.offset);
  for (;;) {
    bool cut = false;
    Cursor r =
        NextRowStartWithin(piece.text, {row.offset - piece.partStart, row.column}, cellsPerRow, Safe(piece), &cut);
    // A row longer than a view is cut where its view ends.
    if (!cut || piece.partStart == row.offset) return {piece.partStart + r.offset, r.column};
    piece = PieceAt(l, row.offset);
  }
}

}  // namespace pell::viewer
