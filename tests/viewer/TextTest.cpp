// The viewer's text model by table: encodings, line index, decoding, tabs.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "Latin1.h"
#include "Text.h"

using namespace pell::viewer;

namespace {

using Bytes = std::string;

// The pointer borrows the string's own storage, so the Bytes object must outlive every Line,
// Document or index built over it and must not be changed meanwhile. That is why callers keep the
// text in a named variable or in a case instead of passing a temporary.
const uint8_t* U(const Bytes& b) { return reinterpret_cast<const uint8_t*>(b.data()); }

// A single-byte code page with combining marks, as the Vietnamese one has.
const CodePage* WithMarks() {
  // A static built once by the lambda, so the pointer handed out stays good for the whole run. The
  // width table below stores it while the cases are being set up, long before a test reads it.
  static CodePage page = [] {
    CodePage p = *Latin1();
    p.single[0xCC] = 0x0300;
    // The copied flag cannot stand once one byte of the page takes no cell. SingleByteMark depends
    // on this: "e\xCCx" must give cells 1, 0, 1 and two columns, not three.
    p.narrow = false;
    return p;
  }();
  return &page;
}

// A few pairs of the Japanese double-byte code page, among them one whose
// trail byte is a backslash.
char16_t JapanesePair(uint32_t, uint8_t lead, uint8_t trail) {
  // The shift binds tighter than the or, so lead 0x95 and trail 0x5C meet the label 0x955C. A pair
  // outside the table, such as 0x95 0x20, gives kInvalid, which PairThatFormsNothing relies on.
  switch (lead << 8 | trail) {
    case 0x955C: return u'\u8868';  // 表
    case 0x8EA6: return u'\u793A';  // 示
    case 0x82A0: return u'\u3042';  // あ
    default: return kInvalid;
  }
}

const CodePage* Japanese() {
  static CodePage page = [] {
    CodePage p;
    p.pair = JapanesePair;
    for (int b = 0; b < 256; ++b) {
      // Lead bytes lie in two ranges, 0x81 to 0x9F and 0xE0 to 0xFC. The gap between them holds
      // the half-width katakana, which are single bytes.
      p.lead[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
      // A lead byte means nothing alone, so its single entry is kInvalid. Bytes 0xA1 to 0xDF map
      // in order onto U+FF61 and up: 0xB1 becomes 0xFF61 + 0x10 = U+FF71. The remaining bytes
      // stand for themselves.
      p.single[b] = p.lead[b] ? kInvalid : b >= 0xA1 && b <= 0xDF ? char16_t(0xFF61 + b - 0xA1) : char16_t(b);
    }
    return p;
  }();
  return &page;
}

// Turns UTF-16 units into bytes in the order asked for, with a byte order mark in front unless
// told otherwise. Units are written one by one with no check, so lone surrogates pass through as
// the broken input some cases need.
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

// Owns a text and the document opened over it. The bytes are moved into the member first and
// opened from there, because the document works on that storage. The destructor closes the
// document in its body, before the members are destroyed, so the bytes are still alive at that
// point.
struct Doc {
  explicit Doc(Bytes b) : bytes(std::move(b)) { ok = OpenDocument(U(bytes), uint32_t(bytes.size()), doc); }
  ~Doc() { CloseDocument(doc); }
  // Walks only the lines indexed so far and does not ask for more, so it gives the whole text only
  // when opening has already indexed all of it. The tables that use it keep their texts small
  // enough for that. The code page is needed to form a Line but has no effect on the bytes and
  // size copied here.
  std::vector<Bytes> Lines() const {
    std::vector<Bytes> out;
    for (uint32_t i = 0; i < doc.lines.count; ++i) {
      Line l = LineAt(doc, i, Latin1());
      out.emplace_back(reinterpret_cast<const char*>(l.bytes), l.size);
    }
    return out;
  }
  Bytes bytes;
  Document doc;
  bool ok = false;
};

struct IndexCase {
  // GoogleTest finds this friend through the argument's type and prints the case name in place of
  // a dump of the struct's bytes. The other case structs with a PrintTo do the same.
  friend void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Bytes bytes;
  Encoding encoding;
  std::vector<Bytes> lines;  // each line's bytes without its line end
  // Counted in code units, not bytes, with a leftover odd byte counted as one unit. In
  // Utf16OddLength the last line is three bytes, "b" in two and a stray "c", and gives 2.
  uint32_t longest;
};

// Expected line contents carry no byte order mark, since the first line starts after it.
Bytes LE(const std::u16string& s) { return Utf16(s, false, false); }

class LineIndexTest : public ::testing::TestWithParam<IndexCase> {};

TEST_P(LineIndexTest, SplitsLinesAndMeasuresTheLongest) {
  const IndexCase& c = GetParam();
  Doc d(c.bytes);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.doc.encoding, c.encoding);
  EXPECT_EQ(d.Lines(), c.lines);
  EXPECT_EQ(d.doc.lines.longest, c.longest);
  // The starts hold one entry more than there are lines, and the last one is the end of the text.
  // "abc\n" has one line and starts 0 and 4. A mark alone has no lines, and its single start
  // equals the size, 3 for UTF-8.
  EXPECT_EQ(d.doc.lines.starts[d.doc.lines.count], c.bytes.size());
}

// A line end closes a line but does not open another, so "abc\n" is one line and an empty text has
// none. CR LF counts as one end, while "\r\r\n" and "\n\r" are two each. CrLfAcrossBlocks puts its
// first CR at offset 15 and the LF at 16, on either side of a 16-byte boundary. Texts with a NUL
// inside need an explicit length, or the string would stop there.
INSTANTIATE_TEST_SUITE_P(
    Table, LineIndexTest,
    ::testing::Values(
        IndexCase{"Empty", "", Encoding::Ansi, {}, 0},
        IndexCase{"OneLf", "\n", Encoding::Ansi, {""}, 0},
        IndexCase{"OneCr", "\r", Encoding::Ansi, {""}, 0},
        IndexCase{"OneCrLf", "\r\n", Encoding::Ansi, {""}, 0},
        IndexCase{"AllLineEnds", "\n\n\r\n\r", Encoding::Ansi, {"", "", "", ""}, 0},
        IndexCase{"CrCrLf", "\r\r\n", Encoding::Ansi, {"", ""}, 0},
        IndexCase{"LfCr", "\n\r", Encoding::Ansi, {"", ""}, 0},
        IndexCase{"NoLineEnd", "abc", Encoding::Ansi, {"abc"}, 3},
        IndexCase{"TrailingLf", "abc\n", Encoding::Ansi, {"abc"}, 3},
        IndexCase{"Mixed", "a\r\nbb\ncCc\rd", Encoding::Ansi, {"a", "bb", "cCc", "d"}, 3},
        IndexCase{"BlankLinesBetween", "ab\r\n\r\ncd\r", Encoding::Ansi, {"ab", "", "cd"}, 2},
        IndexCase{"CrLfAcrossBlocks", Bytes(15, 'x') + "\r\n" + Bytes(31, 'y') + "\r\nz",
                  Encoding::Ansi, {Bytes(15, 'x'), Bytes(31, 'y'), "z"}, 31},
        IndexCase{"LongLines", Bytes(1000, 'x') + "\n" + Bytes(40, 'y') + "\n" + Bytes(70000, 'z'),
                  Encoding::Ansi, {Bytes(1000, 'x'), Bytes(40, 'y'), Bytes(70000, 'z')}, 70000},
        IndexCase{"NulAndControlBytes", Bytes("a\0b\x01\n\x1b", 6), Encoding::Ansi,
                  {Bytes("a\0b\x01", 4), "\x1b"}, 4},
        IndexCase{"Utf8BomAlone", "\xEF\xBB\xBF", Encoding::Utf8, {}, 0},
        IndexCase{"Utf8Bom", "\xEF\xBB\xBF" "a\r\nb", Encoding::Utf8, {"a", "b"}, 1},
        IndexCase{"Utf16LeBomAlone", "\xFF\xFE", Encoding::Utf16LE, {}, 0},
        IndexCase{"Utf16BeBomAlone", "\xFE\xFF", Encoding::Utf16BE, {}, 0},
        IndexCase{"Utf16Le", Utf16(u"ab\r\nc\nd\r", false), Encoding::Utf16LE,
                  {LE(u"ab"), LE(u"c"), LE(u"d")}, 2},
        IndexCase{"Utf16Be", Utf16(u"ab\r\nc", true), Encoding::Utf16BE,
                  {Utf16(u"ab", true, false), Utf16(u"c", true, false)}, 2},
        // Bytes 0x0A and 0x0D inside other characters end no line.
        IndexCase{"Utf16LeNoFalseLineEnds", Utf16(u"\u0A0D\u0D0A\u0A41", false), Encoding::Utf16LE,
                  {LE(u"\u0A0D\u0D0A\u0A41")}, 3},
        IndexCase{"Utf16BeNoFalseLineEnds", Utf16(u"\u0A0D\u0D0A", true), Encoding::Utf16BE,
                  {Utf16(u"\u0A0D\u0D0A", true, false)}, 2},
        IndexCase{"Utf16OddLength", Utf16(u"a\nb", false) + "c", Encoding::Utf16LE,
                  {LE(u"a"), LE(u"b") + "c"}, 2},
        IndexCase{"Utf16OddLengthAfterLineEnd", Utf16(u"a\n", false) + "c", Encoding::Utf16LE,
                  {LE(u"a"), "c"}, 1},
        IndexCase{"Utf16LongLine", Utf16(std::u16string(5000, u'x') + u"\r\n" + u"y", false),
                  Encoding::Utf16LE, {LE(std::u16string(5000, u'x')), LE(u"y")}, 5000}),
    [](const auto& info) { return std::string(info.param.name); });

// The vectorised scan must find exactly what the plain loop finds, wherever
// line ends and high bytes fall relative to its 16-byte blocks.
TEST(LineIndexScan, VectorAndScalarAgreeOnRandomText) {
  // A fixed seed makes every run see the same texts, so a failing round can be repeated from its
  // number alone.
  uint32_t seed = 12345;
  // The low bits of such a generator repeat after very few steps, so only the upper sixteen are
  // used. The multiplication wraps, which is well defined for unsigned values.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  // Line ends make up a quarter of the alphabet, so ends often sit side by side. The NUL lets real
  // UTF-16 line ends arise, such as 0D 00, and the high bytes exercise firstHigh.
  const char alphabet[] = {'a', 'b', '\r', '\n', '\0', char(0x80), char(0xC3), char(0xA9)};
  for (int round = 0; round < 600; ++round) {
    // Lengths run from 0 to 199, so some texts are shorter than one block and many end partway
    // through one.
    Bytes text(next() % 200, 'a');
    for (char& c : text) c = alphabet[next() % sizeof alphabet];
    Encoding enc = round % 3 == 0 ? Encoding::Ansi : round % 3 == 1 ? Encoding::Utf16LE : Encoding::Utf16BE;
    // UTF-16 texts start at 0 or at 2, as after a byte order mark. A text of no or one byte cannot
    // hold such a start, so the next line puts it back to 0.
    uint32_t begin = enc == Encoding::Ansi ? 0 : uint32_t(next() % 2) * 2;
    if (begin > text.size()) begin = 0;
    LineIndex fast, plain;
    ASSERT_TRUE(BuildLineIndex(U(text), uint32_t(text.size()), begin, enc, fast));
    ASSERT_TRUE(BuildLineIndexScalar(U(text), uint32_t(text.size()), begin, enc, plain));
    SCOPED_TRACE("round " + std::to_string(round));
    // Must stop the test on a mismatch, because the comparison below reads as many entries from
    // both indexes as the first one has. The extra entry compared there is the end of the text.
    ASSERT_EQ(fast.count, plain.count);
    EXPECT_EQ(0, std::memcmp(fast.starts, plain.starts, (fast.count + 1) * sizeof(uint32_t)));
    EXPECT_EQ(fast.longest, plain.longest);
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
  // Offset of the first text byte, past the mark if there is one. Utf16FromOddStart uses 1, so
  // that its two-byte units lie at odd offsets.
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
    // The third argument is the estimate of how many lines to make room for. The remainder gives
    // 0, 1 or 2, so longer texts outgrow it in each of the three states.
    ASSERT_TRUE(BeginLineIndex(size, begin, piece % 3, lines, scan));
    uint32_t until = begin, known = 0;
    while (!scan.done) {
      // Reaching exactly the end may leave the scan unfinished, but one call that goes past it
      // must finish it. Without this check a scan that never sets done would loop here forever.
      ASSERT_LE(until, size) << "not done at the end";
      until += piece;
      ASSERT_TRUE(ContinueLineIndex(d, size, encoding, until, lines, scan));
      // Lines once reported stay reported: the count may stand still between pieces but not fall.
      ASSERT_GE(lines.count, known);
      ASSERT_LE(lines.count, whole.count);
      known = lines.count;
      // The entry at the count is checked too, as it is where the line still open begins. Take
      // "a\r\nb" cut after the CR: a start of 2 for the second line would fail here, since the LF
      // belongs to the same end and the true start is 3.
      for (uint32_t i = 0; i <= lines.count && i <= whole.count; ++i)
        ASSERT_EQ(lines.starts[i], whole.starts[i]) << "start " << i << " cut at " << until;
      // Between pieces the longest line may still be to come, so it is only bounded here and
      // compared exactly once the scan is done.
      EXPECT_LE(lines.longest, whole.longest);
    }
    ASSERT_EQ(lines.count, whole.count);
    EXPECT_EQ(0, std::memcmp(lines.starts, whole.starts, (whole.count + 1) * sizeof(uint32_t)));
    EXPECT_EQ(lines.longest, whole.longest);
    EXPECT_EQ(lines.firstHigh, whole.firstHigh);
    // One entry for each line and one for the end of the text, so finishing must give back what
    // growth reserved beyond that.
    EXPECT_EQ(scan.cap, whole.count + 1) << "the finished index keeps more room than its entries";
    FreeLineIndex(lines);
  }
  FreeLineIndex(whole);
}

class PiecewiseIndexTest : public ::testing::TestWithParam<PieceCase> {};

TEST_P(PiecewiseIndexTest, AgreesWithTheWholeForEveryPieceSize) {
  const PieceCase& c = GetParam();
  // One byte more than the size makes the last round cross the end in a single step. It also gives
  // the empty text a round, which would otherwise run none and prove nothing.
  ExpectPiecesAgree(c.bytes, c.encoding, c.begin, uint32_t(c.bytes.size()) + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PiecewiseIndexTest,
    ::testing::Values(
        PieceCase{"Empty", "", Encoding::Ansi, 0},
        PieceCase{"BomAlone", "\xEF\xBB\xBF", Encoding::Utf8, 3},
        PieceCase{"CrLfPairsAndLoneEnds", "a\r\nb\r\n\r\nc\rd\n\re\r\r\n", Encoding::Ansi, 0},
        PieceCase{"EndsInCr", "abc\r", Encoding::Ansi, 0},
        PieceCase{"EndsInCrLf", "abc\r\n", Encoding::Ansi, 0},
        PieceCase{"AcrossBlocks", Bytes(15, 'x') + "\r\n" + Bytes(31, 'y') + "\r\nz\r" + Bytes(20, 'w'),
                  Encoding::Ansi, 0},
        PieceCase{"HighBytesLate", Bytes(40, 'a') + "\r\n\xC3\xA9" + Bytes(30, 'b') + "\x80\n", Encoding::Ansi, 0},
        PieceCase{"AfterBom", "\xEF\xBB\xBF" "x\r\ny\r", Encoding::Utf8, 3},
        PieceCase{"Utf16LeCrLf", Utf16(u"ab\r\nc\r\r\nd\n\re\r", false), Encoding::Utf16LE, 2},
        PieceCase{"Utf16BeCrLf", Utf16(u"a\r\n\r\nbb\rc" + std::u16string(12, u'q') + u"\r\n", true),
                  Encoding::Utf16BE, 2},
        PieceCase{"Utf16NoFalseLineEnds", Utf16(u"\u0A0D\u0D0A\r\n\u0D00\u000A", false), Encoding::Utf16LE, 2},
        PieceCase{"Utf16OddLength", Utf16(u"a\r\nb\r", false) + "c", Encoding::Utf16LE, 2},
        PieceCase{"Utf16FromOddStart", "x" + LE(u"ab\r\nc\r"), Encoding::Utf16LE, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PiecewiseIndex, AgreesWithTheWholeOnRandomText) {
  uint32_t seed = 777;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  // CR appears twice to make it a third of the bytes. A cut right after a CR is the hard case,
  // because the next byte decides whether the line end is one byte or two.
  const char alphabet[] = {'a', '\r', '\n', '\r', char(0x80), '\0'};
  for (int round = 0; round < 60; ++round) {
    Bytes text(next() % 90, 'a');
    for (char& c : text) c = alphabet[next() % sizeof alphabet];
    Encoding enc = round % 3 == 0 ? Encoding::Ansi : round % 3 == 1 ? Encoding::Utf16LE : Encoding::Utf16BE;
    SCOPED_TRACE("round " + std::to_string(round));
    // Every text starts at 0 here, and no piece is longer than 40 bytes, which keeps the cost of
    // trying all sizes on 60 texts small.
    ExpectPiecesAgree(text, enc, 0, 40);
  }
}

// A document larger than what its open indexes: the lines known are the
// true first lines, the rest comes on demand, and the encoding is decided
// when the index meets the first high byte.
Bytes ShortLines(uint32_t atLeast) {
  Bytes out;
  // Even rows end in LF and odd ones in CR LF, so both occur throughout. Each row holds its own
  // line number, which lets a test check any line without a second table. Rows are added whole, so
  // the text may run a few bytes over the size asked for and ends with a line end.
  for (uint32_t i = 0; out.size() < atLeast; ++i) out += "row " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
  return out;
}

// Compares a document opened lazily with an index of the same text built in one go. The checks run
// in order from the state right after opening, through a request for one line further on, to the
// complete index, and each step depends on the one before.
TEST(LazyDocument, KnownLinesAreTheTrueFirstOnesAndTheRestComesOnDemand) {
  Bytes text = ShortLines(3u << 20);
  LineIndex whole;
  ASSERT_TRUE(BuildLineIndex(U(text), uint32_t(text.size()), 0, Encoding::Ansi, whole));
  Document doc;
  ASSERT_TRUE(OpenDocument(U(text), uint32_t(text.size()), doc));
  // The text has to be larger than what opening indexes. If that amount grew past three megabytes,
  // this would stop the test, as the checks after it would no longer show anything about indexing
  // on demand.
  ASSERT_FALSE(IndexComplete(doc));
  ASSERT_GT(doc.lines.count, 1000u) << "not even a first screen";
  ASSERT_LT(doc.lines.count, whole.count);
  // One entry beyond the count is compared as well: the start of the open line is already final
  // although its end is not known.
  EXPECT_EQ(0, std::memcmp(doc.lines.starts, whole.starts, (doc.lines.count + 1) * sizeof(uint32_t)));
  // The open line's known part is the start of that line.
  Line open = OpenLine(doc, Latin1());
  EXPECT_EQ(open.bytes, U(text) + whole.starts[doc.lines.count]);
  // Only an upper bound, and one that includes the line end, since how much of the open line is
  // known depends on where indexing stopped.
  EXPECT_LE(open.size, whole.starts[doc.lines.count + 1] - whole.starts[doc.lines.count]);

  uint32_t beyond = doc.lines.count + 5000;
  ASSERT_TRUE(EnsureLine(doc, beyond));
  // Success means the line itself is indexed, so the count must exceed its zero-based number and
  // not just equal it.
  ASSERT_GT(doc.lines.count, beyond);
  Line l = LineAt(doc, beyond, Latin1());
  EXPECT_EQ(Bytes(reinterpret_cast<const char*>(l.bytes), l.size), "row " + std::to_string(beyond));
  // The count is one past the last line number, so the answer is no. Finding that out takes the
  // scan to the end of the text, which is why the index must be complete on the next line.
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
  // The limit is in code units, so the text comes to about two megabytes once turned into bytes.
  for (int i = 0; units.size() < (1u << 20); ++i) {
    std::string row = "row " + std::to_string(i) + "\r\n";
    // Widens each char to a char16_t, which is right only because the rows are plain ASCII.
    units.append(row.begin(), row.end());
  }
  Bytes text = Utf16(units, false);
  LineIndex whole;
  // Starts at 2 to skip the byte order mark. The document must skip it as well, or the two sets of
  // starts would differ from the first entry.
  ASSERT_TRUE(BuildLineIndex(U(text), uint32_t(text.size()), 2, Encoding::Utf16LE, whole));
  Document doc;
  ASSERT_TRUE(OpenDocument(U(text), uint32_t(text.size()), doc, Encoding::Utf16LE));
  // A chosen encoding leaves nothing to decide, so it is settled from the start even though most
  // of the text may not have been scanned.
  EXPECT_TRUE(doc.settled);
  EXPECT_FALSE(IndexComplete(doc));
  // Asking for the count finishes the index, so the comparison on the next line covers every
  // entry.
  EXPECT_EQ(LineCount(doc), whole.count);
  EXPECT_EQ(0, std::memcmp(doc.lines.starts, whole.starts, (whole.count + 1) * sizeof(uint32_t)));
  EXPECT_EQ(doc.encoding, Encoding::Utf16LE);
  CloseDocument(doc);
  FreeLineIndex(whole);
}

TEST(LazyDocument, OneHugeLineShowsItsKnownPartUntilItsEndIsFound) {
  // Five megabytes without a line end, more than opening scans, so no line is complete at first
  // and the open line begins at offset 0.
  Bytes text(5u << 20, 'q');
  text += "\nlast";
  Document doc;
  ASSERT_TRUE(OpenDocument(U(text), uint32_t(text.size()), doc));
  EXPECT_EQ(doc.lines.count, 0u);
  Line open = OpenLine(doc, Latin1());
  EXPECT_EQ(open.bytes, U(text));
  EXPECT_GT(open.size, 0u);
  // The open line counts toward the longest known one. With no finished line yet, it is the only
  // one that can supply a width.
  EXPECT_EQ(KnownLongest(doc), open.size);
  ExtendIndex(doc, 64 * 1024);
  // The index advances by exactly the bytes asked for, and all of them join the open line as none
  // is a line end.
  EXPECT_EQ(OpenLine(doc, Latin1()).size, open.size + 64 * 1024);
  // Runs the scan to the end, which closes the huge line and adds "last". The longest line then
  // has its true length of 5 << 20, without the LF.
  EXPECT_EQ(LineCount(doc), 2u);
  EXPECT_EQ(KnownLongest(doc), 5u << 20);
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

TEST_P(LateEncodingTest, IsDecidedWhenTheIndexMeetsTheFirstHighByte) {
  const LateEncodingCase& c = GetParam();
  // The tail lies more than two megabytes in, past what opening scans, so the encoding cannot be
  // known yet when the document opens.
  Bytes text = ShortLines(2u << 20) + c.tail;
  Document doc;
  ASSERT_TRUE(OpenDocument(U(text), uint32_t(text.size()), doc));
  EXPECT_FALSE(doc.settled);
  // ANSI is the provisional answer. It does no harm while only ASCII has been seen, because ANSI
  // and UTF-8 read those bytes alike.
  EXPECT_EQ(doc.encoding, Encoding::Ansi);
  // The lines known meanwhile hold no byte that the two readings differ on.
  for (uint32_t i = 0; i < doc.lines.count; ++i) {
    Line l = LineAt(doc, i, Latin1());
    for (uint32_t k = 0; k < l.size; ++k) ASSERT_LT(l.bytes[k], 0x80) << "line " << i;
  }
  // Called for its effect, not its result: it drives the index over the tail and so forces the
  // decision. In the Ascii case there is no high byte, and reaching the end settles the encoding
  // as ANSI.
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
  // Length of the byte order mark in bytes: 3 for UTF-8, 2 for UTF-16 and 0 where there is none.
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

// Bytes that are not well-formed UTF-8 make a text ANSI: overlong forms, encoded surrogates and
// values past U+10FFFF are all refused. A sequence cut off by the end of the text is judged with
// more care. Utf8CutShortAtEnd ends in E2 82, which lacks its third byte, and stays UTF-8, while
// Latin1AtEnd ends in a bare E9, also a three-byte lead, and is ANSI.
INSTANTIATE_TEST_SUITE_P(
    Table, EncodingTest,
    ::testing::Values(
        EncodingCase{"Empty", "", Encoding::Ansi, 0},
        EncodingCase{"Ascii", "plain\ntext", Encoding::Ansi, 0},
        EncodingCase{"Utf8NoBom", "caf\xC3\xA9\n", Encoding::Utf8, 0},
        EncodingCase{"Utf8Bom", "\xEF\xBB\xBFplain", Encoding::Utf8, 3},
        EncodingCase{"Utf16LeBom", Bytes("\xFF\xFE" "a\0", 4), Encoding::Utf16LE, 2},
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

std::u16string Render(const Line& l, uint32_t firstCol, uint32_t maxCells) {
  // Two units for each cell, since a character in one cell may need a surrogate pair. The '#'
  // filling makes a unit that was counted but not written show up in the comparison.
  std::u16string out(2 * maxCells + 1, u'#');
  // The cursor may stop left of firstCol, on a tab that spans it, so firstCol is passed again for
  // the renderer to skip the hidden part. In InsideTab the cursor stays at column 0, and columns 3
  // to 7 come out as five spaces.
  uint32_t n = RenderCells(l, SeekColumn(l, firstCol, Cursor{}), firstCol, maxCells, out.data());
  out.resize(n);
  return out;
}

class RenderTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderTest, ShowsCells) {
  const RenderCase& c = GetParam();
  Line l{U(c.line), uint32_t(c.line.size()), c.encoding, Latin1()};
  EXPECT_EQ(Render(l, c.firstCol, c.maxCells), c.shown);
}

// Tabs fill to the next multiple of 8: after "a" that takes seven spaces, and after eight
// characters it takes a full eight. Control characters show as a middle dot, and bytes that form
// no character as U+FFFD. A sequence merely cut short, such as E2 82, gives one U+FFFD, but ED A0
// 80 gives three, because A0 may not follow ED and so each byte fails alone.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderTest,
    ::testing::Values(
        RenderCase{"Plain", Encoding::Ansi, "abcdef", 0, 80, u"abcdef"},
        RenderCase{"Window", Encoding::Ansi, "abcdef", 2, 3, u"cde"},
        RenderCase{"Tab", Encoding::Ansi, "a\tb", 0, 80, u"a       b"},
        RenderCase{"TabAtStop", Encoding::Ansi, "12345678\tb", 0, 80, u"12345678        b"},
        RenderCase{"InsideTab", Encoding::Ansi, "\tx", 3, 80, u"     x"},
        RenderCase{"TabCutByWidth", Encoding::Ansi, "ab\tc", 0, 4, u"ab  "},
        RenderCase{"ControlBytes", Encoding::Ansi, Bytes("\0\x01\x1f\x7f" "a", 5), 0, 80, u"\u00B7\u00B7\u00B7\u00B7a"},
        RenderCase{"AnsiHighBytes", Encoding::Ansi, "\xE9\x85", 0, 80, u"\u00E9\u00B7"},
        RenderCase{"Utf8", Encoding::Utf8, "caf\xC3\xA9", 0, 80, u"caf\u00E9"},
        RenderCase{"Utf8Nul", Encoding::Utf8, Bytes("a\0b", 3), 0, 80, u"a\u00B7b"},
        RenderCase{"Utf8Truncated", Encoding::Utf8, "a\xE2\x82", 0, 80, u"a\uFFFD"},
        RenderCase{"Utf8TruncatedFourByte", Encoding::Utf8, "\xF0\x9F\x98", 0, 80, u"\uFFFD"},
        RenderCase{"Utf8BrokenThenAscii", Encoding::Utf8, "\xE2\x82" "A", 0, 80, u"\uFFFDA"},
        RenderCase{"Utf8StrayBytes", Encoding::Utf8, "\x80\xFF\xC0\x80", 0, 80, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        RenderCase{"Utf8Surrogate", Encoding::Utf8, "\xED\xA0\x80", 0, 80, u"\uFFFD\uFFFD\uFFFD"},
        RenderCase{"Utf8Astral", Encoding::Utf8, "\xF0\x9F\x98\x80x", 0, 3, u"\U0001F600x"},
        RenderCase{"Utf8C1Control", Encoding::Utf8, "\xC2\x85", 0, 80, u"\u00B7"},
        RenderCase{"Utf16Le", Encoding::Utf16LE, LE(u"h\u00E9\tz"), 0, 80, u"h\u00E9      z"},
        RenderCase{"Utf16Be", Encoding::Utf16BE, Utf16(u"ab", true, false), 1, 80, u"b"},
        RenderCase{"Utf16Pair", Encoding::Utf16LE, LE(u"\U0001F600"), 0, 80, u"\U0001F600"},
        RenderCase{"Utf16LoneHighAtEnd", Encoding::Utf16LE, LE(u"a\xD83D"), 0, 80, u"a\uFFFD"},
        RenderCase{"Utf16LoneLow", Encoding::Utf16LE, LE(u"\xDE00" u"b"), 0, 80, u"\uFFFDb"},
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
  // One entry for each UTF-16 unit shown, not for each character. A surrogate pair has its width
  // on the first unit and 0 on the second, so a wide emoji gives 2, 0.
  std::vector<int> cells;
  // Width of the whole line from column 0, whatever the window shows. WideCutByLeftEdge shows two
  // cells of a line that is three wide.
  uint32_t columns;
};

class WidthTest : public ::testing::TestWithParam<WidthCase> {};

TEST_P(WidthTest, GivesEachCharacterItsCells) {
  const WidthCase& c = GetParam();
  Line l{U(c.line), uint32_t(c.line.size()), c.encoding, c.page};
  std::u16string out(2 * c.maxCells + 2, u'#');
  // No character takes 9 cells, so an entry the renderer failed to write stands out.
  std::vector<uint8_t> cells(out.size(), 9);
  uint32_t n = RenderCells(l, SeekColumn(l, c.firstCol, Cursor{}), c.firstCol, c.maxCells, out.data(), cells.data());
  out.resize(n);
  EXPECT_EQ(out, c.shown);
  // Widened to int so that a failure prints numbers, where uint8_t values could print as
  // characters.
  EXPECT_EQ(std::vector<int>(cells.begin(), cells.begin() + n), c.cells);
  EXPECT_EQ(LineColumns(l), c.columns);
}

// The right edge differs from the left: a wide character that begins inside the window is given
// whole, so WideCutByRightEdge yields three cells for a window of two. Output stops at two units
// for each cell, which leaves "a" and five of its fifty marks for a window of three. In
// PairThatFormsNothing only the lead byte becomes U+FFFD, and the space after it is kept as a
// character of its own.
INSTANTIATE_TEST_SUITE_P(
    Table, WidthTest,
    ::testing::Values(
        WidthCase{"Ideograph", Encoding::Utf8, Latin1(), "a\xE8\xA1\xA8" "b", 0, 80, u"a\u8868b", {1, 2, 1}, 4},
        WidthCase{"FullWidthLetter", Encoding::Utf16LE, Latin1(), LE(u"\uFF21x"), 0, 80, u"\uFF21x", {2, 1}, 3},
        WidthCase{"HalfWidthKana", Encoding::Utf16LE, Latin1(), LE(u"\uFF71"), 0, 80, u"\uFF71", {1}, 1},
        WidthCase{"Hangul", Encoding::Utf16BE, Latin1(), Utf16(u"\uD55C", true, false), 0, 80, u"\uD55C", {2}, 2},
        WidthCase{"WideEmoji", Encoding::Utf16LE, Latin1(), LE(u"\U0001F600x"), 0, 80, u"\U0001F600x", {2, 0, 1}, 3},
        WidthCase{"NarrowAstral", Encoding::Utf8, Latin1(), "\xF0\x9D\x84\x9E" "x", 0, 80, u"\U0001D11Ex", {1, 0, 1}, 2},
        WidthCase{"CombiningMark", Encoding::Utf8, Latin1(), "e\xCC\x81x", 0, 80, u"e\u0301x", {1, 0, 1}, 2},
        WidthCase{"LeadingMark", Encoding::Utf16LE, Latin1(), LE(u"\u0301a"), 0, 80, u"\u0301a", {0, 1}, 1},
        WidthCase{"ZeroWidthSpace", Encoding::Utf16LE, Latin1(), LE(u"a\u200Bb"), 0, 80, u"a\u200Bb", {1, 0, 1}, 2},
        // The window's left edge: a mark goes with its character, a cut wide
        // one shows its visible half as a space, with its marks dropped.
        WidthCase{"MarkOfCharacterLeftOfWindow", Encoding::Utf16LE, Latin1(), LE(u"ae\u0301x"), 2, 80, u"x", {1}, 3},
        WidthCase{"WideCutByLeftEdge", Encoding::Utf8, Latin1(), "\xE8\xA1\xA8" "b", 1, 80, u" b", {1, 1}, 3},
        WidthCase{"MarkOfCutWide", Encoding::Utf16LE, Latin1(), LE(u"\u8868\u0301b"), 1, 80, u" b", {1, 1}, 3},
        WidthCase{"WideCutByRightEdge", Encoding::Utf8, Latin1(), "a\xE8\xA1\xA8" "b", 0, 2, u"a\u8868", {1, 2}, 4},
        WidthCase{"MarksCannotOverrunTheBuffer", Encoding::Utf16LE, Latin1(), LE(u"a" + std::u16string(50, u'\u0301')), 0,
                  3, u"a" + std::u16string(5, u'\u0301'), {1, 0, 0, 0, 0, 0}, 1},
        WidthCase{"TabAfterWide", Encoding::Utf16LE, Latin1(), LE(u"\u8868\tx"), 0, 80, u"\u8868      x",
                  {2, 1, 1, 1, 1, 1, 1, 1}, 9},
        // Double-byte ANSI: lead and trail are one character.
        WidthCase{"DoubleByte", Encoding::Ansi, Japanese(), "\x95\x5C\x8E\xA6", 0, 80, u"\u8868\u793A", {2, 2}, 4},
        WidthCase{"TrailByteIsABackslash", Encoding::Ansi, Japanese(), "\x95\x5Cx", 2, 80, u"x", {1}, 3},
        WidthCase{"HalfWidthSingleByte", Encoding::Ansi, Japanese(), "\xB1" "a", 0, 80, u"\uFF71a", {1, 1}, 2},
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

TEST_P(ScriptTest, NamesTheScriptThatWantsAFontOfItsOwn) {
  const ScriptCase& c = GetParam();
  Doc d(c.bytes);
  ASSERT_TRUE(d.ok);
  // Cast to int so that a mismatch prints as two numbers.
  EXPECT_EQ(int(ScriptOf(d.doc, c.page)), int(c.script));
}

// Kana decides for Japanese even when ideographs come first, while ideographs without kana or
// Hangul count as Chinese. Only the beginning of a text is looked at: kana after 70000 ASCII bytes
// no longer changes the answer. DoubleByteKana is not valid UTF-8, so it is read through the code
// page passed in.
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
  // Mixes tabs, a two-byte character of one cell and plain letters, so that byte offset and column
  // drift apart in both directions. A seek that confused the two would land in the wrong place.
  for (int i = 0; i < 3000; ++i) text += (i % 7 == 0) ? "\t" : (i % 5 == 0) ? "\xC3\xA9" : "q";
  Line l{U(text), uint32_t(text.size()), Encoding::Utf8, Latin1()};
  Cursor mid = SeekColumn(l, 2000, Cursor{});
  // The line is 3435 columns wide. The first column is the one the saved cursor was made for, the
  // second lies a few cells on, and the last two are both past the end, where the two seeks must
  // still stop at the same place.
  for (uint32_t col : {2000u, 2003u, 4100u, 999999u}) {
    Cursor fresh = SeekColumn(l, col, Cursor{});
    Cursor resumed = SeekColumn(l, col, mid);
    EXPECT_EQ(fresh.offset, resumed.offset) << col;
    EXPECT_EQ(fresh.column, resumed.column) << col;
  }
  // A cursor past the wanted column is not trusted.
  Cursor back = SeekColumn(l, 10, mid);
  EXPECT_EQ(back.offset, SeekColumn(l, 10, Cursor{}).offset);
  // A column inside a tab lands on the tab.
  Bytes tabbed = "a\tb";
  Line tab{U(tabbed), 3, Encoding::Ansi, Latin1()};
  // The tab starts at column 1 and reaches to column 7, so column 5 lies inside it. The cursor
  // gives the tab's own offset and first column, from which the renderer can work out how much of
  // it to show.
  Cursor inTab = SeekColumn(tab, 5, Cursor{});
  EXPECT_EQ(inTab.offset, 1u);
  EXPECT_EQ(inTab.column, 1u);
}

// Has no name field, so the suite below passes no naming function and its tests are numbered by
// their place in the table.
struct ColumnsCase {
  Bytes line;
  Encoding encoding;
  uint32_t columns;
};

class LineColumnsTest : public ::testing::TestWithParam<ColumnsCase> {};

TEST_P(LineColumnsTest, CountsExpandedColumns) {
  const ColumnsCase& c = GetParam();
  Line l{U(c.line), uint32_t(c.line.size()), c.encoding, Latin1()};
  EXPECT_EQ(LineColumns(l), c.columns);
}

// Each tab moves on to the next multiple of 8: "1234567\t" goes from 7 to 8, but "12345678\t" goes
// from 8 to 16. Widths are in cells, so the accented letter and the emoji make 1 + 2 = 3, and a
// tab after the emoji goes from 2 to 8. A truncated sequence takes the one cell of its replacement
// character.
INSTANTIATE_TEST_SUITE_P(Table, LineColumnsTest,
                         ::testing::Values(ColumnsCase{"", Encoding::Ansi, 0},
                                           ColumnsCase{"abc", Encoding::Ansi, 3},
                                           ColumnsCase{"\t", Encoding::Ansi, 8},
                                           ColumnsCase{"a\tb", Encoding::Ansi, 9},
                                           ColumnsCase{"1234567\t", Encoding::Ansi, 8},
                                           ColumnsCase{"12345678\t", Encoding::Ansi, 16},
                                           ColumnsCase{"\t\t\tx", Encoding::Ansi, 25},
                                           ColumnsCase{"\xC3\xA9\xF0\x9F\x98\x80", Encoding::Utf8, 3},
                                           ColumnsCase{"\xE2\x82", Encoding::Utf8, 1},
                                           ColumnsCase{LE(u"\U0001F600\t"), Encoding::Utf16LE, 8}));

}  // namespace
