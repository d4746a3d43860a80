// The rows of a view and what each shows.
#include "Rows.h"

#include "Cells.h"
#include "Hex.h"
#include "WrapRows.h"

namespace pell::viewer {

namespace {

// The cell at the window's left edge; a long line resumes from where its
// last walk began.
Cursor LeftEdgeOf(Layout& l, const Line& line, uint32_t index) {
  if (line.size <= kLongLine) return SeekColumn(line, l.left, Cursor{});
  ResumePoint& r = l.resume[index % kResumePoints];
  Cursor from = r.line == index ? r.at : Cursor{};
  r.line = index;
  r.at = SeekColumn(line, l.left, from);
  return r.at;
}

// The row read from part `p` of its line, which begins at a cell of that column.
RowSpan FromPiece(RowSpan s, const LinePiece& p, uint32_t column) {
  s.text = p.text;
  s.partStart = p.partStart;
  s.partLast = p.last;
  s.start = {0, column};
  s.end = {p.text.size, kNone};
  return s;
}

// A line longer than a view: the part from the cell at the left edge.
RowSpan LongRowAt(Layout& l, RowSpan s, const LineExtent& e) {
  LongLine line{l.doc, e, l.page, &l.partMarks};
  ResumePoint& r = l.resume[s.line % kResumePoints];
  Cursor from = r.line == s.line ? r.at : Cursor{};
  r.line = s.line;
  r.at = LongSeekColumn(line, l.left, from);
  s.firstCol = l.left;
  return FromPiece(s, PieceAt(line, r.at.offset), r.at.column);
}

}  // namespace

uint32_t RowCount(const Layout& l) {
  if (l.hex) return HexRowCount(l.doc->size, l.hexPerRow);
  return l.wrap.on ? l.wrap.total : l.doc->lines.count;
}

uint32_t MaxTop(const Layout& l) {
  uint32_t n = RowCount(l);
  return n > l.rows ? n - l.rows : 0;
}

uint32_t WidthOf(const Layout& l) { return l.wrap.on ? 0 : l.width; }

uint32_t RowCells(const Layout& l) { return l.cols + 1 < kMaxCells ? l.cols + 1 : kMaxCells; }

uint32_t MaxLeft(const Layout& l) { return WidthOf(l) > l.cols ? WidthOf(l) - l.cols : 0; }

RowSpan RowAt(Layout& l, uint32_t row) {
  const Document& doc = *l.doc;
  if (l.wrap.on) return WrapRowAt(l.wrap, doc, l.page, row);
  RowSpan s;
  bool known = row < doc.lines.count;
  if (!known && (row != doc.lines.count || IndexComplete(doc))) return s;
  s.line = row;
  LineExtent e = ExtentOf(doc, row);
  s.text = LinePart(doc, e, 0, l.page);
  if (s.text.size < e.size) return LongRowAt(l, s, e);
  s.start = LeftEdgeOf(l, s.text, row);
  s.firstCol = l.left;
  s.end = {s.text.size, kNone};
  return s;
}

FileOffset TopByte(Layout& l) {
  if (l.hex) return FileOffset(l.top) * l.hexPerRow;
  RowSpan s = RowAt(l, l.top);
  // Below the last line (an empty file): the end.
  if (s.line == kNone) return l.doc->size;
  return LineStart(*l.doc, s.line) + (l.wrap.on ? s.partStart + s.start.offset : 0);
}

uint32_t RowOfOffset(Layout& l, FileOffset offset) {
  // Hex rows past 2^32 - 2 are not counted (HexRowCount).
  if (l.hex) return offset / l.hexPerRow < kNone ? uint32_t(offset / l.hexPerRow) : kNone - 1;
  CompleteIndex(l);
  const Document& doc = *l.doc;
  if (!doc.lines.count) return 0;
  uint32_t index = LineOfOffset(doc, offset);
  return l.wrap.on ? WrapRowOfOffset(l.wrap, doc, l.page, index, offset) : index;
}

Cursor CellOfOffset(Layout& l, uint32_t line, uint32_t rel, Cursor from) {
  LineExtent e = ExtentOf(*l.doc, line);
  Line text = LinePart(*l.doc, e, 0, l.page);
  if (text.size == e.size) return SeekOffset(text, rel, from);
  return LongSeekOffset({l.doc, e, l.page, &l.partMarks}, rel, from);
}

Cursor CellOfColumn(Layout& l, uint32_t line, uint32_t col) {
  LineExtent e = ExtentOf(*l.doc, line);
  Line text = LinePart(*l.doc, e, 0, l.page);
  if (text.size == e.size) return SeekColumn(text, col, Cursor{});
  return LongSeekColumn({l.doc, e, l.page, &l.partMarks}, col, Cursor{});
}

RowSpan PartFrom(Layout& l, RowSpan s, Cursor cell) {
  return FromPiece(s, PieceAt({l.doc, ExtentOf(*l.doc, s.line), l.page, nullptr}, cell.offset), cell.column);
}

uint32_t ColumnsOfLine(Layout& l, uint32_t line) {
  LineExtent e = ExtentOf(*l.doc, line);
  Line text = LinePart(*l.doc, e, 0, l.page);
  if (text.size == e.size) return LineColumns(text);
  return LongSeekColumn({l.doc, e, l.page, &l.partMarks}, kNone, Cursor{}).column;
}

void TakeGrowth(Layout& l, uint32_t linesBefore) {
  if (l.hex) return;  // its rows and width follow the file's size
  const Document& doc = *l.doc;
  if (doc.lines.count != linesBefore) l.damage.bars |= kVert;
  uint32_t widest = KnownWidth(doc);
  if (widest > l.width) {
    l.width = widest;
    l.damage.bars |= kHorz;
  }
  uint64_t firstBlank = uint64_t(linesBefore) + 1;
  if (doc.lines.count != linesBefore && firstBlank <= uint64_t(l.top) + l.rows) {
    uint32_t from = firstBlank > l.top ? uint32_t(firstBlank - l.top) : 0;
    if (from < l.damage.fromRow) l.damage.fromRow = from;
  }
}

void CompleteIndex(Layout& l) {
  if (l.hex) return;
  uint32_t before = l.doc->lines.count;
  LineCount(*l.doc);
  TakeGrowth(l, before);
}

// Nothing here waits or lets other messages in.
bool IndexStep(Layout& l) {
  Document& doc = *l.doc;
  if (!IndexComplete(doc)) {
    uint32_t before = doc.lines.count;
    ExtendIndex(doc, kIndexStep);
    TakeGrowth(l, before);
  }
  return IndexComplete(doc);
}

}  // namespace pell::viewer
