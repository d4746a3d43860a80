// A line many views long read a part at a time answers as the same line in
// one piece: the cell of every column and of every byte, the starts of its
// wrapped rows and their cells, where characters, tabs and marks cross the
// views' edges; with marks and without.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "LineParts.h"
#include "SelectionText.h"
#include "Wrap.h"
#include "double_byte.h"
#include "latin1.h"
#include "view_copies.h"

namespace pell::viewer {
bool operator==(Cursor a, Cursor b) { return a.offset == b.offset && a.column == b.column; }
std::ostream& operator<<(std::ostream& os, Cursor c) { return os << "{" << c.offset << ", " << c.column << "}"; }
}  // namespace pell::viewer

using namespace pell::viewer;

namespace {

const uint8_t* U(const std::string& b) { return reinterpret_cast<const uint8_t*>(b.data()); }

template <typename S>
S Times(const S& piece, int n) {
  S s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

struct PartCase {
  friend void PrintTo(const PartCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::string line;  // one line, no line end
  Encoding encoding;
  bool pairs = false;  // 8-bit text in the double-byte page
};

class LinePartsTest : public ::testing::TestWithParam<PartCase> {
 protected:
  // The line read through views of `viewSize` bytes, its marks every 16.
  struct Viewed {
    std::string text;  // first: the views copy from it
    Copies views;
    Document doc;
    PartMarks marks;
    Viewed(const PartCase& c, uint32_t viewSize) : text(Text(c)), views(text, viewSize, 1) {
      EXPECT_TRUE(OpenDocument(ViewedBytes(views.cache), doc, c.encoding, Page(c)));
      marks.step = 16;
    }
    ~Viewed() {
      FreePartMarks(marks);
      CloseDocument(doc);
    }
    LongLine Line(const PartCase& c, bool withMarks) {
      return {&doc, ExtentOf(doc, 0), Page(c), withMarks ? &marks : nullptr};
    }
  };
  static const CodePage* Page(const PartCase& c) { return c.pairs ? DoubleByte() : Latin1(); }
  // The line, then a line end and a short line.
  static std::string Text(const PartCase& c) {
    if (c.encoding == Encoding::Utf16LE) return c.line + std::string("\n\0z\0", 4);
    if (c.encoding == Encoding::Utf16BE) return c.line + std::string("\0\n\0z", 4);
    return c.line + "\nz";
  }
};

TEST_P(LinePartsTest, ColumnsAndOffsetsAreTheWholeLines) {
  const PartCase& c = GetParam();
  Document whole;
  std::string text = Text(c);
  ASSERT_TRUE(OpenDocument(U(text), uint32_t(text.size()), whole, c.encoding, Page(c)));
  Line line = LineAt(whole, 0, Page(c));
  uint32_t columns = LineColumns(line);
  for (uint32_t viewSize : {9u, 13u, 24u}) {
    Viewed v(c, viewSize);
    ASSERT_GT(v.doc.size, 4 * viewSize) << "the line spans many views";
    ASSERT_EQ(ExtentOf(v.doc, 0).size, line.size);
    // Twice with marks (none, then those the first pass left), once without;
    // each column from the start and from the cell before.
    for (int pass = 0; pass < 3; ++pass) {
      LongLine parts = v.Line(c, pass < 2);
      Cursor before;
      for (uint32_t col = 0; col <= columns + 1; ++col) {
        Cursor want = SeekColumn(line, col, Cursor{});
        EXPECT_EQ(LongSeekColumn(parts, col, Cursor{}), want) << "column " << col << ", views of " << viewSize;
        EXPECT_EQ(LongSeekColumn(parts, col, before), SeekColumn(line, col, before)) << "column " << col;
        before = want;
      }
      EXPECT_EQ(LongSeekColumn(parts, kNone, Cursor{}).column, columns);
      for (uint32_t at = 0; at <= line.size + 1; ++at)
        EXPECT_EQ(LongSeekOffset(parts, at, Cursor{}), SeekOffset(line, at, Cursor{}))
            << "byte " << at << ", views of " << viewSize;
    }
    // The text of a selection from a cell on, within the line and past its end.
    for (Cursor from; from.offset < line.size; from = NextCell(line, from))
      for (uint32_t to : {from.offset + 1, from.offset + 9, line.size, uint32_t(whole.size)}) {
        std::u16string a(size_t(2 * whole.size), u'?'), b(size_t(2 * whole.size), u'?');
        a.resize(SelectionText(whole, from.offset, to, Page(c), a.data()));
        b.resize(SelectionText(v.doc, from.offset, to, Page(c), b.data()));
        EXPECT_EQ(b, a) << "bytes " << from.offset << " to " << to << ", views of " << viewSize;
      }
  }
  CloseDocument(whole);
}

TEST_P(LinePartsTest, WrappedRowsAndTheirCellsAreTheWholeLines) {
  const PartCase& c = GetParam();
  Document whole;
  std::string text = Text(c);
  ASSERT_TRUE(OpenDocument(U(text), uint32_t(text.size()), whole, c.encoding, Page(c)));
  Line line = LineAt(whole, 0, Page(c));
  // A row reads its bytes from one view: views hold a row of 5 cells.
  Viewed v(c, 40);
  LongLine parts = v.Line(c, false);
  for (uint32_t cellsPerRow : {3u, 5u}) {
    // The walk first: a part is good until the next is read.
    std::vector<Cursor> starts{Cursor{}};
    LinePiece piece;
    for (Cursor want, got; want.offset < line.size;) {
      want = NextRowStart(line, want, cellsPerRow);
      got = LongNextRowStart(parts, piece, got, cellsPerRow);
      ASSERT_EQ(got, want) << "row " << starts.size() << " of " << cellsPerRow;
      starts.push_back(got);
    }
    // Each row's cells drawn from the part that begins at its start.
    for (size_t row = 0; row + 1 < starts.size(); ++row) {
      Cursor at = starts[row];
      LinePiece own = PieceAt(parts, at.offset);
      char16_t a[64], b[64];
      uint32_t n = RenderCells(line, at, at.column, cellsPerRow, a);
      uint32_t m = RenderCells(own.text, {0, at.column}, at.column, cellsPerRow, b);
      EXPECT_EQ(std::u16string(b, m), std::u16string(a, n)) << "row " << row << " of " << cellsPerRow;
    }
  }
  CloseDocument(whole);
}

std::string Utf16(const std::u16string& s, bool big) {
  std::string out;
  for (char16_t u : s) {
    char lo = char(u & 0xFF), hi = char(u >> 8);
    out += big ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

// Pieces whose lengths do not divide the views', so that every kind of
// character meets an edge at every byte of it.
INSTANTIATE_TEST_SUITE_P(
    ManyViewsLong, LinePartsTest,
    ::testing::Values(
        PartCase{"ascii_words", Times(std::string("ab cde fghij "), 11), Encoding::Ansi},
        PartCase{"tabs", Times(std::string("a\tbc\t\td e"), 12), Encoding::Ansi},
        PartCase{"utf8_mixed", Times(std::string("a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E x\tq"), 8), Encoding::Utf8},
        PartCase{"utf8_marks_and_wide", Times(std::string("e\xCC\x81\xCC\x82\xE6\x97\xA5 \xE6\x9C\xAC"), 9),
                 Encoding::Utf8},
        PartCase{"utf8_invalid", Times(std::string("a\xE2\x82 \xF0\x9D\x84\xC3"), 14), Encoding::Utf8},
        PartCase{"utf16le", Utf16(Times(std::u16string(u"a\u00E9\u20AC\U0001D11E\t\u65E5 "), 8), false),
                 Encoding::Utf16LE},
        PartCase{"utf16be", Utf16(Times(std::u16string(u"b\u0301\U0001D11E \u65E5\t"), 8), true), Encoding::Utf16BE},
        PartCase{"double_byte", Times(std::string("a\x81\x41 b\x9F\x50\x82\t"), 12), Encoding::Ansi, true}),
    [](const ::testing::TestParamInfo<PartCase>& i) { return std::string(i.param.name); });

}  // namespace
