// The viewer's layout without a window: where the view stands, which rows
// it shows, and what the window is told to redraw.
#include <gtest/gtest.h>

#include <string>

#include "../model/latin1.h"
#include "../model/view_copies.h"
#include "Hex.h"
#include "Relayout.h"
#include "Rows.h"
#include "Screen.h"
#include "Scrolling.h"

using namespace pell::viewer;

namespace {

// A layout of `text` in a window of `rows` x `cols` cells.
struct Fixture {
  std::string text;
  Document doc;
  Layout l;

  Fixture(std::string t, uint32_t rows, uint32_t cols, bool wrap = false) : text(std::move(t)) {
    EXPECT_TRUE(OpenDocument(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()), doc));
    StartLayout(l, &doc, Latin1(), false);
    l.wrap.on = wrap;
    SetGeometry(l, rows, cols);
    l.damage = Damage{};
  }
  ~Fixture() {
    FreeLayout(l);
    CloseDocument(doc);
  }

  std::u16string Shown(uint32_t row) const {
    const ShownRow* s = ShownRowAt(l, row);
    return s ? std::u16string(s->text, s->units) : u"<not laid out>";
  }
};

std::string Lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "line " + std::to_string(i) + "\n";
  return s;
}

}  // namespace

TEST(LayoutScrolling, MovesAreClampedToTheEndsAndReportedAsDamage) {
  struct Case {
    const char* name;
    int64_t top, left;
    uint32_t wantTop, wantLeft;
    uint8_t wantBars;
  };
  // 100 lines of at most 7 columns in a window of 10 rows and 4 columns.
  const Case cases[] = {
      {"down a page", 10, 0, 10, 0, kVert},  {"past the end", 1000000, 0, 90, 0, kVert},
      {"above the start", -5, 0, 0, 0, 0},   {"right past the widest line", 0, 50, 0, 3, kHorz},
      {"both", 95, 2, 90, 2, kVert | kHorz},
  };
  for (const Case& c : cases) {
    Fixture f(Lines(100), 10, 4);
    ScrollTo(f.l, c.top, c.left);
    EXPECT_EQ(f.l.top, c.wantTop) << c.name;
    EXPECT_EQ(f.l.left, c.wantLeft) << c.name;
    EXPECT_EQ(f.l.damage.bars, c.wantBars) << c.name;
    EXPECT_EQ(f.l.damage.movedRows, -int64_t(c.wantTop)) << c.name;
    EXPECT_EQ(f.l.damage.movedCols, -int64_t(c.wantLeft)) << c.name;
    BarRange v = VerticalBar(f.l);
    EXPECT_EQ(v.max, 99u) << c.name;
    EXPECT_EQ(v.pos, c.wantTop) << c.name;
  }
}

TEST(LayoutScreen, RowsAreRenderedFromTheTopAndTheLeftEdge) {
  // Two rows of six whole cells, and the seventh that the window cuts.
  Fixture f("alpha\n\tbeta\ngamma delta\n", 2, 6);
  ScrollTo(f.l, 1, 2);
  LayOutRows(f.l, 0, 4);
  EXPECT_EQ(f.Shown(0), u"      b");  // the tab's columns 2 to 7
  EXPECT_EQ(f.Shown(1), u"mma del");
  EXPECT_EQ(f.Shown(2), u"");  // below the last line
  EXPECT_EQ(f.Shown(5), u"<not laid out>");
  // A second layout of the same place shows the same: the paint depends on
  // the state only, not on what was painted before.
  std::u16string first = f.Shown(1);
  LayOutRows(f.l, 0, 4);
  EXPECT_EQ(f.Shown(1), first);
}

TEST(LayoutScreen, ATabWiderThanItsBytesIsInTheRangeBeforeAnyPaint) {
  // Two tabs take 16 columns in 3 bytes: the index counts them.
  Fixture f("\t\tx\nab\n", 5, 4);
  EXPECT_EQ(f.l.width, 17u);
  EXPECT_EQ(HorizontalBar(f.l).max, 16u);
  LayOutRows(f.l, 0, 2);
  EXPECT_EQ(f.l.width, 17u);
  EXPECT_FALSE(f.l.damage.bars & kHorz) << "a paint found the range wrong";
}

// The left column that shows a row's line end at the right edge: its cells
// past the window's width, none for a line that fits, wrapped or hex rows.
TEST(LayoutScrolling, TheEndOfALineIsShownFromItsCellsPastTheWidth) {
  // 30 Cyrillic letters (60 bytes) after a short line, in 10 columns.
  std::string line;
  for (int i = 0; i < 30; ++i) line += "\xD1\x8F";
  Fixture f("ab\n" + line, 5, 10);
  EXPECT_EQ(f.l.width, 30u);
  EXPECT_EQ(LeftShowingEnd(f.l, 1), 20u);
  EXPECT_EQ(LeftShowingEnd(f.l, 0), 0u);
  EXPECT_EQ(LeftShowingEnd(f.l, 2), 0u) << "no such row";
  SetWrap(f.l, true);
  EXPECT_EQ(LeftShowingEnd(f.l, 1), 0u);
}

TEST(LayoutRelayout, WrapAndHexKeepTheTopOnItsBytes) {
  // Lines of 30 bytes wrap into rows of 8 cells: four rows each.
  std::string text;
  for (int i = 0; i < 40; ++i) text += std::string(29, char('a' + i % 26)) + "\n";
  Fixture f(text, 6, 8);
  ScrollTo(f.l, 10, 0);
  uint32_t top = TopByte(f.l);
  EXPECT_EQ(top, 10u * 30);
  SetWrap(f.l, true);
  EXPECT_EQ(f.l.top, 40u);  // line 10's first row
  EXPECT_EQ(RowCount(f.l), 160u);
  EXPECT_EQ(TopByte(f.l), top);
  EXPECT_EQ(f.l.damage.fromRow, 0u);
  // Each row of a wrapped line is found again from an offset inside it.
  for (uint32_t offset : {0u, 7u, 8u, 29u, 30u, 95u, 1199u}) {
    uint32_t row = RowOfOffset(f.l, offset);
    RowSpan s = RowAt(f.l, row);
    uint32_t base = f.doc.lines.starts[s.line];
    EXPECT_LE(base + s.start.offset, offset) << offset;
    EXPECT_TRUE(s.lastOfLine ? offset <= base + s.text.size + 1 : offset < base + s.end.offset) << offset;
  }
  // Eight columns show rows of 4 bytes; the top one holds byte 300.
  SetHex(f.l, true);
  EXPECT_EQ(f.l.hexPerRow, 4u);
  EXPECT_EQ(f.l.top, top / 4);
  // In 80 columns, rows of 16: the top one holds byte 288, and back in
  // text the top row holds that byte: the third row of line 9.
  SetGeometry(f.l, 6, 80);
  EXPECT_EQ(f.l.hexPerRow, 16u);
  EXPECT_EQ(TopByte(f.l), 288u);
  SetGeometry(f.l, 6, 8);
  SetHex(f.l, false);
  EXPECT_EQ(TopByte(f.l), 9u * 30 + 16);
  EXPECT_EQ(f.l.top, 38u);
}

// A hex row shows as many bytes as the window shows whole (16, 8 or 4), and
// the top row stays on the byte it showed as that changes.
TEST(LayoutHex, RowsShowTheBytesThatFitAndKeepTheTop) {
  struct Case {
    uint32_t cols, perRow, width, rowCount, top;
  };
  // 1000 bytes, the view at byte 480, in ever narrower windows and back.
  const Case cases[] = {
      {80, 16, 76, 63, 30}, {76, 16, 76, 63, 30},  {75, 8, 43, 125, 60},  {73, 8, 43, 125, 60},
      {43, 8, 43, 125, 60}, {42, 4, 27, 250, 120}, {10, 4, 27, 250, 120}, {76, 16, 76, 63, 30},
  };
  Fixture f(std::string(1000, 'x'), 5, 80);
  SetHex(f.l, true);
  ScrollTo(f.l, 30, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cols);
    SetGeometry(f.l, 5, c.cols);
    EXPECT_EQ(f.l.hexPerRow, c.perRow);
    EXPECT_EQ(HorizontalBar(f.l).max, c.width - 1);
    EXPECT_EQ(RowCount(f.l), c.rowCount);
    EXPECT_EQ(f.l.top, c.top);
    EXPECT_EQ(TopByte(f.l), 480u);
    LayOutRows(f.l, 0, 1);
    ASSERT_NE(ShownRowAt(f.l, 0), nullptr);
    EXPECT_EQ(ShownRowAt(f.l, 0)->units, c.width);
  }
}

TEST(LayoutScrolling, ARevealedRangeKeepsItsContextRowsInView) {
  struct Case {
    const char* name;
    uint32_t top, line, context;
    uint32_t wantTop;
  };
  // 100 lines of "line N" in a window of 10 rows.
  const Case cases[] = {
      {"below, no context: the last row", 0, 50, 0, 41},     {"below, three rows under it", 0, 50, 3, 44},
      {"above, three rows over it", 44, 20, 3, 17},          {"in view, away from the edges", 40, 45, 3, 40},
      {"in view, on the last row", 40, 49, 3, 43},           {"near the end, as far as the rows go", 0, 99, 3, 90},
      {"more context than the window holds", 0, 50, 40, 45},
  };
  for (const Case& c : cases) {
    Fixture f(Lines(100), 10, 20);
    ScrollTo(f.l, c.top, 0);
    RevealRange(f.l, f.doc.lines.starts[c.line], f.doc.lines.starts[c.line] + 4, c.context);
    EXPECT_EQ(f.l.top, c.wantTop) << c.name;
  }
}

namespace {

// The same text laid out from one buffer and through views of 40 bytes.
struct TwoLayouts {
  std::string text;
  Copies views;
  Document whole, viewed;
  Layout a, b;  // a over the buffer, b over the views

  TwoLayouts(std::string t, uint32_t rows, uint32_t cols) : text(std::move(t)), views(text, 40, 1) {
    EXPECT_TRUE(OpenDocument(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()), whole,
                             Encoding::Utf8, Latin1()));
    EXPECT_TRUE(OpenDocument(ViewedBytes(views.cache), viewed, Encoding::Utf8, Latin1()));
    for (Layout* l : {&a, &b}) {
      StartLayout(*l, l == &a ? &whole : &viewed, Latin1(), false);
      CompleteIndex(*l);
      SetGeometry(*l, rows, cols);
    }
    b.partMarks.step = 16;
  }
  ~TwoLayouts() {
    FreeLayout(a);
    FreeLayout(b);
    CloseDocument(whole);
    CloseDocument(viewed);
  }
  static std::u16string Shown(Layout& l, uint32_t row) {
    LayOutRows(l, 0, l.rows);
    const ShownRow* s = ShownRowAt(l, row);
    return s ? std::u16string(s->text, s->units) : u"<not laid out>";
  }
};

// A line of 32 pieces of Latin, Greek, CJK, a combining mark and a tab.
std::string ManyViewsLong() {
  std::string s;
  for (int i = 0; i < 32; ++i) {
    s += "ab \xCE\xB1\xE6\x97\xA5";
    s += "e\xCC\x81\t";
    s += std::to_string(i);
    s += ' ';
  }
  return s;
}

}  // namespace

// A line many views long shows the cells of every row, unwrapped at any left
// edge and to its end, and wrapped, as the same line in one piece.
TEST(LayoutLongLine, EveryRowShowsTheCellsOfTheLineInOnePiece) {
  TwoLayouts t(ManyViewsLong() + "\nnext\n", 3, 6);
  ASSERT_GT(t.text.size(), 10 * 40u);
  ASSERT_EQ(t.a.width, t.b.width);
  for (uint32_t left = 0; left <= t.a.width; ++left) {
    ScrollTo(t.a, 0, left);
    ScrollTo(t.b, 0, left);
    EXPECT_EQ(TwoLayouts::Shown(t.b, 0), TwoLayouts::Shown(t.a, 0)) << "left " << left;
  }
  EXPECT_EQ(LeftShowingEnd(t.b, 0), LeftShowingEnd(t.a, 0));
  ScrollTo(t.b, 0, LeftShowingEnd(t.b, 0));
  std::u16string end = TwoLayouts::Shown(t.b, 0);
  EXPECT_EQ(end.substr(end.size() > 3 ? end.size() - 3 : 0), u"31 ") << "the line's end";
  SetWrap(t.a, true);
  SetWrap(t.b, true);
  ASSERT_EQ(RowCount(t.b), RowCount(t.a));
  // Down and back up, so that rows are found both from their marks and on.
  for (int pass = 0; pass < 2; ++pass)
    for (uint32_t k = 0; k < RowCount(t.a); ++k) {
      uint32_t row = pass ? RowCount(t.a) - 1 - k : k;
      ScrollTo(t.a, row, 0);
      ScrollTo(t.b, row, 0);
      EXPECT_EQ(TwoLayouts::Shown(t.b, 0), TwoLayouts::Shown(t.a, 0)) << "wrapped row " << row;
      EXPECT_EQ(TopByte(t.b), TopByte(t.a)) << "wrapped row " << row;
    }
}

// A range far into a long line is revealed where its cells are, unwrapped
// and wrapped.
TEST(LayoutLongLine, ARangePastTheFirstViewsIsRevealed) {
  std::string line = ManyViewsLong();
  TwoLayouts t(line, 3, 6);
  uint32_t from = uint32_t(line.find("\t29 ")) + 1, to = from + 2;
  for (bool wrap : {false, true}) {
    SetWrap(t.a, wrap);
    SetWrap(t.b, wrap);
    RevealRange(t.a, from, to, 0);
    RevealRange(t.b, from, to, 0);
    EXPECT_EQ(t.b.top, t.a.top) << "wrap " << wrap;
    EXPECT_EQ(t.b.left, t.a.left) << "wrap " << wrap;
    uint32_t row = RowOfOffset(t.b, from);
    EXPECT_EQ(row, RowOfOffset(t.a, from)) << "wrap " << wrap;
    EXPECT_NE(TwoLayouts::Shown(t.b, row - t.b.top).find(u"29"), std::u16string::npos) << "wrap " << wrap;
  }
}

// A line wider than a bar's int holds: the horizontal bar counts in pairs
// of columns, its thumb at the last page at the far end, and back.
TEST(LayoutScrolling, ARangePastWhatABarHoldsIsScaled) {
  struct Case {
    const char* name;
    uint32_t width, left;
    uint32_t wantMax, wantPos;
    uint8_t wantShift;
  };
  const Case cases[] = {
      {"fits", 100, 96, 99, 96, 0},
      {"the int's largest", 0x80000000u, 5, 0x7FFFFFFFu, 5, 0},
      {"past it, at the start", 3000000000u, 0, 1499999999u, 0, 1},
      {"past it, inside", 3000000000u, 1001, 1499999999u, 500, 1},
      {"past it, at the end", 3000000000u, 3000000000u - 4, 1499999999u, 1499999998u, 1},
  };
  for (const Case& c : cases) {
    Fixture f("a\n", 5, 4);
    f.l.width = c.width;
    f.l.left = c.left;
    BarRange r = HorizontalBar(f.l);
    EXPECT_EQ(r.max, c.wantMax) << c.name;
    EXPECT_EQ(r.pos, c.wantPos) << c.name;
    EXPECT_EQ(r.shift, c.wantShift) << c.name;
    EXPECT_EQ(BarPlace(f.l, false, int(r.pos)), c.left - (c.left % 2 && c.wantShift ? 1 : 0)) << c.name;
  }
}
