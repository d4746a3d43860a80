// A document whose bytes lie past 4 GiB answers as the same bytes at the
// start of a file, offsets moved by as much: line starts, the line of an
// offset, search, selected text and hex rows, where lines, line ends and
// matches cross a multiple of 2^32. The bytes lie in views of a few bytes
// at [base, base + size), opened from there as if all before were a BOM.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "Hex.h"
#include "Matcher.h"
#include "SelectionText.h"
#include "ascii_tables.h"
#include "latin1.h"
#include "view_copies.h"

using namespace pell::viewer;

namespace {

using Bytes = std::string;

constexpr FileOffset kGiB4 = FileOffset(1) << 32;

// `at` bytes of plain text, then `tail`: the tail's first byte lands on
// `at` past the base.
Bytes Lead(uint32_t at, const Bytes& tail) {
  Bytes b;
  for (uint32_t i = 0; i < at; ++i) b += i % 9 == 8 ? '\n' : char('a' + i % 7);
  return b + tail;
}

Bytes Wide(const std::string& ascii) {
  Bytes b;
  for (char c : ascii) b += Bytes{c, '\0'};
  return b;
}

struct FarCase {
  friend void PrintTo(const FarCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Bytes bytes;
  Bytes pattern;  // in the document's encoding
  Encoding encoding = Encoding::Ansi;
};

// Each text's 96th byte falls on a multiple of 2^32 (the bases below
// are 96 before one).
const FarCase kCases[] = {
    {"ShortLinesAcross", Lead(90, "ab\ncd\nef\ngh\nij\n"), "d\ne"},
    {"CrLfSplitByTheBoundary", Lead(95, "\r\nnext line\r\nlast\r\n"), "\r\nnext"},
    {"LineStartsOnTheBoundary", Lead(95, "\nfirst past\nsecond\n"), "first"},
    {"BareCrOnTheBoundary", Lead(95, "\rafter a CR\rand more"), "\ra"},
    {"LongLineAcross", Lead(40, std::string(120, 'q') + "\nend"), "qq\ne"},
    {"NoLineEndAtTheEnd", Lead(100, "tail without end"), "without"},
    {"Utf16Across", Wide(std::string(47, 'w') + "\r\nab\ncd\r\nef\n"), Wide("b\nc"), Encoding::Utf16LE},
};

struct Opened {
  Copies views;
  Document doc;
  Opened(const Bytes& b, FileOffset base, Encoding e, uint32_t maxEntries) : views(b, 16, 4, base) {
    doc.scan.maxEntries = maxEntries;
    EXPECT_TRUE(OpenDocumentFrom(ViewedBytes(views.cache), base, doc, e, Latin1()));
    LineCount(doc);
  }
  ~Opened() { CloseDocument(doc); }
};

std::u16string Selected(const Document& d, FileOffset from, FileOffset to) {
  std::u16string s(size_t(2 * (to - from) + 2), u'\0');
  s.resize(SelectionText(d, from, to, Latin1(), s.data()));
  return s;
}

// A hex row's bytes and characters, without its offset.
std::u16string HexBody(const ByteSource& b, uint32_t row) {
  char16_t text[kHexRowWidth + 1] = {};
  HexRow(b, row, text);
  return std::u16string(text + HexDigitsColumn(0), text + kHexRowWidth);
}

class FarOffsetsTest : public ::testing::TestWithParam<FarCase> {};

TEST_P(FarOffsetsTest, AnswerAsAtTheStart) {
  const FarCase& c = GetParam();
  uint32_t n = uint32_t(c.bytes.size());
  // Unthinned, and thinned to every 4th start, past one step of the high
  // part and past a second; and with the text's first byte the last below
  // 4 GiB.
  for (uint32_t maxEntries : {0xFFFFFFFFu, 3u}) {
    for (FileOffset base : {kGiB4 - 96, 2 * kGiB4 - 96, kGiB4 - 1}) {
      SCOPED_TRACE(testing::Message() << "base " << base << ", most entries " << maxEntries);
      // The low copy starts as far into a view as the far one: a line longer
      // than a view shows as much of itself in both.
      FileOffset lowBase = base % 16, shift = base - lowBase;
      Opened low(c.bytes, lowBase, c.encoding, maxEntries), past(c.bytes, base, c.encoding, maxEntries);
      const Document &a = low.doc, &b = past.doc;
      ASSERT_EQ(b.lines.count, a.lines.count);
      ASSERT_EQ(b.lines.shift, a.lines.shift);
      for (uint32_t i = 0; i <= a.lines.count; ++i) {
        EXPECT_EQ(LineStart(b, i), LineStart(a, i) + shift) << "line " << i;
        if (i < a.lines.count) {
          EXPECT_EQ(LineAt(b, i, Latin1()).size, LineAt(a, i, Latin1()).size) << "line " << i;
        }
      }
      for (uint32_t k = 0; k <= n; ++k)
        EXPECT_EQ(LineOfOffset(b, base + k), LineOfOffset(a, lowBase + k)) << "offset " << k;
      SearchPattern p{reinterpret_cast<const uint8_t*>(c.pattern.data()), uint32_t(c.pattern.size()), true, false,
                      &AsciiTables()};
      for (uint32_t k = 0; k <= n; k += 5) {
        for (bool back : {false, true}) {
          Match ma, mb;
          bool fa = FindMatch(a, p, lowBase + k, back, ma), fb = FindMatch(b, p, base + k, back, mb);
          ASSERT_EQ(fb, fa) << "from " << k << (back ? " back" : "");
          if (fa) {
            EXPECT_EQ(mb.start, ma.start + shift) << "from " << k << (back ? " back" : "");
            EXPECT_EQ(mb.end, ma.end + shift) << "from " << k << (back ? " back" : "");
          }
        }
      }
      for (uint32_t from : {0u, 60u, 94u, 95u, 96u, 97u})
        for (uint32_t to : {96u, 97u, 120u, n})
          if (from < to) {
            EXPECT_EQ(Selected(b, base + from, base + to), Selected(a, lowBase + from, lowBase + to))
                << from << ".." << to;
          }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FarOffsetsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Hex rows past 4 GiB: the same bytes, and an offset of nine digits where
// it needs them; the row before 4 GiB keeps its eight.
TEST(FarHexRowsTest, ShowTheBytesAndTheirOffset) {
  Bytes bytes = Lead(200, "");
  Copies lowViews(bytes, 16, 4), pastViews(bytes, 16, 4, kGiB4 - 96);
  ByteSource low = ViewedBytes(lowViews.cache), past = ViewedBytes(pastViews.cache);
  uint32_t first = uint32_t((kGiB4 - 96) / kHexRowBytes);
  struct {
    uint32_t row;  // of the text
    const char* offset;
  } rows[] = {{0, "FFFFFFA0  "}, {5, "FFFFFFF0  "}, {6, "100000000 "}, {7, "100000010 "}, {12, "100000060 "}};
  for (const auto& r : rows) {
    EXPECT_EQ(HexBody(past, first + r.row), HexBody(low, r.row)) << "row " << r.row;
    char16_t text[kHexRowWidth + 1] = {};
    HexRow(past, first + r.row, text);
    std::u16string expected(r.offset, r.offset + HexDigitsColumn(0));
    EXPECT_EQ(std::u16string(text, text + HexDigitsColumn(0)), expected) << "row " << r.row;
  }
  EXPECT_EQ(HexRowCount(past.size), first + 13);
}

}  // namespace
