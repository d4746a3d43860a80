// The viewer's text model by table: encodings, line index, decoding, tabs,
// search, words, selection text and wrapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "Matcher.h"
#include "SelectionText.h"
#include "Cells.h"
#include "Hex.h"
#include "Units.h"
#include "Wrap.h"
#include "latin1.h"

using namespace pell::viewer;

namespace {

using Bytes = std::string;

// The pointer borrows the string's own buffer and copies nothing, so the string must outlive
// whatever reads through it and must not be changed meanwhile. A temporary passed here is good
// only until the end of the full expression it stands in.
const uint8_t* U(const Bytes& b) { return reinterpret_cast<const uint8_t*>(b.data()); }

// A single-byte code page with combining marks, as the Vietnamese one has.
const CodePage* WithMarks() {
  // The page is built once, on the first call, and the later calls share it. It starts as a copy
  // of the Latin-1 page, so the shared Latin-1 object keeps its own values.
  static CodePage page = [] {
    CodePage p = *Latin1();
    // Byte 0xCC becomes the combining grave accent, which takes no cell. The text "a\xCC" is thus
    // two bytes in one cell, and three such pairs make the width of 3 that the single-byte mark
    // cases expect.
    p.single[0xCC] = 0x0300;
    // The copied flag goes with a page whose bytes take one cell each. With a mark in the page
    // this no longer holds, and if the flag stayed set, code relying on it could count bytes as
    // cells, 6 instead of 3 for three marked letters.
    p.narrow = false;
    return p;
  }();
  return &page;
}

// A few pairs of the Japanese double-byte code page, among them one whose
// trail byte is a backslash.
char16_t JapanesePair(uint32_t, uint8_t lead, uint8_t trail) {
  // The lead byte goes into the high half of the key and the trail byte into the low half, so 0x95
  // followed by 0x5C is looked up as 0x955C. The shift binds tighter than the bitwise or, so no
  // parentheses are needed. Any pair outside the three gives kInvalid, which the cases for a pair
  // that forms nothing depend on.
  switch (lead << 8 | trail) {
    case 0x955C: return u'\u8868';  // 表
    case 0x8EA6: return u'\u793A';  // 示
    case 0x82A0: return u'\u3042';  // あ
    default: return kInvalid;
  }
}

// Only the three characters of JapanesePair exist as pairs here, but the lead-byte ranges are
// filled in whole. A case can therefore meet a lead byte whose pair is unknown, or one with no
// trail byte after it, as well as a pair that decodes.
const CodePage* Japanese() {
  static CodePage page = [] {
    CodePage p;
    p.pair = JapanesePair;
    for (int b = 0; b < 256; ++b) {
      p.lead[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
      // A lead byte has no meaning alone, so its single entry is kInvalid. The bytes 0xA1 to 0xDF
      // are half-width forms laid out in a row from U+FF61: 0xB1 is 0x10 past 0xA1 and becomes
      // U+FF71. The remaining bytes stand for the character of the same number, the backslash 0x5C
      // among them, though after a lead byte the same value can be a trail byte.
      p.single[b] = p.lead[b] ? kInvalid : b >= 0xA1 && b <= 0xDF ? char16_t(0xFF61 + b - 0xA1) : char16_t(b);
    }
    return p;
  }();
  return &page;
}

// Units are written one by one, so a character beyond U+FFFF goes out as its two surrogates in
// their usual order with only the bytes inside each unit swapped. U+8868 becomes 68 88 in
// little-endian order and 88 68 in big-endian order. The mark at the front is left out for pieces
// of a text, such as an expected line, because it belongs to a document's start alone.
Bytes Utf16(const std::u16string& s, bool bigEndian, bool bom = true) {
  Bytes out;
  if (bom) out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : s) {
    char hi = char(c >> 8), lo = char(c & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

// Keeps a document together with the bytes it was opened on. The constructor first moves the text
// into the member and only then opens the document on that member, so the document points at bytes
// that live as long as it does. The destructor body closes the document before the members go, and
// a test checks ok before it relies on the contents.
struct Doc {
  explicit Doc(Bytes b) : bytes(std::move(b)) { ok = OpenDocument(U(bytes), uint32_t(bytes.size()), doc); }
  ~Doc() { CloseDocument(doc); }
  // Reads the lines the index holds at this moment and asks for no more, so it shows what the open
  // itself has indexed. For the short texts of the tables that is the whole file. It needs a known
  // line number for each LineAt, which the loop's bound gives.
  std::vector<Bytes> Lines() const {
    std::vector<Bytes> out;
    for (uint32_t i = 0; i < doc.lines.count; ++i) {
      Line l = LineAt(doc, i, Latin1());
      // The size is passed along with the pointer because a line may hold NUL bytes: for
      // "a\0b\x01" a string built from the pointer alone would end after the "a".
      out.emplace_back(reinterpret_cast<const char*>(l.bytes), l.size);
    }
    return out;
  }
  Bytes bytes;
  Document doc;
  bool ok = false;
};

struct IndexCase {
  // gtest finds this friend by the type of its argument and prints the case's name in a failure
  // message. Without it the message would dump the raw bytes of the struct.
  friend void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Bytes bytes;
  Encoding encoding;
  std::vector<Bytes> lines;  // each line's bytes without its line end
  // Counted in the units of the encoding, not in bytes: "ab" in UTF-16 is four bytes but 2 here.
  // An odd byte left at the end counts as one more unit, so a line of one UTF-16 "b" and a single
  // byte is three bytes long and measures 2.
  uint32_t longest;
};

// Little-endian units without a mark in front, for what is compared with or placed inside a
// document: expected lines, hand-made lines and tails. A mark there would count as a character of
// the line.
Bytes LE(const std::u16string& s) { return Utf16(s, false, false); }

class LineIndexTest : public ::testing::TestWithParam<IndexCase> {};

// The document is opened without naming an encoding, so the detection runs as well and is checked
// first; the expected lines are bytes in that encoding and would mean little if it were wrong.
TEST_P(LineIndexTest, SplitsLinesAndMeasuresTheLongest) {
  const IndexCase& c = GetParam();
  Doc d(c.bytes);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.doc.encoding, c.encoding);
  EXPECT_EQ(d.Lines(), c.lines);
  EXPECT_EQ(d.doc.lines.longest, c.longest);
  // The starts hold one entry more than there are lines, and that last entry is the end of the
  // file. For "abc\n" the count is 1 and starts[1] is 4; for a file of just a UTF-8 mark the count
  // is 0 and starts[0] is 3. The end of any line can thus be read as the next entry, with no
  // special case for the last.
  EXPECT_EQ(d.doc.lines.starts[d.doc.lines.count], c.bytes.size());
}

// CR LF is one line end, while a CR or an LF without its partner is one too: "\n\n\r\n\r" reads as
// LF, LF, CR LF, CR and gives four empty lines, and "\n\r" gives two. A line end at the end of the
// file opens no further line, and an empty file has none. In the block case the CR lies at offset
// 15 and its LF at 16, so the pair is split by a 16-byte boundary.
INSTANTIATE_TEST_SUITE_P(
    Table, LineIndexTest,
    ::testing::Values(
        IndexCase{"Empty", "", Encoding::Ansi, {}, 0}, IndexCase{"OneLf", "\n", Encoding::Ansi, {""}, 0},
        IndexCase{"OneCr", "\r", Encoding::Ansi, {""}, 0}, IndexCase{"OneCrLf", "\r\n", Encoding::Ansi, {""}, 0},
        IndexCase{"AllLineEnds", "\n\n\r\n\r", Encoding::Ansi, {"", "", "", ""}, 0},
        IndexCase{"CrCrLf", "\r\r\n", Encoding::Ansi, {"", ""}, 0},
        IndexCase{"LfCr", "\n\r", Encoding::Ansi, {"", ""}, 0},
        IndexCase{"NoLineEnd", "abc", Encoding::Ansi, {"abc"}, 3},
        IndexCase{"TrailingLf", "abc\n", Encoding::Ansi, {"abc"}, 3},
        IndexCase{"Mixed", "a\r\nbb\ncCc\rd", Encoding::Ansi, {"a", "bb", "cCc", "d"}, 3},
        IndexCase{"BlankLinesBetween", "ab\r\n\r\ncd\r", Encoding::Ansi, {"ab", "", "cd"}, 2},
        IndexCase{"CrLfAcrossBlocks",
                  Bytes(15, 'x') + "\r\n" + Bytes(31, 'y') + "\r\nz",
                  Encoding::Ansi,
                  {Bytes(15, 'x'), Bytes(31, 'y'), "z"},
                  31},
        IndexCase{"LongLines",
                  Bytes(1000, 'x') + "\n" + Bytes(40, 'y') + "\n" + Bytes(70000, 'z'),
                  Encoding::Ansi,
                  {Bytes(1000, 'x'), Bytes(40, 'y'), Bytes(70000, 'z')},
                  70000},
        IndexCase{"NulAndControlBytes", Bytes("a\0b\x01\n\x1b", 6), Encoding::Ansi, {Bytes("a\0b\x01", 4), "\x1b"}, 4},
        IndexCase{"Utf8BomAlone", "\xEF\xBB\xBF", Encoding::Utf8, {}, 0},
        IndexCase{"Utf8Bom",
                  "\xEF\xBB\xBF"
                  "a\r\nb",
                  Encoding::Utf8,
                  {"a", "b"},
                  1},
        IndexCase{"Utf16LeBomAlone", "\xFF\xFE", Encoding::Utf16LE, {}, 0},
        IndexCase{"Utf16BeBomAlone", "\xFE\xFF", Encoding::Utf16BE, {}, 0},
        IndexCase{"Utf16Le", Utf16(u"ab\r\nc\nd\r", false), Encoding::Utf16LE, {LE(u"ab"), LE(u"c"), LE(u"d")}, 2},
        IndexCase{"Utf16Be",
                  Utf16(u"ab\r\nc", true),
                  Encoding::Utf16BE,
                  {Utf16(u"ab", true, false), Utf16(u"c", true, false)},
                  2},
        // Bytes 0x0A and 0x0D inside other characters end no line.
        IndexCase{"Utf16LeNoFalseLineEnds",
                  Utf16(u"\u0A0D\u0D0A\u0A41", false),
                  Encoding::Utf16LE,
                  {LE(u"\u0A0D\u0D0A\u0A41")},
                  3},
        IndexCase{"Utf16BeNoFalseLineEnds",
                  Utf16(u"\u0A0D\u0D0A", true),
                  Encoding::Utf16BE,
                  {Utf16(u"\u0A0D\u0D0A", true, false)},
                  2},
        IndexCase{"Utf16OddLength", Utf16(u"a\nb", false) + "c", Encoding::Utf16LE, {LE(u"a"), LE(u"b") + "c"}, 2},
        IndexCase{"Utf16OddLengthAfterLineEnd", Utf16(u"a\n", false) + "c", Encoding::Utf16LE, {LE(u"a"), "c"}, 1},
        IndexCase{"Utf16LongLine",
                  Utf16(std::u16string(5000, u'x') + u"\r\n" + u"y", false),
                  Encoding::Utf16LE,
                  {LE(std::u16string(5000, u'x')), LE(u"y")},
                  5000}),
    [](const auto& info) { return std::string(info.param.name); });

// The index counts the cells of every line it finds (tabs to their stops,
// wide characters two, marks none) in the reading the line is shown in,
// which the line's own count of columns must agree with.
struct IndexWidthCase {
  friend void PrintTo(const IndexWidthCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Bytes bytes;
  const CodePage* page;
  // Cells, unlike the longest of the case table above, which counts units. Six Cyrillic letters in
  // UTF-8 are 12 bytes and 6 cells; two ideographs are 6 bytes and 4 cells.
  uint32_t widest;
};

// Row i is the text "row i", with LF after even rows and CR LF after odd ones, so a test can tell
// a line's expected text from its number alone. The result has at least the wanted size and
// overshoots by less than one row. It ends in a line end whenever it is not empty, so what a
// caller appends begins a line of its own.
Bytes ShortLines(uint32_t atLeast) {
  Bytes out;
  for (uint32_t i = 0; out.size() < atLeast; ++i) out += "row " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
  return out;
}

Bytes Repeat(const Bytes& s, int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class IndexWidthTest : public ::testing::TestWithParam<IndexWidthCase> {};

// Three ways of measuring must agree: the width the index gathered while it scanned, the width the
// document reports as known, and the largest count of columns taken from the lines one at a time.
// A disagreement between the first and the last would mean that the index reads characters
// differently from the code that shows them.
TEST_P(IndexWidthTest, CountsTheCellsOfTheWidestLine) {
  const IndexWidthCase& c = GetParam();
  Document doc;
  ASSERT_TRUE(OpenDocument(U(c.bytes), uint32_t(c.bytes.size()), doc, c.page));
  // LineCount takes the index to the end of the file, so it has to come before the widest line is
  // read. Some of the texts are larger than what an open indexes, and their widest line comes
  // last.
  uint32_t lines = LineCount(doc), columns = 0;
  for (uint32_t i = 0; i < lines; ++i) {
    uint32_t n = LineColumns(LineAt(doc, i, c.page));
    columns = n > columns ? n : columns;
  }
  EXPECT_EQ(doc.lines.widest, c.widest);
  EXPECT_EQ(KnownWidth(doc), c.widest);
  EXPECT_EQ(columns, c.widest);
  CloseDocument(doc);
}

// A tab runs to the next multiple of 8: in "a\tb" the letter takes column 0, the tab columns 1 to
// 7 and the last letter column 8, which makes 9. In the double-byte case two wide characters take
// 4 cells, the tab fills up to 8 and the "x" makes 9. The long single line repeats a narrow and a
// wide character 60000 times, 3 cells a time, for 180000.
INSTANTIATE_TEST_SUITE_P(
    Table, IndexWidthTest,
    ::testing::Values(
        IndexWidthCase{"Ascii", "ab\nabcd\r\nabc", Latin1(), 4},
        IndexWidthCase{"TabToItsStop", "a\tb\nabcdefg", Latin1(), 9},
        IndexWidthCase{"Utf8Cyrillic", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\nabcd", Latin1(), 6},
        IndexWidthCase{"Utf8Wide", "\xE8\xA1\xA8\xE7\xA4\xBA\nabc", Latin1(), 4},
        IndexWidthCase{"Utf8Marks",
                       "e\xCC\x81"
                       "e\xCC\x81\na",
                       Latin1(), 2},
        // The reading is decided at the first high byte; the lines after it
        // in the same piece are counted in that reading.
        IndexWidthCase{"Utf8DecidedInThePiece", "a\n\xD1\x8F\n" + Repeat("\xD1\x8F", 6), Latin1(), 6},
        IndexWidthCase{"Utf8AfterTheFirstPart", ShortLines(300 * 1024) + Repeat("\xD1\x8F", 100), Latin1(), 100},
        IndexWidthCase{"Utf8OneLineBeyondTheFirstPart", Repeat("\xD1\x8F\xE8\xA1\xA8", 60000), Latin1(), 180000},
        IndexWidthCase{"Utf16Wide", Utf16(u"\u8868\u793A\u8868\r\nab", false), Latin1(), 6},
        IndexWidthCase{"Utf16BeTab", Utf16(u"a\tb\nxyz", true), Latin1(), 9},
        IndexWidthCase{"Utf16Marks", Utf16(u"e\u0301e\u0301e\u0301\nab", false), Latin1(), 3},
        IndexWidthCase{"DoubleByteWithTab", "\x95\x5C\x8E\xA6\tx\n\xB1\xB2\xB3", Japanese(), 9},
        IndexWidthCase{"DoubleByteHalfWidth", "\xB1\xB2\xB3\xB4\x82\xA0\nab", Japanese(), 6},
        IndexWidthCase{"SingleByteMarks",
                       "a\xCC"
                       "b\xCC"
                       "c\xCC\nab",
                       WithMarks(), 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The vectorised scan must find exactly what the plain loop finds, wherever
// line ends and high bytes fall relative to its 16-byte blocks.
TEST(LineIndexScan, VectorAndScalarAgreeOnRandomText) {
  // A fixed seed makes the same texts on each run, so a failure repeats and the traced round
  // number is enough to find it. The generator relies on unsigned wrap-around and gives its upper
  // bits, because the low bits of such a generator repeat after very few steps; the lowest one
  // simply alternates.
  uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  // An array of single characters rather than a string literal, so that sizeof is the number of
  // choices with no extra terminator. The NUL lets random bytes form UTF-16 line ends, which need
  // a zero byte beside the CR or LF.
  const char alphabet[] = {'a', 'b', '\r', '\n', '\0', '\t', char(0x80), char(0xC3), char(0xA9), char(0x03)};
  for (int round = 0; round < 600; ++round) {
    Bytes text(next() % 200, 'a');
    for (char& c : text) c = alphabet[next() % sizeof alphabet];
    Encoding enc = round % 3 == 0 ? Encoding::Ansi : round % 3 == 1 ? Encoding::Utf16LE : Encoding::Utf16BE;
    // UTF-16 texts start at 0 or 2, as without and with a mark, which also moves the text against
    // the blocks of the scan.
    uint32_t begin = enc == Encoding::Ansi ? 0 : uint32_t(next() % 2) * 2;
    // A text of no bytes or one byte cannot be started at 2, so the start falls back to 0 to keep
    // it within the text.
    if (begin > text.size()) begin = 0;
    LineIndex fast, plain;
    ASSERT_TRUE(BuildLineIndex(U(text), uint32_t(text.size()), begin, enc, fast));
    ASSERT_TRUE(BuildLineIndexScalar(U(text), uint32_t(text.size()), begin, enc, plain));
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(fast.count, plain.count);
    // The comparison takes in the entry after the last line, hence count + 1. It is valid only
    // because the counts were asserted equal just before; with different counts it could read past
    // the shorter array.
    EXPECT_EQ(0, std::memcmp(fast.starts, plain.starts, (fast.count + 1) * sizeof(uint32_t)));
    EXPECT_EQ(fast.longest, plain.longest);
    EXPECT_EQ(fast.widest, plain.widest);
    EXPECT_EQ(fast.firstHigh, plain.firstHigh);
    FreeLineIndex(fast);
    FreeLineIndex(plain);
  }
}

// An index built in pieces cut anywhere ends as the one built at once, and
// between pieces holds only lines whose ends are final: a prefix of the
// whole index, never a line that a later piece takes back.
struct PieceCase {
  friend void PrintTo(const PieceCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Bytes bytes;
  Encoding encoding;
  // The offset where the text begins. The index is built directly here, without opening a
  // document, so nothing detects a mark and the case has to say how many bytes to skip.
  uint32_t begin;
};

// Every piece size from one byte to the whole, from a start estimate too
// small to hold the lines so that the starts also grow between pieces.
void ExpectPiecesAgree(const Bytes& bytes, Encoding encoding, uint32_t begin, uint32_t maxPiece) {
  const uint8_t* d = U(bytes);
  const uint32_t size = uint32_t(bytes.size());
  LineIndex whole;
  ASSERT_TRUE(BuildLineIndex(d, size, begin, encoding, whole));
  for (uint32_t piece = 1; piece <= maxPiece; ++piece) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    LineIndex lines;
    IndexScan scan;
    // The remainder runs the estimate through 1, 2 and 0, so the case of no expected lines is
    // covered along with the small ones.
    ASSERT_TRUE(BeginLineIndex(size, begin, piece % 3, lines, scan));
    uint32_t until = begin, known = 0;
    while (!scan.done) {
      // The limit passed to the scan is a position in the file, not a length, and it may overshoot
      // the end once. With 4 bytes in pieces of 2 the limits are 2, 4 and, if the scan is still
      // not done, 6; being unfinished after that fails here and keeps the loop from running for
      // ever.
      ASSERT_LE(until, size) << "not done at the end";
      until += piece;
      ASSERT_TRUE(ContinueLineIndex(d, size, encoding, until, lines, scan));
      // Lines may only be added from one piece to the next. A CR as the last byte of a piece is
      // where this could go wrong: whether the line ends after it or after a following LF is not
      // known until the next byte is seen.
      ASSERT_GE(lines.count, known);
      ASSERT_LE(lines.count, whole.count);
      known = lines.count;
      // The loop includes the entry at the count itself, which is the start of the line still
      // open. It has to be final too, since that line is shown from there while the scan goes on.
      for (uint32_t i = 0; i <= lines.count && i <= whole.count; ++i)
        ASSERT_EQ(lines.starts[i], whole.starts[i]) << "start " << i << " cut at " << until;
      // The longest and widest so far may take the open line into account, so between pieces they
      // are only bounded by the final values. Equality is asked for once the scan is done.
      EXPECT_LE(lines.longest, whole.longest);
      EXPECT_LE(lines.widest, whole.widest);
    }
    ASSERT_EQ(lines.count, whole.count);
    EXPECT_EQ(0, std::memcmp(lines.starts, whole.starts, (whole.count + 1) * sizeof(uint32_t)));
    EXPECT_EQ(lines.longest, whole.longest);
    EXPECT_EQ(lines.widest, whole.widest);
    EXPECT_EQ(lines.firstHigh, whole.firstHigh);
    EXPECT_EQ(scan.cap, whole.count + 1) << "the finished index keeps more room than its entries";
    FreeLineIndex(lines);
  }
  FreeLineIndex(whole);
}

class PiecewiseIndexTest : public ::testing::TestWithParam<PieceCase> {};

TEST_P(PiecewiseIndexTest, AgreesWithTheWholeForEveryPieceSize) {
  const PieceCase& c = GetParam();
  // One more than the size, so that the last round has a piece larger than the text. It also gives
  // the empty text one round; with the bare size its loop would not run at all and the case would
  // check nothing.
  ExpectPiecesAgree(c.bytes, c.encoding, c.begin, uint32_t(c.bytes.size()) + 1);
}

// The cuts at each byte matter most where several bytes form one thing: CR LF pairs, UTF-8
// sequences of two to four bytes, UTF-16 units and surrogate pairs. The last case begins at offset
// 1, so its units lie at odd offsets and a scan that pairs bytes from even offsets would miss its
// line ends.
INSTANTIATE_TEST_SUITE_P(
    Table, PiecewiseIndexTest,
    ::testing::Values(
        PieceCase{"Empty", "", Encoding::Ansi, 0}, PieceCase{"BomAlone", "\xEF\xBB\xBF", Encoding::Utf8, 3},
        PieceCase{"CrLfPairsAndLoneEnds", "a\r\nb\r\n\r\nc\rd\n\re\r\r\n", Encoding::Ansi, 0},
        PieceCase{"EndsInCr", "abc\r", Encoding::Ansi, 0}, PieceCase{"EndsInCrLf", "abc\r\n", Encoding::Ansi, 0},
        PieceCase{"AcrossBlocks", Bytes(15, 'x') + "\r\n" + Bytes(31, 'y') + "\r\nz\r" + Bytes(20, 'w'), Encoding::Ansi,
                  0},
        PieceCase{"HighBytesLate", Bytes(40, 'a') + "\r\n\xC3\xA9" + Bytes(30, 'b') + "\x80\n", Encoding::Ansi, 0},
        PieceCase{"AfterBom",
                  "\xEF\xBB\xBF"
                  "x\r\ny\r",
                  Encoding::Utf8, 3},
        // Pieces cut the characters whose cells the open line counts so far.
        PieceCase{"Utf8CharactersCut",
                  "\xEF\xBB\xBF"
                  "\xD1\x8F\t\xE8\xA1\xA8\xF0\x9F\x98\x80"
                  "ab\xCC\x81\n\t\xD1\x8F",
                  Encoding::Utf8, 3},
        PieceCase{"Utf16WideCut", Utf16(u"\u8868\t\U0001F600x\u0301\r\n\u8868\u8868", false), Encoding::Utf16LE, 2},
        PieceCase{"Utf16LeCrLf", Utf16(u"ab\r\nc\r\r\nd\n\re\r", false), Encoding::Utf16LE, 2},
        PieceCase{"Utf16BeCrLf", Utf16(u"a\r\n\r\nbb\rc" + std::u16string(12, u'q') + u"\r\n", true), Encoding::Utf16BE,
                  2},
        PieceCase{"Utf16NoFalseLineEnds", Utf16(u"\u0A0D\u0D0A\r\n\u0D00\u000A", false), Encoding::Utf16LE, 2},
        PieceCase{"Utf16OddLength", Utf16(u"a\r\nb\r", false) + "c", Encoding::Utf16LE, 2},
        PieceCase{"Utf16FromOddStart", "x" + LE(u"ab\r\nc\r"), Encoding::Utf16LE, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PiecewiseIndex, AgreesWithTheWholeOnRandomText) {
  uint32_t seed = 777;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  // CR stands in the list twice and so comes up twice as often as the other bytes, which makes
  // runs of CR and pairs with LF common in short texts.
  const char alphabet[] = {'a', '\r', '\n', '\r', char(0x80), '\0', '\t', char(0x30)};
  for (int round = 0; round < 60; ++round) {
    Bytes text(next() % 90, 'a');
    for (char& c : text) c = alphabet[next() % sizeof alphabet];
    Encoding enc = round % 3 == 0 ? Encoding::Ansi : round % 3 == 1 ? Encoding::Utf16LE : Encoding::Utf16BE;
    SCOPED_TRACE("round " + std::to_string(round));
    // Piece sizes up to 40 against texts of at most 89 bytes give many different cuts, from a byte
    // at a time to two or three pieces. The texts begin at 0 in all three encodings.
    ExpectPiecesAgree(text, enc, 0, 40);
  }
}

// The starts grow by the density of lines met so far: from an estimate far
// too small, in pieces or at once, text whose lines come denser or sparser
// later ends as the plain loop's index, with no more room than its entries.
struct DensityCase {
  friend void PrintTo(const DensityCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Bytes bytes;
};

class IndexGrowthTest : public ::testing::TestWithParam<DensityCase> {};

// The plain loop serves as the reference, because this test is about how room is found for the
// starts. The pieces of 4096 bytes make the scan stop and resume between growths; the piece of the
// full size lets it reach the end of the text within one call.
TEST_P(IndexGrowthTest, EndsAsThePlainLoopsIndex) {
  const Bytes& text = GetParam().bytes;
  const uint32_t size = uint32_t(text.size());
  LineIndex plain;
  ASSERT_TRUE(BuildLineIndexScalar(U(text), size, 0, Encoding::Ansi, plain));
  for (uint32_t piece : {4096u, size}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    LineIndex lines;
    IndexScan scan;
    // The estimate of one line is far below the thousands that follow, so the room must grow many
    // times over. A growth that lost or moved an entry would show in the comparison of the starts.
    ASSERT_TRUE(BeginLineIndex(size, 0, 1, lines, scan));
    for (uint32_t until = piece; !scan.done; until += piece)
      ASSERT_TRUE(ContinueLineIndex(U(text), size, Encoding::Ansi, until, lines, scan));
    ASSERT_EQ(lines.count, plain.count);
    EXPECT_EQ(0, std::memcmp(lines.starts, plain.starts, (plain.count + 1) * sizeof(uint32_t)));
    EXPECT_EQ(lines.longest, plain.longest);
    // Room may be taken generously while scanning, but the finished index must be cut to its
    // entries: one per line and one for the end.
    EXPECT_EQ(scan.cap, plain.count + 1);
    FreeLineIndex(lines);
  }
  FreeLineIndex(plain);
}

// In the first case 100 lines of 201 bytes are followed by 20000 of one byte, so the density met
// early is far too low for the rest; the second case turns this round. The last needs 50001
// entries for 50000 bytes, one more than a bound of one entry per byte would allow.
INSTANTIATE_TEST_SUITE_P(
    Table, IndexGrowthTest,
    ::testing::Values(DensityCase{"DenserLater", Repeat(Bytes(200, 'a') + "\n", 100) + Bytes(20000, '\n')},
                      DensityCase{"SparserLater", Repeat("ab\r\n", 5000) + Repeat(Bytes(300, 'c') + "\r\n", 200)},
                      DensityCase{"Even", ShortLines(200 * 1024)},
                      // A line a byte: the most that any density asks for.
                      DensityCase{"EmptyLinesOnly", Bytes(50000, '\n')}),
    [](const auto& info) { return std::string(info.param.name); });

// Reserved pages for the starts, faked on the heap: which pages are
// committed is kept, and a decommitted page is overwritten, so that an
// entry the index still needs there shows.
struct FakePages {
  static constexpr size_t kPage = 4096;
  struct Block {
    // The heap buffer is one page longer than the reservation, which leaves room to move the base
    // up to a page boundary.
    std::vector<uint8_t> raw;
    uint8_t* base;
    size_t bytes;
    std::vector<bool> committed;
  };
  std::vector<Block> blocks;
  bool refuseReserve = false;
  bool refuseCommit = false;
  // The callbacks are static functions that get this object back through the context pointer. The
  // memory therefore refers to this very object, which must stay where it is for as long as an
  // index uses it.
  StartsMemory memory{Reserve, Commit, Decommit, Release, this};

  // The end of a block counts as part of it, so an empty range at the very end of a reservation
  // still finds its block. An address on the ordinary heap finds none, which the test uses to tell
  // whether the starts live in a reservation.
  Block* Find(const void* at) {
    auto* p = static_cast<const uint8_t*>(at);
    for (Block& b : blocks)
      if (p >= b.base && p <= b.base + b.bytes) return &b;
    return nullptr;
  }
  static void* Reserve(void* context, size_t bytes) {
    auto& f = *static_cast<FakePages*>(context);
    if (f.refuseReserve) return nullptr;
    Block b;
    b.raw.resize(bytes + kPage);
    // Rounds the buffer's address up to a page. If it lies 16 bytes past a boundary, the offset is
    // 4080; if it is on a boundary, the inner difference is a full page and the outer remainder
    // turns it into 0.
    b.base = b.raw.data() + (kPage - uintptr_t(b.raw.data()) % kPage) % kPage;
    b.bytes = bytes;
    // The number of pages is rounded up, so 4097 bytes take two. None is committed at first: a
    // reservation gives addresses only.
    b.committed.assign((bytes + kPage - 1) / kPage, false);
    // Moving the block keeps its heap buffer, so the base computed above stays correct, also when
    // the list of blocks grows and moves its elements. A copy would have a buffer of its own and a
    // base pointing into the old one.
    f.blocks.push_back(std::move(b));
    return f.blocks.back().base;
  }
  static bool Commit(void* context, void* at, size_t bytes) {
    auto& f = *static_cast<FakePages*>(context);
    Block* b = f.Find(at);
    // This must be an expectation, since an assertion of gtest returns without a value and cannot
    // stand in a function that returns one. The missing block is therefore handled by the return
    // below.
    EXPECT_TRUE(b && static_cast<uint8_t*>(at) + bytes <= b->base + b->bytes) << "a commit outside a reservation";
    if (f.refuseCommit || !b) return false;
    size_t from = size_t(static_cast<uint8_t*>(at) - b->base);
    // Commits each page the range touches, rounding outwards. For 200 bytes from offset 4000 the
    // range ends at 4200, so pages 0 and 1 are both marked.
    for (size_t pg = from / kPage; pg * kPage < from + bytes; ++pg) b->committed[pg] = true;
    return true;
  }
  static void Decommit(void* context, void* at, size_t bytes) {
    auto& f = *static_cast<FakePages*>(context);
    Block* b = f.Find(at);
    ASSERT_TRUE(b) << "a decommit outside a reservation";
    size_t from = size_t(static_cast<uint8_t*>(at) - b->base);
    // Here the start is rounded up instead, so a page that is only partly given back stays
    // committed with the entries in front of the range. For 10000 bytes from offset 5000 the first
    // page is 2 and the end is 15000, so pages 2 and 3 go and page 1 keeps its contents.
    for (size_t pg = (from + kPage - 1) / kPage; pg * kPage < from + bytes; ++pg) {
      b->committed[pg] = false;
      std::memset(b->base + pg * kPage, 0xEE, kPage);
    }
  }
  static void Release(void* context, void* base) {
    auto& f = *static_cast<FakePages*>(context);
    // The function returns right after erasing, because the erase shifts the later blocks and the
    // loop's index would no longer fit. Only the exact base of a block is accepted; an address
    // inside one is reported as a failure.
    for (size_t i = 0; i < f.blocks.size(); ++i)
      if (f.blocks[i].base == base) return (void)f.blocks.erase(f.blocks.begin() + long(i));
    ADD_FAILURE() << "a release of no reservation";
  }
  // Whole pages, so the result is at least as large as the bytes in use on them.
  size_t CommittedBytes(const Block& b) const {
    return size_t(std::count(b.committed.begin(), b.committed.end(), true)) * kPage;
  }
};

// A large index takes a reservation where one is given, gives back its
// unused tail once whole and holds the same starts as on the heap; without
// one it stays on the heap, and one far larger than its lines need goes
// back whole. A file that grows commits again what was given back.
struct ReservedCase {
  friend void PrintTo(const ReservedCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Bytes bytes;
  // A value below the size makes the test open that many bytes, finish their index and then grow
  // to the whole text.
  uint32_t grownFrom;  // bytes opened first; the whole when it does not grow
  bool refuseReserve, refuseCommit;
  bool reserved;  // whether the finished index lives in a reservation
};

class ReservedStartsTest : public ::testing::TestWithParam<ReservedCase> {};

// The same starts must come out whether they live in reserved pages or on the heap, so both are
// compared with the plain loop's index. Where they live is checked separately, from the document's
// own field and from the blocks the fake still holds.
TEST_P(ReservedStartsTest, HoldsThePlainIndexInTheLeastPages) {
  const ReservedCase& c = GetParam();
  const uint32_t size = uint32_t(c.bytes.size());
  LineIndex plain;
  ASSERT_TRUE(BuildLineIndexScalar(U(c.bytes), size, 0, Encoding::Ansi, plain));
  FakePages pages;
  pages.refuseReserve = c.refuseReserve;
  pages.refuseCommit = c.refuseCommit;
  Document doc;
  // The memory is set before the open, since the first starts are allocated there. The fake is
  // declared before the document and outlives it.
  doc.lines.memory = &pages.memory;
  ASSERT_TRUE(OpenDocument(U(c.bytes), c.grownFrom, doc, Encoding::Ansi));
  if (c.grownFrom < size) {
    // Finishing the index first is what gives the unused tail back, so the growth that follows has
    // to commit pages again. Without this call the growth could meet an index still under way,
    // which is another path.
    LineCount(doc);
    ASSERT_TRUE(GrowDocument(doc, U(c.bytes), size));
  }
  ASSERT_EQ(LineCount(doc), plain.count);
  EXPECT_EQ(0, std::memcmp(doc.lines.starts, plain.starts, (plain.count + 1) * sizeof(uint32_t)));
  EXPECT_EQ(doc.lines.reserved != 0, c.reserved);
  // An index that moved to a larger reservation or to the heap must have released the one it left.
  // One block may remain when the index is reserved and none when it is not.
  EXPECT_EQ(pages.blocks.size(), c.reserved ? 1u : 0u) << "reservations left besides the index's";
  if (FakePages::Block* b = pages.Find(doc.lines.starts)) {
    size_t bytes = size_t(doc.lines.kept) * sizeof(uint32_t);
    EXPECT_EQ(b->base, reinterpret_cast<uint8_t*>(doc.lines.starts));
    // Committed bytes come in whole pages and the loop below asks that each page in use is among
    // them, so staying under the bytes kept plus one page leaves exactly one possible number. For
    // 10000 bytes that is 12288, three pages; four would be 16384 and fail.
    EXPECT_LT(pages.CommittedBytes(*b), bytes + FakePages::kPage) << "the unused tail is still committed";
    for (size_t pg = 0; pg * FakePages::kPage < bytes; ++pg) EXPECT_TRUE(b->committed[pg]) << "page " << pg;
  }
  CloseDocument(doc);
  EXPECT_TRUE(pages.blocks.empty()) << "a reservation outlives its index";
  FreeLineIndex(plain);
}

// A refused reservation and a refused commit must both end on the heap with the right lines. The
// outgrowing case has 2000 lines in its first 602000 bytes and then one per byte, 602000 lines in
// all, and its open stops at 900000, inside the dense part. The sparse ending has 21000 lines in
// 1040000 bytes after a start of one line in two bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, ReservedStartsTest,
    ::testing::Values(ReservedCase{"Reserved", Bytes(400000, '\n'), 400000, false, false, true},
                      ReservedCase{"NoReservationToBeHad", Bytes(400000, '\n'), 400000, true, false, false},
                      ReservedCase{"NoPagesToCommit", Bytes(400000, '\n'), 400000, false, true, false},
                      // Sparse first, dense later: it grows past its first reservation.
                      ReservedCase{"OutgrowsItsReservation", Repeat(Bytes(300, 'c') + "\n", 2000) + Bytes(600000, '\n'),
                                   900000, false, false, true},
                      // Dense first: the density met reserves for far more lines than come.
                      ReservedCase{"FarFewerLinesThanReserved",
                                   Repeat("a\n", 20000) + Repeat(Bytes(999, 'b') + "\n", 1000), 1040000, false, false,
                                   false},
                      ReservedCase{"GrowsAfterTheTailWentBack", Bytes(420000, '\n'), 400000, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that grows: the document over its first bytes, indexed to their
// end (or only its first part), then grown to the whole, ends as the one
// opened on the whole, for every point the growth can start from.
struct GrowCase {
  friend void PrintTo(const GrowCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Bytes bytes;
  Encoding encoding;
};

class GrowTest : public ::testing::TestWithParam<GrowCase> {};

// The cut runs over each offset from 0 to the size, both included, so growth is tried from an
// empty document and from one that gains no bytes. The reference document is indexed once and
// compared with each grown one.
TEST_P(GrowTest, EndsAsTheDocumentOfTheWhole) {
  const GrowCase& c = GetParam();
  const uint32_t size = uint32_t(c.bytes.size());
  Document whole;
  ASSERT_TRUE(OpenDocument(U(c.bytes), size, whole, c.encoding, WithMarks()));
  LineCount(whole);
  for (uint32_t cut = 0; cut <= size; ++cut) {
    SCOPED_TRACE("grown from " + std::to_string(cut));
    Bytes before = c.bytes.substr(0, cut);  // the old bytes lie elsewhere: the grown must not need them
    Document doc;
    ASSERT_TRUE(OpenDocument(U(before), cut, doc, c.encoding, WithMarks()));
    // Odd cuts finish the index before growing and even cuts grow right after the open, so the
    // growth is met in both conditions.
    if (cut % 2) LineCount(doc);
    // A refusal is allowed only with fewer than 4 bytes, too few to settle how the file reads, or
    // when a wide text is cut inside a unit: with a 2-byte mark and a cut at 5, three bytes of
    // text remain, one and a half units. A refused document can still be closed, and the test goes
    // on to the next cut.
    if (!GrowDocument(doc, U(c.bytes), size)) {
      // Only an end that decides nothing yet is refused.
      EXPECT_TRUE(cut < 4 || (IsWide(c.encoding) && (cut - doc.bom) % 2)) << "refused";
      CloseDocument(doc);
      continue;
    }
    EXPECT_EQ(doc.size, size);
    ASSERT_EQ(LineCount(doc), whole.lines.count);
    EXPECT_EQ(0, std::memcmp(doc.lines.starts, whole.lines.starts, (whole.lines.count + 1) * sizeof(uint32_t)));
    EXPECT_EQ(doc.lines.longest, whole.lines.longest);
    // The last line of the old bytes may be the widest only after it has grown, so its width has
    // to be counted on from the cut or counted anew.
    EXPECT_EQ(doc.lines.widest, whole.lines.widest);
    CloseDocument(doc);
  }
  CloseDocument(whole);
}

// In the second case the letter A after 0xCC is written as \x41, because a hex escape takes all
// hex digits that follow and would swallow a plain A. The literals split after an escape elsewhere
// in the tables are split for the same reason.
INSTANTIATE_TEST_SUITE_P(
    Table, GrowTest,
    ::testing::Values(GrowCase{"CrLfCutBetweenItsHalves", "first\r\nsecond\r\r\nthird\rfourth\n\nlast", Encoding::Ansi},
                      GrowCase{"LastLineGrowsWider", "ab\n\tc\xCC\x41\tdefgh\tij\xCCk\r\n\t\t\tz", Encoding::Ansi},
                      GrowCase{"Utf8AfterItsBom",
                               "\xEF\xBB\xBF"
                               "x\r\n\xD1\x8F\t\xE8\xA1\xA8\ny\r",
                               Encoding::Utf8},
                      GrowCase{"Utf16LeWithEnds", Utf16(u"ab\r\nc\r\r\nd\n\re\u8868\tf", false), Encoding::Utf16LE},
                      GrowCase{"Utf16BeWithEnds", Utf16(u"a\r\n\r\nbb\rc\t\u8868\r", true), Encoding::Utf16BE}),
    [](const auto& info) { return std::string(info.param.name); });

// Beyond what the open indexes: the growth meets an index still under way.
TEST(GrowDocument, AnIndexUnderWayGoesOnOverTheGrownBytes) {
  Bytes text = ShortLines(1u << 20) + "tail\tline";
  Document whole, doc;
  ASSERT_TRUE(OpenDocument(U(text), uint32_t(text.size()), whole));
  LineCount(whole);
  // The cut at 700 KiB falls at no particular place in a row, and it leaves more than the open
  // indexes; the assertion that the index is incomplete guards this. If an open came to index
  // more, the test would fail there instead of quietly testing a finished index.
  Bytes before = text.substr(0, 700 * 1024);
  ASSERT_TRUE(OpenDocument(U(before), uint32_t(before.size()), doc));
  ASSERT_FALSE(IndexComplete(doc));
  ASSERT_TRUE(GrowDocument(doc, U(text), uint32_t(text.size())));
  ASSERT_EQ(LineCount(doc), whole.lines.count);
  EXPECT_EQ(0, std::memcmp(doc.lines.starts, whole.lines.starts, (whole.lines.count + 1) * sizeof(uint32_t)));
  EXPECT_EQ(doc.lines.widest, whole.lines.widest);
  CloseDocument(doc);
  CloseDocument(whole);
}

// A document larger than what its open indexes: the lines known are the
// true first lines, the rest comes on demand, and the encoding is decided
// when the index meets the first high byte.

TEST(LazyDocument, KnownLinesAreTheTrueFirstOnesAndTheRestComesOnDemand) {
  // Three mebibytes, well beyond what the open indexes. The reference index is built at once over
  // the same bytes, so any known part can be compared with its beginning.
  Bytes text = ShortLines(3u << 20);
  LineIndex whole;
  ASSERT_TRUE(BuildLineIndex(U(text), uint32_t(text.size()), 0, Encoding::Ansi, whole));
  Document doc;
  ASSERT_TRUE(OpenDocument(U(text), uint32_t(text.size()), doc));
  ASSERT_FALSE(IndexComplete(doc));
  ASSERT_GT(doc.lines.count, 1000u) << "not even a first screen";
  ASSERT_LT(doc.lines.count, whole.count);
  EXPECT_EQ(0, std::memcmp(doc.lines.starts, whole.starts, (doc.lines.count + 1) * sizeof(uint32_t)));
  // The open line's known part is the start of that line.
  Line open = OpenLine(doc, Latin1());
  // The line after the last known one starts at the entry at the count. Its size may stop anywhere
  // up to the next start, because its end has not been found yet.
  EXPECT_EQ(open.bytes, U(text) + whole.starts[doc.lines.count]);
  EXPECT_LE(open.size, whole.starts[doc.lines.count + 1] - whole.starts[doc.lines.count]);

  // Line numbers count from 0, so having line number beyond means that the count is larger than
  // it. The line's text can be told from the number, since row i is line i.
  uint32_t beyond = doc.lines.count + 5000;
  ASSERT_TRUE(EnsureLine(doc, beyond));
  ASSERT_GT(doc.lines.count, beyond);
  Line l = LineAt(doc, beyond, Latin1());
  EXPECT_EQ(Bytes(reinterpret_cast<const char*>(l.bytes), l.size), "row " + std::to_string(beyond));
  // The last line is one below the count, so this line does not exist. The answer can only be no
  // after the scan has reached the end, which is why the index is complete afterwards.
  EXPECT_FALSE(EnsureLine(doc, whole.count));
  EXPECT_TRUE(IndexComplete(doc));
  EXPECT_EQ(LineCount(doc), whole.count);
  EXPECT_EQ(0, std::memcmp(doc.lines.starts, whole.starts, (whole.count + 1) * sizeof(uint32_t)));
  EXPECT_EQ(doc.lines.longest, whole.longest);
  CloseDocument(doc);
  FreeLineIndex(whole);
}

TEST(LazyDocument, AChosenEncodingIsIndexedOnDemandToo) {
  std::u16string units;
  for (int i = 0; units.size() < (1u << 20); ++i) {
    std::string row = "row " + std::to_string(i) + "\r\n";
    // Appending by iterators widens each ASCII character to one unit.
    units.append(row.begin(), row.end());
  }
  Bytes text = Utf16(units, false);
  LineIndex whole;
  ASSERT_TRUE(BuildLineIndex(U(text), uint32_t(text.size()), 2, Encoding::Utf16LE, whole));
  Document doc;
  ASSERT_TRUE(OpenDocument(U(text), uint32_t(text.size()), doc, Encoding::Utf16LE));
  // With the encoding given there is nothing to decide later, so the document is settled at once,
  // although its index is not complete. A document whose encoding is detected stays unsettled
  // until a high byte or the end of the file.
  EXPECT_TRUE(doc.settled);
  EXPECT_FALSE(IndexComplete(doc));
  EXPECT_EQ(LineCount(doc), whole.count);
  EXPECT_EQ(0, std::memcmp(doc.lines.starts, whole.starts, (whole.count + 1) * sizeof(uint32_t)));
  EXPECT_EQ(doc.encoding, Encoding::Utf16LE);
  CloseDocument(doc);
  FreeLineIndex(whole);
}

TEST(LazyDocument, OneHugeLineShowsItsKnownPartUntilItsEndIsFound) {
  Bytes text(5u << 20, 'q');
  text += "\nlast";
  Document doc;
  ASSERT_TRUE(OpenDocument(U(text), uint32_t(text.size()), doc));
  // The first line does not end within the part indexed by the open, so no line is known yet. What
  // can be shown is the open line, whose size is the scanned part.
  EXPECT_EQ(doc.lines.count, 0u);
  Line open = OpenLine(doc, Latin1());
  EXPECT_EQ(open.bytes, U(text));
  EXPECT_GT(open.size, 0u);
  // Each byte is one ASCII cell here, so the width of the open line equals its size and counts as
  // known before the line ends.
  EXPECT_EQ(KnownWidth(doc), open.size);
  ExtendIndex(doc, 64 * 1024);
  // The second argument of ExtendIndex is a number of further bytes: the open line grows by
  // exactly that many, since no line end lies among them.
  EXPECT_EQ(OpenLine(doc, Latin1()).size, open.size + 64 * 1024);
  EXPECT_EQ(LineCount(doc), 2u);
  EXPECT_EQ(KnownWidth(doc), 5u << 20);
  EXPECT_EQ(LineAt(doc, 1, Latin1()).size, 4u);
  CloseDocument(doc);
}

struct LateEncodingCase {
  friend void PrintTo(const LateEncodingCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Bytes tail;  // after megabytes of ASCII
  Encoding encoding;
};

class LateEncodingTest : public ::testing::TestWithParam<LateEncodingCase> {};

// Until the first high byte, Ansi is only a provisional reading. Finishing the index with
// LineCount makes the decision, so the fields are read once before it and once after. For the
// purely ASCII tail the end of the file settles the question in favour of Ansi.
TEST_P(LateEncodingTest, IsDecidedWhenTheIndexMeetsTheFirstHighByte) {
  const LateEncodingCase& c = GetParam();
  Bytes text = ShortLines(2u << 20) + c.tail;
  Document doc;
  ASSERT_TRUE(OpenDocument(U(text), uint32_t(text.size()), doc));
  EXPECT_FALSE(doc.settled);
  EXPECT_EQ(doc.encoding, Encoding::Ansi);
  // The lines known meanwhile hold no byte that the two readings differ on.
  for (uint32_t i = 0; i < doc.lines.count; ++i) {
    Line l = LineAt(doc, i, Latin1());
    // Bytes below 0x80 are the same characters in UTF-8 and in the code pages used here, so lines
    // already shown stay correct whichever way the encoding is decided.
    for (uint32_t k = 0; k < l.size; ++k) ASSERT_LT(l.bytes[k], 0x80) << "line " << i;
  }
  LineCount(doc);
  EXPECT_TRUE(doc.settled);
  EXPECT_EQ(doc.encoding, c.encoding);
  CloseDocument(doc);
}

INSTANTIATE_TEST_SUITE_P(Table, LateEncodingTest,
                         ::testing::Values(LateEncodingCase{"Utf8", "caf\xC3\xA9\n", Encoding::Utf8},
                                           LateEncodingCase{"Latin1", "caf\xE9\n", Encoding::Ansi},
                                           LateEncodingCase{"Ascii", "cafe\n", Encoding::Ansi}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EncodingCase {
  friend void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Bytes bytes;
  Encoding encoding;
  uint32_t bom;
};

class EncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(EncodingTest, Detects) {
  const EncodingCase& c = GetParam();
  Doc d(c.bytes);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.doc.encoding, c.encoding);
  EXPECT_EQ(d.doc.bom, c.bom);
}

// Broken sequences speak against UTF-8: an overlong form, an encoded surrogate and a value above
// U+10FFFF all make the text Ansi. A sequence cut off by the end of the file does not undo the
// reading when a whole one came before, as in the case cut short; the lone 0xE9 at the end has no
// such support and reads as Ansi. The long cases put the first high byte after 70001 bytes of
// ASCII.
INSTANTIATE_TEST_SUITE_P(
    Table, EncodingTest,
    ::testing::Values(EncodingCase{"Empty", "", Encoding::Ansi, 0},
                      EncodingCase{"Ascii", "plain\ntext", Encoding::Ansi, 0},
                      EncodingCase{"Utf8NoBom", "caf\xC3\xA9\n", Encoding::Utf8, 0},
                      EncodingCase{"Utf8Bom", "\xEF\xBB\xBFplain", Encoding::Utf8, 3},
                      EncodingCase{"Utf16LeBom",
                                   Bytes("\xFF\xFE"
                                         "a\0",
                                         4),
                                   Encoding::Utf16LE, 2},
                      EncodingCase{"Utf16BeBom", Bytes("\xFE\xFF\0a", 4), Encoding::Utf16BE, 2},
                      EncodingCase{"Latin1", "caf\xE9 au lait", Encoding::Ansi, 0},
                      EncodingCase{"Latin1AtEnd", "caf\xE9", Encoding::Ansi, 0},
                      EncodingCase{"Utf8CutShortAtEnd", "caf\xC3\xA9 \xE2\x82", Encoding::Utf8, 0},
                      EncodingCase{"Overlong", "\xC0\xAF", Encoding::Ansi, 0},
                      EncodingCase{"EncodedSurrogate", "\xED\xA0\x80", Encoding::Ansi, 0},
                      EncodingCase{"BeyondUnicode", "\xF4\x90\x80\x80", Encoding::Ansi, 0},
                      EncodingCase{"Utf8AfterLongAscii", Bytes(70000, 'a') + "\n\xC3\xA9", Encoding::Utf8, 0},
                      EncodingCase{"Latin1AfterLongAscii", Bytes(70000, 'a') + "\n\xE9t\xE9", Encoding::Ansi, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct RenderCase {
  friend void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Encoding encoding;
  Bytes line;  // without line end
  uint32_t firstCol;
  uint32_t maxCells;
  std::u16string shown;
};

// SeekColumn finds the character that covers the first column, and that character may begin to the
// left of it; this is why RenderCells is given the wanted column as well. For a tab and an "x"
// seen from column 3 the seek stops at the tab, and 5 of its 8 cells are drawn before the letter.
// The buffer allows two units per cell for surrogate pairs, and its filler makes units that were
// not written visible.
std::u16string Render(const Line& l, uint32_t firstCol, uint32_t maxCells) {
  std::u16string out(2 * maxCells + 1, u'#');
  uint32_t n = RenderCells(l, SeekColumn(l, firstCol, Cursor{}), firstCol, maxCells, out.data());
  out.resize(n);
  return out;
}

class RenderTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderTest, ShowsCells) {
  const RenderCase& c = GetParam();
  // The line is put together by hand from the case's bytes, with no document or index behind it,
  // so a failure here lies in the decoding or the drawing.
  Line l{U(c.line), uint32_t(c.line.size()), c.encoding, Latin1()};
  EXPECT_EQ(Render(l, c.firstCol, c.maxCells), c.shown);
}

// A control character shows as a middle dot and a broken sequence as U+FFFD. A sequence that began
// well and was cut short gives one such sign, E2 82 for example, and the byte after it is read
// afresh, while C0 80 gives one for each byte and an encoded surrogate gives three. A stray
// surrogate or an odd last byte in UTF-16 gives one.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderTest,
    ::testing::Values(RenderCase{"Plain", Encoding::Ansi, "abcdef", 0, 80, u"abcdef"},
                      RenderCase{"Window", Encoding::Ansi, "abcdef", 2, 3, u"cde"},
                      RenderCase{"Tab", Encoding::Ansi, "a\tb", 0, 80, u"a       b"},
                      RenderCase{"TabAtStop", Encoding::Ansi, "12345678\tb", 0, 80, u"12345678        b"},
                      RenderCase{"InsideTab", Encoding::Ansi, "\tx", 3, 80, u"     x"},
                      RenderCase{"TabCutByWidth", Encoding::Ansi, "ab\tc", 0, 4, u"ab  "},
                      RenderCase{"ControlBytes", Encoding::Ansi,
                                 Bytes("\0\x01\x1f\x7f"
                                       "a",
                                       5),
                                 0, 80, u"\u00B7\u00B7\u00B7\u00B7a"},
                      RenderCase{"AnsiHighBytes", Encoding::Ansi, "\xE9\x85", 0, 80, u"\u00E9\u00B7"},
                      RenderCase{"Utf8", Encoding::Utf8, "caf\xC3\xA9", 0, 80, u"caf\u00E9"},
                      RenderCase{"Utf8Nul", Encoding::Utf8, Bytes("a\0b", 3), 0, 80, u"a\u00B7b"},
                      RenderCase{"Utf8Truncated", Encoding::Utf8, "a\xE2\x82", 0, 80, u"a\uFFFD"},
                      RenderCase{"Utf8TruncatedFourByte", Encoding::Utf8, "\xF0\x9F\x98", 0, 80, u"\uFFFD"},
                      RenderCase{"Utf8BrokenThenAscii", Encoding::Utf8,
                                 "\xE2\x82"
                                 "A",
                                 0, 80, u"\uFFFDA"},
                      RenderCase{"Utf8StrayBytes", Encoding::Utf8, "\x80\xFF\xC0\x80", 0, 80,
                                 u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                      RenderCase{"Utf8Surrogate", Encoding::Utf8, "\xED\xA0\x80", 0, 80, u"\uFFFD\uFFFD\uFFFD"},
                      RenderCase{"Utf8Astral", Encoding::Utf8, "\xF0\x9F\x98\x80x", 0, 3, u"\U0001F600x"},
                      RenderCase{"Utf8C1Control", Encoding::Utf8, "\xC2\x85", 0, 80, u"\u00B7"},
                      RenderCase{"Utf16Le", Encoding::Utf16LE, LE(u"h\u00E9\tz"), 0, 80, u"h\u00E9      z"},
                      RenderCase{"Utf16Be", Encoding::Utf16BE, Utf16(u"ab", true, false), 1, 80, u"b"},
                      RenderCase{"Utf16Pair", Encoding::Utf16LE, LE(u"\U0001F600"), 0, 80, u"\U0001F600"},
                      RenderCase{"Utf16LoneHighAtEnd", Encoding::Utf16LE, LE(u"a\xD83D"), 0, 80, u"a\uFFFD"},
                      RenderCase{"Utf16LoneLow", Encoding::Utf16LE,
                                 LE(u"\xDE00"
                                    u"b"),
                                 0, 80, u"\uFFFDb"},
                      RenderCase{"Utf16OddByte", Encoding::Utf16LE, LE(u"a") + "b", 0, 80, u"a\uFFFD"},
                      RenderCase{"Utf16Nul", Encoding::Utf16LE, LE(std::u16string(1, u'\0')), 0, 80, u"\u00B7"},
                      RenderCase{"FarIntoLongLine", Encoding::Ansi, Bytes(9999, 'x') + "yz", 9998, 2, u"xy"},
                      RenderCase{"PastTheEnd", Encoding::Ansi, "abc", 3, 80, u""}),
    [](const auto& info) { return std::string(info.param.name); });

// Characters that take two cells or none: the text, the cells each unit
// takes, and the columns of the whole line.
struct WidthCase {
  friend void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Encoding encoding;
  const CodePage* page;
  Bytes line;
  uint32_t firstCol;
  uint32_t maxCells;
  std::u16string shown;
  // One entry per UTF-16 unit, not per character. The first unit of a surrogate pair carries the
  // character's cells and the second has 0; a combining mark has 0 as well.
  std::vector<int> cells;
  uint32_t columns;
};

class WidthTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(WidthTest, GivesEachCharacterItsCells) {
  const WidthCase& c = GetParam();
  Line l{U(c.line), uint32_t(c.line.size()), c.encoding, c.page};
  std::u16string out(2 * c.maxCells + 2, u'#');
  // Filled with 9, a number of cells no character takes, so an entry left unwritten does not pass
  // for a real one.
  std::vector<uint8_t> cells(out.size(), 9);
  uint32_t n = RenderCells(l, SeekColumn(l, c.firstCol, Cursor{}), c.firstCol, c.maxCells, out.data(), cells.data());
  out.resize(n);
  EXPECT_EQ(out, c.shown);
  EXPECT_EQ(std::vector<int>(cells.begin(), cells.begin() + n), c.cells);
  // The columns are those of the whole line, whatever part of it was drawn: a line of 3 columns
  // drawn from column 2 still counts 3.
  EXPECT_EQ(LineColumns(l), c.columns);
}

// The cell limit is checked before a character, so a wide one that begins inside the window is
// given whole: "a" and an ideograph fill 3 cells where 2 were asked for. Marks take no cells and
// would not be stopped by that limit, so the output also ends at two units per cell; with 3 cells,
// the letter and 5 of its 50 marks come out.
INSTANTIATE_TEST_SUITE_P(
    Table, WidthTest,
    ::testing::Values(
        WidthCase{"Ideograph",
                  Encoding::Utf8,
                  Latin1(),
                  "a\xE8\xA1\xA8"
                  "b",
                  0,
                  80,
                  u"a\u8868b",
                  {1, 2, 1},
                  4},
        WidthCase{"FullWidthLetter", Encoding::Utf16LE, Latin1(), LE(u"\uFF21x"), 0, 80, u"\uFF21x", {2, 1}, 3},
        WidthCase{"HalfWidthKana", Encoding::Utf16LE, Latin1(), LE(u"\uFF71"), 0, 80, u"\uFF71", {1}, 1},
        WidthCase{"Hangul", Encoding::Utf16BE, Latin1(), Utf16(u"\uD55C", true, false), 0, 80, u"\uD55C", {2}, 2},
        WidthCase{"WideEmoji", Encoding::Utf16LE, Latin1(), LE(u"\U0001F600x"), 0, 80, u"\U0001F600x", {2, 0, 1}, 3},
        WidthCase{"NarrowAstral",
                  Encoding::Utf8,
                  Latin1(),
                  "\xF0\x9D\x84\x9E"
                  "x",
                  0,
                  80,
                  u"\U0001D11Ex",
                  {1, 0, 1},
                  2},
        WidthCase{"CombiningMark", Encoding::Utf8, Latin1(), "e\xCC\x81x", 0, 80, u"e\u0301x", {1, 0, 1}, 2},
        WidthCase{"LeadingMark", Encoding::Utf16LE, Latin1(), LE(u"\u0301a"), 0, 80, u"\u0301a", {0, 1}, 1},
        WidthCase{"ZeroWidthSpace", Encoding::Utf16LE, Latin1(), LE(u"a\u200Bb"), 0, 80, u"a\u200Bb", {1, 0, 1}, 2},
        // The window's left edge: a mark goes with its character, a cut wide
        // one shows its visible half as a space, with its marks dropped.
        WidthCase{"MarkOfCharacterLeftOfWindow", Encoding::Utf16LE, Latin1(), LE(u"ae\u0301x"), 2, 80, u"x", {1}, 3},
        WidthCase{"WideCutByLeftEdge",
                  Encoding::Utf8,
                  Latin1(),
                  "\xE8\xA1\xA8"
                  "b",
                  1,
                  80,
                  u" b",
                  {1, 1},
                  3},
        WidthCase{"MarkOfCutWide", Encoding::Utf16LE, Latin1(), LE(u"\u8868\u0301b"), 1, 80, u" b", {1, 1}, 3},
        WidthCase{"WideCutByRightEdge",
                  Encoding::Utf8,
                  Latin1(),
                  "a\xE8\xA1\xA8"
                  "b",
                  0,
                  2,
                  u"a\u8868",
                  {1, 2},
                  4},
        WidthCase{"MarksCannotOverrunTheBuffer",
                  Encoding::Utf16LE,
                  Latin1(),
                  LE(std::u16string(u"a").append(50, u'\u0301')),
                  0,
                  3,
                  std::u16string(u"a").append(5, u'\u0301'),
                  {1, 0, 0, 0, 0, 0},
                  1},
        WidthCase{"TabAfterWide",
                  Encoding::Utf16LE,
                  Latin1(),
                  LE(u"\u8868\tx"),
                  0,
                  80,
                  u"\u8868      x",
                  {2, 1, 1, 1, 1, 1, 1, 1},
                  9},
        // Double-byte ANSI: lead and trail are one character.
        WidthCase{"DoubleByte", Encoding::Ansi, Japanese(), "\x95\x5C\x8E\xA6", 0, 80, u"\u8868\u793A", {2, 2}, 4},
        WidthCase{"TrailByteIsABackslash", Encoding::Ansi, Japanese(), "\x95\x5Cx", 2, 80, u"x", {1}, 3},
        WidthCase{"HalfWidthSingleByte",
                  Encoding::Ansi,
                  Japanese(),
                  "\xB1"
                  "a",
                  0,
                  80,
                  u"\uFF71a",
                  {1, 1},
                  2},
        WidthCase{"LeadByteAtLineEnd", Encoding::Ansi, Japanese(), "a\x95", 0, 80, u"a\uFFFD", {1, 1}, 2},
        WidthCase{"PairThatFormsNothing", Encoding::Ansi, Japanese(), "\x95 x", 0, 80, u"\uFFFD x", {1, 1, 1}, 3},
        WidthCase{"SingleByteMark", Encoding::Ansi, WithMarks(), "e\xCCx", 0, 80, u"e\u0300x", {1, 0, 1}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScriptCase {
  friend void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Bytes bytes;
  const CodePage* page;
  Script script;
};

class ScriptTest : public ::testing::TestWithParam<ScriptCase> {};

// The script is judged from the document's decoded text, so the same kana count whether they come
// as UTF-8 or as double-byte pairs read through the page.
TEST_P(ScriptTest, NamesTheScriptThatWantsAFontOfItsOwn) {
  const ScriptCase& c = GetParam();
  Doc d(c.bytes);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(int(ScriptOf(d.doc, c.page)), int(c.script));
}

// Kana decide for Japanese even when ideographs come first, and ideographs with no kana beside
// them count as Chinese. Kana after 70000 letters are not seen, since only the first part of a
// document is sampled.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptTest,
    ::testing::Values(ScriptCase{"Ascii", "plain text", Latin1(), Script::Other},
                      ScriptCase{"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8", Latin1(), Script::Other},
                      ScriptCase{"KanaAfterIdeographs", "\xE8\xA1\xA8\xE3\x81\x82", Latin1(), Script::Japanese},
                      ScriptCase{"Hangul", Utf16(u"a\uD55C", false), Latin1(), Script::Korean},
                      ScriptCase{"IdeographsAlone", Utf16(u"\u8868\u793A", true), Latin1(), Script::Chinese},
                      ScriptCase{"DoubleByteKana", "x\x82\xA0", Japanese(), Script::Japanese},
                      ScriptCase{"SingleByteHighBytes", "caf\xE9", Latin1(), Script::Other},
                      ScriptCase{"BeyondTheSample", Bytes(70000, 'a') + "\xE3\x81\x82", Latin1(), Script::Other}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SeekColumn, ResumingFromAnEarlierCursorMatchesAFreshSeek) {
  Bytes text;
  // Seven characters, a tab among them, make a cycle of 8 columns, with some letters of two bytes,
  // so offset and column drift apart and neither can be computed from the other. The whole line is
  // 3435 columns wide.
  for (int i = 0; i < 3000; ++i) text += (i % 7 == 0) ? "\t" : (i % 5 == 0) ? "\xC3\xA9" : "q";
  Line l{U(text), uint32_t(text.size()), Encoding::Utf8, Latin1()};
  Cursor mid = SeekColumn(l, 2000, Cursor{});
  // The cursor's own column, one just after it, and two past the end of the line: resuming has to
  // work with no distance to go as well as with the rest of the line.
  for (uint32_t col : {2000u, 2003u, 4100u, 999999u}) {
    Cursor fresh = SeekColumn(l, col, Cursor{});
    Cursor resumed = SeekColumn(l, col, mid);
    EXPECT_EQ(fresh.offset, resumed.offset) << col;
    EXPECT_EQ(fresh.column, resumed.column) << col;
  }
  // A cursor past the wanted column is not trusted.
  Cursor back = SeekColumn(l, 10, mid);
  // A seek can only walk forwards, so a cursor beyond the wanted column has to be dropped and the
  // walk begun at the start of the line.
  EXPECT_EQ(back.offset, SeekColumn(l, 10, Cursor{}).offset);
  // A column inside a tab lands on the tab.
  Bytes tabbed = "a\tb";
  Line tab{U(tabbed), 3, Encoding::Ansi, Latin1()};
  // The tab covers columns 1 to 7, so column 5 belongs to it, and the cursor gives the tab's own
  // offset and first column. The caller can tell from the column, 1 instead of 5, that it is
  // inside a character.
  Cursor inTab = SeekColumn(tab, 5, Cursor{});
  EXPECT_EQ(inTab.offset, 1u);
  EXPECT_EQ(inTab.column, 1u);
}

struct ColumnsCase {
  Bytes line;
  Encoding encoding;
  uint32_t columns;
};

class LineColumnsTest : public ::testing::TestWithParam<ColumnsCase> {};

// Checks the count by itself, without a window. A tab at the end counts its full run: after 7
// letters it adds 1 column, after 8 it adds 8, and after a wide character at the start it adds 6.
TEST_P(LineColumnsTest, CountsExpandedColumns) {
  const ColumnsCase& c = GetParam();
  Line l{U(c.line), uint32_t(c.line.size()), c.encoding, Latin1()};
  EXPECT_EQ(LineColumns(l), c.columns);
}

INSTANTIATE_TEST_SUITE_P(Table, LineColumnsTest,
                         ::testing::Values(ColumnsCase{"", Encoding::Ansi, 0}, ColumnsCase{"abc", Encoding::Ansi, 3},
                                           ColumnsCase{"\t", Encoding::Ansi, 8}, ColumnsCase{"a\tb", Encoding::Ansi, 9},
                                           ColumnsCase{"1234567\t", Encoding::Ansi, 8},
                                           ColumnsCase{"12345678\t", Encoding::Ansi, 16},
                                           ColumnsCase{"\t\t\tx", Encoding::Ansi, 25},
                                           ColumnsCase{"\xC3\xA9\xF0\x9F\x98\x80", Encoding::Utf8, 3},
                                           ColumnsCase{"\xE2\x82", Encoding::Utf8, 1},
                                           ColumnsCase{LE(u"\U0001F600\t"), Encoding::Utf16LE, 8}));

// Upper cases as the system gives them, for the letters the cases use:
// ASCII, Latin-1, Greek (both sigmas), Cyrillic, and the long s, whose
// upper case is an ASCII letter.
struct Tables {
  char16_t fold16[65536];
  // The wide word table is a bitmap with one bit per unit and must start at zero, since Word only
  // sets bits.
  uint8_t fold8[256], word8[256], word16[65536 / 8] = {};
  SearchTables t{fold8, word8, fold16, word16};
  void Word(uint32_t from, uint32_t to) {
    // The unit's upper bits choose the byte and its low three bits the bit: the underscore, 0x5F,
    // is bit 7 of byte 11. Both ends of the range are included.
    for (uint32_t c = from; c <= to; ++c) word16[c >> 3] |= uint8_t(1 << (c & 7));
  }
  Tables() {
    // Each unit first folds to itself, and the lines below replace only the letters with an upper
    // case. The order matters, because this loop would wipe out anything set before it.
    for (uint32_t c = 0; c < 65536; ++c) fold16[c] = char16_t(c);
    for (uint32_t c = 'a'; c <= 'z'; ++c) fold16[c] = char16_t(c - 32);
    for (uint32_t c = 0xE0; c <= 0xFE; ++c)
      if (c != 0xF7) fold16[c] = char16_t(c - 32);
    for (uint32_t c = 0x3B1; c <= 0x3C9; ++c)
      if (c != 0x3C2) fold16[c] = char16_t(c - 32);
    fold16[0x3C2] = 0x3A3;
    for (uint32_t c = 0x430; c <= 0x44F; ++c) fold16[c] = char16_t(c - 32);
    // These letters lie 80 above their capitals, not 32: 0x450 folds to 0x400 and 0x45F to 0x40F.
    for (uint32_t c = 0x450; c <= 0x45F; ++c) fold16[c] = char16_t(c - 80);
    // In UTF-8 this letter has two bytes and its upper case one, so a match can differ in length
    // from the pattern: the word with the long s is found over 5 bytes by a pattern of 4.
    fold16[0x17F] = 'S';
    Word('0', '9'), Word('A', 'Z'), Word('a', 'z'), Word('_', '_'), Word(0xC0, 0xFF), Word(0x17F, 0x17F);
    Word(0x391, 0x3C9), Word(0x400, 0x45F);
    for (int b = 0; b < 256; ++b) {
      // The byte tables are drawn from the wide ones, so this loop must come last. An upper case
      // that does not fit in a byte leaves the byte as it is.
      fold8[b] = uint8_t(fold16[b] < 256 ? fold16[b] : b);
      word8[b] = (word16[b >> 3] >> (b & 7)) & 1;
    }
  }
};

const SearchTables& TheTables() {
  // Built on first use and kept until the program ends, so the pointers inside stay good for each
  // test that takes them.
  static Tables* t = new Tables;
  return t->t;
}

Bytes Utf8(const std::u16string& s) {
  // Three bytes per unit are enough: a single unit takes at most three in UTF-8, and a surrogate
  // pair takes four for its two units. EncodeText returns the bytes it wrote, and the string is
  // cut to them.
  Bytes out(3 * s.size(), '\0');
  out.resize(EncodeText(s.data(), uint32_t(s.size()), Encoding::Utf8, reinterpret_cast<uint8_t*>(out.data())));
  return out;
}

// The pattern in the document's encoding, as the window side brings it.
Bytes PatternFor(const std::u16string& s, Encoding e) {
  // For Ansi each unit gives its low byte, so a double-byte character is written in the case as
  // two units, one for the lead byte and one for the trail byte. This also allows patterns that
  // are halves of two neighbouring characters.
  if (e == Encoding::Ansi) {
    Bytes out;
    for (char16_t c : s) out += char(c);
    return out;
  }
  Bytes out(3 * s.size(), '\0');
  out.resize(EncodeText(s.data(), uint32_t(s.size()), e, reinterpret_cast<uint8_t*>(out.data())));
  return out;
}

struct SearchCase {
  friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Bytes doc;
  Encoding encoding;
  std::u16string pattern;
  bool matchCase, wholeWords, backwards;
  // A byte offset. Forwards, a match may start right at it: from 0 the first greeting at 0 is
  // found. Backwards, the match has to start before it: from 12, the start of the third greeting,
  // the answer is the one at 6. An offset far past the end is accepted and means the end.
  uint32_t from;
  uint32_t start, end;  // kNone: not found
  const CodePage* page = nullptr;
};

class SearchTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchTest, FindsTheMatchInTheFilesOwnEncoding) {
  const SearchCase& c = GetParam();
  Doc d(c.doc);
  ASSERT_TRUE(d.ok);
  // The pattern is encoded for the expected encoding below, so a wrong detection would make the
  // search fail for a reason that has nothing to do with the matcher.
  ASSERT_EQ(d.doc.encoding, c.encoding);
  Bytes pat = PatternFor(c.pattern, c.encoding);
  // The pattern only points to its bytes, which therefore need a name and must live until the
  // search is over.
  SearchPattern p{U(pat), uint32_t(pat.size()), c.matchCase, c.wholeWords, &TheTables(), c.page};
  Match m;
  bool found = FindMatch(d.doc, p, c.from, c.backwards, m);
  EXPECT_EQ(found, c.start != kNone);
  if (found && c.start != kNone) {
    EXPECT_EQ(m.start, c.start);
    EXPECT_EQ(m.end, c.end);
  }
}

const Bytes kHello = "Hello hello HELLO";
const Bytes kCats = "catalog cat concat cat.";
// The capitalised word begins at 100 and the small one at 156, each after a run longer than
// several 16-byte blocks.
const Bytes kLong = Bytes(100, 'x') + "Needle" + Bytes(50, 'x') + "needle" + Bytes(40, 'x');
const Bytes kRu = Utf8(u"\u041f\u0440\u0438\u0432\u0435\u0442, \u041f\u0420\u0418\u0412\u0415\u0422");  // two greetings
const Bytes kGreek = Utf8(u"\u039f\u0394\u039f\u03a3 \u03bf\u03b4\u03bf\u03c2");  // upper, then final sigma
const Bytes kKot = Utf8(u"\u043a\u043e\u0442\u0438\u043a \u043a\u043e\u0442");
const Bytes k16 = Utf16(u"abc ABC\nxyz", false);
const Bytes k16Ru = Utf16(u"\u0434\u043e\u043c \u0414\u041e\u041c", true);
const uint32_t kEnd = 1u << 30;

// Offsets are bytes of the file, the mark included: in the little-endian text the first word is 2
// to 8 and the second 10 to 16. Matches begin on whole characters, so the bytes 41 00 found
// between two UTF-16 units are no "A", and a backslash that is a trail byte is passed over for the
// real one at 2. With whole words, a pattern of punctuation still matches between letters.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchTest,
    ::testing::Values(
        SearchCase{"AnsiMatchCase", kHello, Encoding::Ansi, u"hello", true, false, false, 0, 6, 11},
        SearchCase{"AnsiIgnoreCase", kHello, Encoding::Ansi, u"hello", false, false, false, 0, 0, 5},
        SearchCase{"AnsiNextAfterStart", kHello, Encoding::Ansi, u"hello", false, false, false, 1, 6, 11},
        SearchCase{"AnsiFromBottom", kHello, Encoding::Ansi, u"hello", false, false, true, kEnd, 12, 17},
        SearchCase{"AnsiPreviousBeforeStart", kHello, Encoding::Ansi, u"hello", false, false, true, 12, 6, 11},
        SearchCase{"AnsiNoPreviousAtTop", kHello, Encoding::Ansi, u"hello", false, false, true, 0, kNone, 0},
        SearchCase{"AnsiNotFound", kHello, Encoding::Ansi, u"help", false, false, false, 0, kNone, 0},
        SearchCase{"AnsiNoNextAfterLast", kHello, Encoding::Ansi, u"HELLO", true, false, false, 13, kNone, 0},
        SearchCase{"AnsiPatternLongerThanText", "ab", Encoding::Ansi, u"abc", true, false, false, 0, kNone, 0},
        SearchCase{"WholeWords", kCats, Encoding::Ansi, u"cat", true, true, false, 0, 8, 11},
        SearchCase{"WholeWordsBackwards", kCats, Encoding::Ansi, u"cat", true, true, true, kEnd, 19, 22},
        SearchCase{"WholeWordsPunctuationPattern", "a.b", Encoding::Ansi, u".", true, true, false, 0, 1, 2},
        SearchCase{"WholeWordsNone", "cats concat", Encoding::Ansi, u"cat", false, true, false, 0, kNone, 0},
        SearchCase{"AnsiLatin1Fold", "CAF\xC9 caf\xE9", Encoding::Ansi, u"caf\u00e9", false, false, false, 0, 0, 4},
        SearchCase{"AnsiLatin1Case", "CAF\xC9 caf\xE9", Encoding::Ansi, u"caf\u00e9", true, false, false, 0, 5, 9},
        SearchCase{"AcrossVectorBlocks", kLong, Encoding::Ansi, u"needle", false, false, false, 0, 100, 106},
        SearchCase{"AcrossVectorBlocksBackwards", kLong, Encoding::Ansi, u"NEEDLE", false, false, true, kEnd, 156, 162},
        SearchCase{"AcrossVectorBlocksCase", kLong, Encoding::Ansi, u"needle", true, false, false, 0, 156, 162},
        SearchCase{"AcrossVectorBlocksNoPrevious", kLong, Encoding::Ansi, u"needle", true, false, true, 156, kNone, 0},
        SearchCase{"Utf8Cyrillic", kRu, Encoding::Utf8, u"\u043f\u0440\u0438\u0432\u0435\u0442", false, false, false, 0,
                   0, 12},
        SearchCase{"Utf8CyrillicNext", kRu, Encoding::Utf8, u"\u043f\u0440\u0438\u0432\u0435\u0442", false, false,
                   false, 1, 14, 26},
        SearchCase{"Utf8CyrillicCase", kRu, Encoding::Utf8, u"\u043f\u0440\u0438\u0432\u0435\u0442", true, false, false,
                   0, kNone, 0},
        SearchCase{"Utf8CyrillicBackwards", kRu, Encoding::Utf8, u"\u041f\u0440\u0438", false, false, true, kEnd, 14,
                   20},
        SearchCase{"Utf8GreekSigmas", kGreek, Encoding::Utf8, u"\u039f\u0394\u039f\u03a3", false, false, false, 1, 9,
                   17},
        SearchCase{"Utf8LongS", Utf8(u"\u017ftop"), Encoding::Utf8, u"STOP", false, false, false, 0, 0, 5},
        SearchCase{"Utf8ShortForLong", Utf8(u"\u00e9 Stop"), Encoding::Utf8, u"\u017ftop", false, false, false, 0, 3,
                   7},
        SearchCase{"Utf8WholeWordCyrillic", kKot, Encoding::Utf8, u"\u043a\u043e\u0442", true, true, false, 0, 11, 17},
        SearchCase{"Utf8WholeWordCyrillicNoPrevious", kKot, Encoding::Utf8, u"\u043a\u043e\u0442", true, true, true, 11,
                   kNone, 0},
        SearchCase{"Utf16LeIgnoreCase", k16, Encoding::Utf16LE, u"abc", false, false, false, 3, 10, 16},
        SearchCase{"Utf16LeMatchCase", k16, Encoding::Utf16LE, u"ABC", true, false, false, 0, 10, 16},
        SearchCase{"Utf16LeBackwards", k16, Encoding::Utf16LE, u"ABC", false, false, true, 10, 2, 8},
        SearchCase{"Utf16LeWholeWords", Utf16(u"xabc abc", false), Encoding::Utf16LE, u"abc", false, true, false, 0, 12,
                   18},
        SearchCase{"Utf16LeOnlyWholeUnits", Utf16(u"\u4100\u2000", false), Encoding::Utf16LE, u"A", true, false, false,
                   0, kNone, 0},
        SearchCase{"Utf16BeCyrillic", k16Ru, Encoding::Utf16BE, u"\u0434\u043e\u043c", false, false, false, 3, 10, 16},
        SearchCase{"Utf16BeCyrillicBackwards", k16Ru, Encoding::Utf16BE, u"\u0414\u041e\u041c", false, false, true, 10,
                   2, 8},
        // Shift-JIS bytes: the trail byte of the first character is a backslash.
        SearchCase{"DoubleByteTrailIsNoStart", "\x95\x5C\\", Encoding::Ansi, u"\\", true, false, false, 0, 2, 3,
                   Japanese()},
        SearchCase{"DoubleByteTrailIsNoStartBackwards", "\x95\x5C\\", Encoding::Ansi, u"\\", false, false, true, 2,
                   kNone, 0, Japanese()},
        SearchCase{"DoubleBytePair", "x\x82\xA0\x95\x5C", Encoding::Ansi, u"\x95\x5C", false, false, false, 0, 3, 5,
                   Japanese()},
        SearchCase{"DoubleByteNoHalfPair", "\x82\xA0\x95\x5C", Encoding::Ansi, u"\xA0\x95", true, false, false, 0,
                   kNone, 0, Japanese()}),
    [](const auto& info) { return std::string(info.param.name); });

struct WordCase {
  friend void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Bytes doc;
  uint32_t at, start, end;
};

class WordAtTest : public ::testing::TestWithParam<WordCase> {};

TEST_P(WordAtTest, SpansTheWordCharacters) {
  const WordCase& c = GetParam();
  Doc d(c.doc);
  Match m = WordAt(d.doc, c.at, TheTables());
  EXPECT_EQ(m.start, c.start);
  EXPECT_EQ(m.end, c.end);
}

// The end is the offset just past the word. A character that is no word character is a span of its
// own, so the second of two spaces gives 4 to 5, and the end of the file gives an empty span. In
// the Cyrillic case offset 4 is the second letter, and the word goes back to 2 and on to 12, five
// letters of two bytes.
INSTANTIATE_TEST_SUITE_P(Table, WordAtTest,
                         ::testing::Values(WordCase{"Middle", "one two_2 three", 6, 4, 9},
                                           WordCase{"First", "one two", 0, 0, 3}, WordCase{"Last", "one two", 6, 4, 7},
                                           WordCase{"Space", "one  two", 4, 4, 5},
                                           WordCase{"StopsAtLineEnd", "ab\ncd", 1, 0, 2},
                                           WordCase{"AtEnd", "ab", 2, 2, 2},
                                           WordCase{"Utf8Cyrillic", "x " + kKot, 4, 2, 12}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SelectionCase {
  friend void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Bytes doc;
  uint32_t from, to;
  std::u16string text;
  const CodePage* page = nullptr;  // Latin-1 unless given
};

class SelectionTextTest : public ::testing::TestWithParam<SelectionCase> {};

// The length is asked for first with no buffer and the text is then written, and both calls must
// report the same number, since a caller allocates by the first and fills by the second.
TEST_P(SelectionTextTest, DecodesTheRangeWithCrLfLineEnds) {
  const SelectionCase& c = GetParam();
  Doc d(c.doc);
  const CodePage* page = c.page ? c.page : Latin1();
  uint32_t n = SelectionText(d.doc, c.from, c.to, page, nullptr);
  // Twice the range is enough even when it consists of line ends only, because a single LF becomes
  // two units. The extra unit keeps the buffer from being empty for an empty range.
  std::u16string out(2 * (c.to - c.from) + 1, u'#');
  EXPECT_EQ(SelectionText(d.doc, c.from, c.to, page, out.data()), n);
  out.resize(n);
  EXPECT_EQ(out, c.text);
  // What the clipboard is sized by before any walk over the bytes.
  EXPECT_GE(SelectionTextBound(d.doc, c.from, c.to), n);
}

// The bound is the exact count for ASCII lines that end in LF (bytes and a
// unit more for each line end) and for their UTF-16 (half the bytes).
TEST(SelectionTextBound, IsExactForAsciiLinesEndingInLf) {
  Doc ascii("one\ntwo\nthree\n");
  // The three lines are 14 bytes and three line ends add 3, which makes 17. From 4 to 8 lies "two"
  // with its line end, 4 bytes and 1 more.
  EXPECT_EQ(SelectionTextBound(ascii.doc, 0, 14), 17u);
  EXPECT_EQ(SelectionText(ascii.doc, 0, 14, Latin1(), nullptr), 17u);
  EXPECT_EQ(SelectionTextBound(ascii.doc, 4, 8), 5u);
  Doc wide(Utf16(u"one\ntwo\n", false));
  // The range of 18 bytes includes the mark, which gives no text: 16 bytes are 8 units, and two
  // line ends add 2.
  EXPECT_EQ(SelectionTextBound(wide.doc, 0, 18), 10u);
  EXPECT_EQ(SelectionText(wide.doc, 0, 18, Latin1(), nullptr), 10u);
  EXPECT_EQ(SelectionTextBound(wide.doc, 4, 4), 0u);
}

// A CR LF cut by either edge of the range still gives a whole line end, so two selections that
// meet inside one both contain it. The mark at the start of a file is dropped from the text, while
// tabs are kept as tabs and not spread into spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, SelectionTextTest,
    ::testing::Values(SelectionCase{"EveryLineEnd", "a\nb\rc\r\nd", 0, 8, u"a\r\nb\r\nc\r\nd"},
                      SelectionCase{"TrailingLineEnd", "a\n", 0, 2, u"a\r\n"},
                      SelectionCase{"BlankLines", "\r\r\n\n", 0, 4, u"\r\n\r\n\r\n"},
                      SelectionCase{"TabsStayTabs", "a\tb", 0, 3, u"a\tb"},
                      SelectionCase{"PartOfOneLine", "hello world", 2, 7, u"llo w"},
                      SelectionCase{"AcrossLines", "one\r\ntwo\r\nthree", 2, 12, u"e\r\ntwo\r\nth"},
                      SelectionCase{"EndsInsideALineEnd", "ab\r\ncd", 1, 3, u"b\r\n"},
                      SelectionCase{"StartsInsideALineEnd", "ab\r\ncd", 3, 5, u"\r\nc"},
                      SelectionCase{"ControlsAsShown", Bytes("a\0b", 3), 0, 3, u"a\u00B7b"},
                      SelectionCase{"AnsiHigh", "caf\xE9", 0, 4, u"caf\u00E9"},
                      SelectionCase{"Utf8", "\xEF\xBB\xBF\xC3\xA9\xF0\x9F\x98\x80\n", 0, 10, u"\u00E9\U0001F600\r\n"},
                      SelectionCase{"Utf16Le", Utf16(u"ab\ncd", false), 4, 12, u"b\r\ncd"},
                      SelectionCase{"Utf16Be", Utf16(u"\u0434\r\n\u0435", true), 2, 10, u"\u0434\r\n\u0435"},
                      SelectionCase{"DoubleByte",
                                    "a\x95\x5C"
                                    "b\n\x82\xA0",
                                    0, 6, u"a\u8868b\r\n\u3042", Japanese()},
                      SelectionCase{"Empty", "abc", 2, 2, u""}),
    [](const auto& info) { return std::string(info.param.name); });

struct WrapCase {
  friend void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Bytes line;
  Encoding encoding;
  uint32_t cellsPerRow;
  std::vector<uint32_t> starts;    // byte offsets of the rows
  const CodePage* page = nullptr;  // Latin-1 unless given
};

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTest, BreaksIntoRowsOfCells) {
  const WrapCase& c = GetParam();
  Line l{U(c.line), uint32_t(c.line.size()), c.encoding, c.page ? c.page : Latin1()};
  // There is at least one row, also for an empty line, and a row after the first needs at least
  // one byte of its own, so the size plus two holds them all.
  std::vector<Cursor> rows(c.line.size() + 2);
  uint32_t n = WrapBreaks(l, c.cellsPerRow, Cursor{}, rows.data(), uint32_t(rows.size()));
  std::vector<uint32_t> starts;
  for (uint32_t i = 0; i < n; ++i) starts.push_back(rows[i].offset);
  EXPECT_EQ(starts, c.starts);
  // The count alone must agree with the rows listed, since one is used without the other.
  EXPECT_EQ(RowsOfLine(l, c.cellsPerRow), n);
  // Resuming from any row gives the rest of the same rows.
  for (uint32_t i = 1; i < n; ++i) {
    std::vector<Cursor> rest(rows.size());
    // Resuming at row i gives n - i rows, row i being the first of them. The column has to come
    // back unchanged, because tabs are measured from the start of the line and not from the start
    // of the row. The assertion guards the index used for the last row below.
    ASSERT_EQ(WrapBreaks(l, c.cellsPerRow, rows[i], rest.data(), uint32_t(rest.size())), n - i);
    EXPECT_EQ(rest[0].column, rows[i].column);
    EXPECT_EQ(rest[n - i - 1].offset, rows[n - 1].offset);
  }
}

// A tab that does not fit opens the next row: in "ab\tc" with 4 cells it runs from column 2 to 8,
// so it takes the row at offset 2 and the "c" starts another at 3. A wide character in a row of
// one cell is placed there all the same, or the wrapping would not advance. In "abcd   ef" the
// three spaces stay on the first row, and the second starts at 7.
INSTANTIATE_TEST_SUITE_P(
    Table, WrapTest,
    ::testing::Values(WrapCase{"Empty", "", Encoding::Ansi, 4, {0}}, WrapCase{"Fits", "abcd", Encoding::Ansi, 4, {0}},
                      WrapCase{"Even", "abcdefgh", Encoding::Ansi, 4, {0, 4}},
                      WrapCase{"Ragged", "abcdefghi", Encoding::Ansi, 4, {0, 4, 8}},
                      WrapCase{"OneCellRows", "abc", Encoding::Ansi, 1, {0, 1, 2}},
                      WrapCase{"TabMovesToTheNextRow", "ab\tc", Encoding::Ansi, 4, {0, 2, 3}},
                      WrapCase{"TabThatFits", "ab\tc", Encoding::Ansi, 8, {0, 3}},
                      WrapCase{"ShortLineWithTabs", "\t\t", Encoding::Ansi, 10, {0, 1}},
                      WrapCase{"Utf8", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", Encoding::Utf8, 2, {0, 4, 8}},
                      WrapCase{"Utf16", LE(u"abcde"), Encoding::Utf16LE, 2, {0, 4, 8}},
                      WrapCase{"WideMovesToTheNextRow",
                               "a\xE8\xA1\xA8"
                               "b",
                               Encoding::Utf8,
                               2,
                               {0, 1, 4}},
                      WrapCase{"WideWiderThanTheRow", "\xE8\xA1\xA8x", Encoding::Utf8, 1, {0, 3}},
                      WrapCase{"MarkStaysWithItsLetter", "e\xCC\x81x", Encoding::Utf8, 1, {0, 3}},
                      WrapCase{"MarkAfterAWideOne", "\xE8\xA1\xA8\xCC\x81x", Encoding::Utf8, 1, {0, 5}},
                      WrapCase{"DoubleBytePair",
                               "a\x95\x5C"
                               "b",
                               Encoding::Ansi,
                               2,
                               {0, 1, 3},
                               Japanese()},
                      // Words are not cut where a row has a space; the spaces after a word
                      // that ends at the edge stay on its row, past the edge.
                      WrapCase{"BreaksAfterTheLastSpace", "ab cdef", Encoding::Ansi, 4, {0, 3}},
                      WrapCase{"SpacesAfterAWordAtTheEdge", "abcd   ef", Encoding::Ansi, 4, {0, 7}},
                      WrapCase{"WordsInEveryRow", "ab cd ef gh", Encoding::Ansi, 4, {0, 3, 6, 9}},
                      WrapCase{"WordLongerThanARowIsCut", "abcdefgh ij", Encoding::Ansi, 4, {0, 4, 9}},
                      WrapCase{"LeadingSpacesAreARowOfTheirOwn", "  abcdef", Encoding::Ansi, 4, {0, 2, 6}},
                      WrapCase{"TabIsNoBreak", "a\tbc def", Encoding::Ansi, 10, {0, 5}},
                      WrapCase{"Utf8Words", "\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9", Encoding::Utf8, 3, {0, 5}},
                      WrapCase{"Utf16Words", LE(u"ab cd"), Encoding::Utf16LE, 4, {0, 6}},
                      WrapCase{"DoubleByteWords", "\x95\x5C \x95\x5C\x95\x5C", Encoding::Ansi, 4, {0, 3}, Japanese()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
