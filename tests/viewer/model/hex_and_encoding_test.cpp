// The viewer's hex rows and encoding choices by table: which files are not
// text, the rows of a hex view, the text a copy of a byte range takes, and a
// document opened with the encoding the user chose.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Cells.h"
#include "Hex.h"
#include "latin1.h"

using namespace pell::viewer;

namespace {

using Bytes = std::string;

// Checks the viewer's hex layout and encoding functions on byte strings, with tables for the cases
// and plain tests for column arithmetic. U hands over a string's bytes without a copy, so the
// string must outlive their use. Row formats one hex row, and Counting makes bytes that can be
// told from their position. The range test joins Row's results into the text it expects, so it
// relies on the row table to prove the rows themselves. The encoding test opens a Document, reads
// its lines through Shown and closes it.
const uint8_t* U(const Bytes& b) { return reinterpret_cast<const uint8_t*>(b.data()); }

struct BinaryCase {
  // GoogleTest finds this by argument-dependent lookup and prints a case by its name; otherwise it
  // would dump the struct's raw bytes.
  friend void PrintTo(const BinaryCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  // A literal alone converts only up to its first NUL, so rows with NULs inside pass an explicit
  // length.
  Bytes bytes;
  bool binary;
};

class LooksBinaryTest : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(LooksBinaryTest, Sniffs) {
  const BinaryCase& c = GetParam();
  EXPECT_EQ(LooksBinary(U(c.bytes), uint32_t(c.bytes.size())), c.binary);
}

// A NUL or a control such as 0x01, 0x07 or 0x1F makes a file binary; tab, line ends, form feed,
// backspace, escape and 0x1A do not, nor do 0x7F and high bytes. A BOM at the start settles for
// text whatever NULs follow, while UTF-16 without one counts as binary. Only the first 4,096 bytes
// are looked at: a NUL at index 4095 is seen, one at 4096 is not. Literals are split after some
// escapes because a following "a" would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Table, LooksBinaryTest,
    ::testing::Values(BinaryCase{"Empty", "", false}, BinaryCase{"PlainText", "one\r\ntwo\n", false},
                      BinaryCase{"HarmlessControls", "a\tb\fc\x1b[1mbold\x1b[0m_\bx\r\n\x1a", false},
                      BinaryCase{"Nul", Bytes("ab\0cd", 5), true}, BinaryCase{"OnlyNuls", Bytes(100, '\0'), true},
                      BinaryCase{"Bell", "ding\a", true}, BinaryCase{"StartOfHeading", "\x01x", true},
                      BinaryCase{"UnitSeparator", "x\x1f", true}, BinaryCase{"Utf8WithoutBom", "caf\xC3\xA9\n", false},
                      BinaryCase{"AnsiHighBytes", "caf\xE9 \x80\x81\xFF", false}, BinaryCase{"Delete", "x\x7f", false},
                      BinaryCase{"Utf8BomThenNul",
                                 Bytes("\xEF\xBB\xBF"
                                       "a\0",
                                       5),
                                 false},
                      BinaryCase{"Utf16LeBom",
                                 Bytes("\xFF\xFE"
                                       "a\0b\0",
                                       6),
                                 false},
                      BinaryCase{"Utf16BeBom", Bytes("\xFE\xFF\0a\0b", 6), false},
                      BinaryCase{"Utf16LeWithoutBom", Bytes("a\0b\0", 4), true},
                      BinaryCase{"NulAtEndOfSample", Bytes(4095, 'x') + Bytes(1, '\0'), true},
                      BinaryCase{"NulPastTheSample", Bytes(4096, 'x') + Bytes(1, '\0'), false}),
    [](const auto& info) { return std::string(info.param.name); });

std::u16string Row(const Bytes& b, uint32_t row, uint32_t perRow = kHexRowBytes) {
  std::u16string out(kHexRowWidth + 8, u'#');
  uint32_t n = HexRow(U(b), uint32_t(b.size()), row, out.data(), perRow);
  // A short last row may be narrower than the full width, so this is an upper bound; the exact
  // text is compared by the caller.
  EXPECT_LE(n, HexRowWidth(perRow));
  out.resize(n);
  return out;
}

// Byte i is from + i, wrapped at 256. Counting(40, 0x30) therefore starts its second row of 16
// with 0x40, and a row taken from the wrong place shows other digits.
Bytes Counting(uint32_t n, uint32_t from = 0) {
  Bytes b;
  for (uint32_t i = 0; i < n; ++i) b += char((from + i) & 0xFF);
  return b;
}

struct RowCase {
  friend void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Bytes bytes;
  uint32_t row;
  std::u16string shown;
  // Last and defaulted, so that rows of the usual width leave it out.
  uint32_t perRow = kHexRowBytes;
};

class HexRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(HexRowTest, Formats) {
  const RowCase& c = GetParam();
  EXPECT_EQ(Row(c.bytes, c.row, c.perRow), c.shown);
}

// The offset is the row number times the bytes per row: row 3 of 4 bytes is 0000000C. Bytes
// outside 0x20 to 0x7E show as dots. A short row pads its digits, so the characters keep their
// column, but adds nothing after the last character. Only rows of 16 have the extra space between
// the eighth and ninth byte. FarOffset really builds some 11 million bytes, to fill six digits of
// the offset.
INSTANTIATE_TEST_SUITE_P(
    Table, HexRowTest,
    ::testing::Values(RowCase{"FullAscii", "ABCDEFGHIJKLMNOP", 0,
                              u"00000000  41 42 43 44 45 46 47 48  49 4A 4B 4C 4D 4E 4F 50  ABCDEFGHIJKLMNOP"},
                      RowCase{"ControlAndHighBytes", Bytes("\0\x01\x1f \x7e\x7f\x80\xA0\xE9\xFF\t\n\r~ a", 16), 0,
                              u"00000000  00 01 1F 20 7E 7F 80 A0  E9 FF 09 0A 0D 7E 20 61  ... ~........~ a"},
                      RowCase{"SecondRowOffset", Counting(40, 0x30), 1,
                              u"00000010  40 41 42 43 44 45 46 47  48 49 4A 4B 4C 4D 4E 4F  @ABCDEFGHIJKLMNO"},
                      RowCase{"PartialLastRow", Counting(19, 0x30), 1,
                              u"00000010  40 41 42                                          @AB"},
                      RowCase{"PartialPastTheGap", Counting(26, 0x30), 1,
                              u"00000010  40 41 42 43 44 45 46 47  48 49                    @ABCDEFGHI"},
                      RowCase{"OneByte", "z", 0, u"00000000  7A                                                z"},
                      RowCase{"FarOffset", Counting(0xABCDF0), 0xABCDE0 / 16,
                              u"00ABCDE0  E0 E1 E2 E3 E4 E5 E6 E7  E8 E9 EA EB EC ED EE EF  ................"},
                      RowCase{"EightBytes", Counting(20, 0x30), 1, u"00000008  38 39 3A 3B 3C 3D 3E 3F  89:;<=>?", 8},
                      RowCase{"EightPartial", Counting(20, 0x30), 2, u"00000010  40 41 42 43              @ABC", 8},
                      RowCase{"FourBytes", Counting(20, 0x30), 3, u"0000000C  3C 3D 3E 3F  <=>?", 4},
                      RowCase{"FourPartial", Counting(21, 0x30), 5, u"00000014  44           D", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HexColumns, NameWhereEachByteOfARowShows) {
  std::string bytes;
  for (int i = 0; i < 16; ++i) bytes += char(0x41 + i * 17 % 26);
  const char16_t* digits = u"0123456789ABCDEF";
  for (uint32_t per : {16u, 8u, 4u}) {
    SCOPED_TRACE(per);
    char16_t row[kHexRowWidth];
    uint32_t n = HexRow(reinterpret_cast<const uint8_t*>(bytes.data()), 16, 0, row, per);
    // Fatal, because the loop below reads cells of an array that was never initialized; only a
    // full row has filled them all.
    ASSERT_EQ(n, HexRowWidth(per));
    for (uint32_t i = 0; i < per; ++i) {
      uint8_t b = uint8_t(bytes[i]);
      EXPECT_EQ(row[HexDigitsColumn(i)], digits[b >> 4]) << i;
      EXPECT_EQ(row[HexDigitsColumn(i) + 1], digits[b & 0xF]) << i;
      // The character column needs the row width, as it comes after all the digits; the digit
      // columns are the same for each width.
      EXPECT_EQ(row[HexCharColumn(i, per)], char16_t(b)) << i;
      // The mouse finds each byte where it shows.
      EXPECT_EQ(HexByteAt(HexDigitsColumn(i), per), i);
      EXPECT_EQ(HexByteAt(HexDigitsColumn(i) + 1, per), i);
      EXPECT_EQ(HexByteAt(HexCharColumn(i, per), per), i);
    }
  }
}

// The widest row that fits whole: 76 columns for 16 bytes, 43 for 8, 27 for
// 4, which is also what a narrower window gets.
TEST(HexBytesPerRow, IsTheMostThatFitWhole) {
  // The widths add up from the layout: 10 for the offset and its two spaces, three per byte less
  // one, two spaces, then the characters. Eight bytes make 10 + 23 + 2 + 8 = 43, and sixteen make
  // 10 + 47 + 2 + 16 and one for the middle gap, 76.
  EXPECT_EQ(HexRowWidth(16), 76u);
  EXPECT_EQ(HexRowWidth(8), 43u);
  EXPECT_EQ(HexRowWidth(4), 27u);
  // Each width is tried at its exact fit and one column short: 76 gives 16 and 75 gives 8, 43
  // gives 8 and 42 gives 4.
  for (auto [cols, per] : std::vector<std::pair<uint32_t, uint32_t>>{
           {200, 16}, {76, 16}, {75, 8}, {73, 8}, {43, 8}, {42, 4}, {27, 4}, {26, 4}, {1, 4}})
    EXPECT_EQ(HexBytesPerRow(cols), per) << cols;
}

// Where a point of a row falls between bytes, for a click or a drag: the
// first digit of a byte and the space before it are before the byte, its
// second digit after it; a character by its nearer edge; the offset before
// the row's first byte, the gap before the characters and past them after
// its last.
struct BoundaryCase {
  friend void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  uint32_t perRow, col;
  // Counts only over a character; on the first digit of a byte the right half still means before
  // it.
  bool rightHalf;
  // A boundary runs from 0 to perRow, one more value than there are bytes.
  uint32_t boundary, byte;  // byte: the one a double-click takes
};

class HexBoundaryTest : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(HexBoundaryTest, IsTheNearestByTheColumnsShown) {
  const BoundaryCase& c = GetParam();
  EXPECT_EQ(HexBoundaryAt(c.col, c.rightHalf, c.perRow), c.boundary);
  EXPECT_EQ(HexByteAt(c.col, c.perRow), c.byte);
}

// In a row of 16, byte i has its digits at 10 + 3i, one further from byte 8 on, and its character
// at 60 + i. So byte 8 starts at 35, and column 34 is the gap, which falls before it. The boundary
// jumps from 16 at column 59 to 0 at the left half of column 60, where the characters start over.
// Rows of 8 have their characters from column 35 and rows of 4 from 23.
INSTANTIATE_TEST_SUITE_P(
    Table, HexBoundaryTest,
    ::testing::Values(
        BoundaryCase{"Offset", 16, 3, true, 0, kNone}, BoundaryCase{"SpaceBeforeTheFirst", 16, 9, true, 0, kNone},
        BoundaryCase{"FirstDigit", 16, 10, true, 0, 0}, BoundaryCase{"SecondDigit", 16, 11, false, 1, 0},
        BoundaryCase{"SpaceBeforeByte2", 16, 15, false, 2, kNone}, BoundaryCase{"AfterByte7", 16, 33, false, 8, kNone},
        BoundaryCase{"TheGapOfEight", 16, 34, false, 8, kNone}, BoundaryCase{"Byte8", 16, 35, false, 8, 8},
        BoundaryCase{"LastSecondDigit", 16, 57, false, 16, 15},
        BoundaryCase{"BeforeTheCharacters", 16, 59, false, 16, kNone},
        BoundaryCase{"FirstCharLeftHalf", 16, 60, false, 0, 0}, BoundaryCase{"FirstCharRightHalf", 16, 60, true, 1, 0},
        BoundaryCase{"LastCharRightHalf", 16, 75, true, 16, 15}, BoundaryCase{"PastTheRow", 16, 90, false, 16, kNone},
        BoundaryCase{"EightLastDigit", 8, 32, false, 8, 7}, BoundaryCase{"EightChar3", 8, 38, false, 3, 3},
        BoundaryCase{"EightPastTheRow", 8, 43, false, 8, kNone}, BoundaryCase{"FourChar1Right", 4, 24, true, 2, 1},
        BoundaryCase{"FourSecondByte", 4, 13, false, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The count rounds up, so one byte over a full row adds a row. The largest size guards the
// rounding: 0xFFFFFFFF + 15 done in 32 bits would wrap to 14 and give no rows.
TEST(HexRowCount, CoversEveryByteOnce) {
  for (auto [size, rows] : std::vector<std::pair<uint32_t, uint32_t>>{
           {0, 0}, {1, 1}, {15, 1}, {16, 1}, {17, 2}, {32, 2}, {33, 3}, {0xFFFFFFFFu, 0x10000000u}})
    EXPECT_EQ(HexRowCount(size), rows) << size;
}

struct RangeCase {
  friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  uint32_t size;
  // Half open: to is the first offset past the range.
  uint32_t from, to;
  std::vector<uint32_t> rows;  // the rows the copy holds
  uint32_t perRow = kHexRowBytes;
};

class HexTextTest : public ::testing::TestWithParam<RangeCase> {};

// A copy takes whole rows as shown, even where the range touches a single byte of one: 15 to 17
// takes all of rows 0 and 1.
TEST_P(HexTextTest, HoldsTheShownRowsOfTheRange) {
  const RangeCase& c = GetParam();
  Bytes b = Counting(c.size, 0x41);
  std::u16string expect;
  for (uint32_t r : c.rows) {
    // Line breaks stand between rows and not after the last, so two full rows of 16 come to 76 + 2
    // + 76 = 154 units.
    if (!expect.empty()) expect += u"\r\n";
    expect += Row(b, r, c.perRow);
  }
  // The length is asked for first to size the buffer, so it must be exactly what HexText then
  // writes.
  uint32_t length = HexTextLength(c.size, c.from, c.to, c.perRow);
  EXPECT_EQ(length, expect.size());
  // Four marks past the announced length show any write beyond it.
  std::u16string out(length + 4, u'#');
  uint32_t n = HexText(U(b), c.size, c.from, c.to, out.data(), c.perRow);
  EXPECT_EQ(n, length);
  EXPECT_EQ(out.substr(n), u"####") << "written past the length";
  out.resize(n);
  EXPECT_EQ(out, expect);
}

// The range is clipped to the file: 30 to 1000 of 40 bytes takes rows 1 and 2. It gives no text
// when from is not below to, or when from is at or past the end. In the 37-byte case with rows of
// 8, offset 30 lies in row 3 (24 to 31), and row 4 holds the last five bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, HexTextTest,
    ::testing::Values(RangeCase{"Empty", 40, 5, 5, {}}, RangeCase{"Backwards", 40, 9, 3, {}},
                      RangeCase{"EmptyFile", 0, 0, 10, {}}, RangeCase{"OneByte", 40, 3, 4, {0}},
                      RangeCase{"WholeRow", 40, 16, 32, {1}}, RangeCase{"AcrossRows", 40, 15, 17, {0, 1}},
                      RangeCase{"ToTheShortLastRow", 40, 20, 40, {1, 2}}, RangeCase{"PastTheEnd", 40, 30, 1000, {1, 2}},
                      RangeCase{"StartPastTheEnd", 40, 40, 50, {}}, RangeCase{"All", 48, 0, 48, {0, 1, 2}},
                      RangeCase{"EightAcrossRows", 40, 7, 17, {0, 1, 2}, 8},
                      RangeCase{"EightToTheShortLastRow", 37, 30, 37, {3, 4}, 8},
                      RangeCase{"FourAll", 10, 0, 10, {0, 1, 2}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

std::u16string Shown(const Document& doc, uint32_t line) {
  Line l = LineAt(doc, line, Latin1());
  // Two UTF-16 units for each of the 256 cells asked for, and one over; the resize below keeps
  // only what was written.
  std::u16string out(2 * 256 + 1, u'#');
  out.resize(RenderCells(l, Cursor{}, 0, 256, out.data()));
  return out;
}

struct ForcedCase {
  friend void PrintTo(const ForcedCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Bytes bytes;
  Encoding forced;
  uint32_t bom;                       // bytes skipped at the start
  std::vector<std::u16string> lines;  // as shown
};

class ForcedEncodingTest : public ::testing::TestWithParam<ForcedCase> {};

TEST_P(ForcedEncodingTest, ReadsTheFileAsChosen) {
  const ForcedCase& c = GetParam();
  Document doc;
  // Fatal, since the checks below read the document's lines. The later ones are not, so
  // CloseDocument is reached even when they fail.
  ASSERT_TRUE(OpenDocument(U(c.bytes), uint32_t(c.bytes.size()), doc, c.forced));
  EXPECT_EQ(doc.encoding, c.forced);
  EXPECT_EQ(doc.bom, c.bom);
  std::vector<std::u16string> lines;
  for (uint32_t i = 0; i < doc.lines.count; ++i) lines.push_back(Shown(doc, i));
  EXPECT_EQ(lines, c.lines);
  // starts has one entry more than there are lines, and that last one is the end of the file,
  // counted from its first byte with the BOM included. For the empty file it is starts[0], 0.
  EXPECT_EQ(doc.lines.starts[doc.lines.count], c.bytes.size());
  CloseDocument(doc);
}

// A BOM is skipped only when it is that of the chosen encoding; otherwise it is read as text. FF
// FE 61 00 read as big-endian gives U+FFFE and U+6100, and EF BB BF 00 read as little-endian gives
// U+BBEF and U+00BF. In the first row E9 is cut short by the line feed: it shows as U+FFFD, and
// the line feed still ends the line. A NUL shows as U+00B7.
INSTANTIATE_TEST_SUITE_P(
    Table, ForcedEncodingTest,
    ::testing::Values(
        ForcedCase{"Utf8OnAnsiText", "caf\xE9\n\xC3\xA9t\xC3\xA9", Encoding::Utf8, 0, {u"caf\uFFFD", u"\u00E9t\u00E9"}},
        ForcedCase{"AnsiOnUtf8Text", "caf\xC3\xA9", Encoding::Ansi, 0, {u"caf\u00C3\u00A9"}},
        ForcedCase{"MatchingUtf8BomSkipped", "\xEF\xBB\xBFx", Encoding::Utf8, 3, {u"x"}},
        ForcedCase{"Utf8BomShownAsAnsi", "\xEF\xBB\xBFx", Encoding::Ansi, 0, {u"\u00EF\u00BB\u00BFx"}},
        ForcedCase{"Utf16LeOnUtf8Bom", Bytes("\xEF\xBB\xBF\0a\0", 6), Encoding::Utf16LE, 0, {u"\uBBEF\u00BFa"}},
        ForcedCase{"Utf16LeOnAnsi", Bytes("h\0i\0\r\0\n\0!\0", 10), Encoding::Utf16LE, 0, {u"hi", u"!"}},
        ForcedCase{"MatchingUtf16LeBomSkipped",
                   Bytes("\xFF\xFE"
                         "a\0",
                         4),
                   Encoding::Utf16LE,
                   2,
                   {u"a"}},
        ForcedCase{"Utf16BeOnLittleEndianBom",
                   Bytes("\xFF\xFE"
                         "a\0",
                         4),
                   Encoding::Utf16BE,
                   0,
                   {u"\uFFFE\u6100"}},
        ForcedCase{"MatchingUtf16BeBomSkipped", Bytes("\xFE\xFF\0a\0\n\0b", 8), Encoding::Utf16BE, 2, {u"a", u"b"}},
        ForcedCase{"AnsiOnUtf16Bom",
                   Bytes("\xFF\xFE"
                         "a\0",
                         4),
                   Encoding::Ansi,
                   0,
                   {u"\u00FF\u00FEa\u00B7"}},
        ForcedCase{"Empty", "", Encoding::Utf16BE, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
