// An index given too little room thins itself, keeping every 2^k-th start,
// and answers as the whole index of the same bytes: the lines, their
// starts, the line of each offset, the open line and the widths, built in
// one piece, in pieces, through views and over a file that grew.
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>

#include "Document.h"
#include "Units.h"
#include "latin1.h"
#include "view_copies.h"

using namespace pell::viewer;

namespace {

using Bytes = std::string;

const uint8_t* U(const Bytes& b) { return reinterpret_cast<const uint8_t*>(b.data()); }

// Lines of varied lengths whose ends take turns from `ends`, each holding
// `extra` now and then (a tab, a character past ASCII) so that their cells
// are counted.
Bytes Lines(uint32_t n, std::initializer_list<const char*> ends, const char* extra) {
  Bytes out;
  uint32_t i = 0;
  for (uint32_t k = 0; k < n; ++k) {
    out += Bytes(k * 7 % 13, char('a' + k % 26));
    if (k % 3 == 1) out += extra;
    out += ends.begin()[i++ % ends.size()];
  }
  return out;
}

// ASCII widened to UTF-16, `wide` (U+8868, two cells) for each '~'.
Bytes Utf16(const Bytes& ascii, bool be) {
  Bytes out = be ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : ascii) {
    char16_t u = c == '~' ? u'\u8868' : char16_t(uint8_t(c));
    char lo = char(u & 0xFF), hi = char(u >> 8);
    out += be ? Bytes{hi, lo} : Bytes{lo, hi};
  }
  return out;
}

struct ThinCase {
  friend void PrintTo(const ThinCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Bytes bytes;
  uint32_t room;  // entries the thinned index may take
};

class ThinnedIndexTest : public ::testing::TestWithParam<ThinCase> {};

// The thinned document answers as the plain one, both indexed as far.
void ExpectSame(const Document& thin, const Document& plain, const std::string& where) {
  SCOPED_TRACE(where);
  ASSERT_EQ(thin.lines.count, plain.lines.count);
  EXPECT_EQ(thin.scan.done, plain.scan.done);
  EXPECT_EQ(thin.lines.longest, plain.lines.longest);
  EXPECT_EQ(thin.lines.widest, plain.lines.widest);
  EXPECT_EQ(KnownWidth(thin), KnownWidth(plain));
  EXPECT_LE(thin.lines.kept, thin.scan.maxEntries);
  // Forward, each from the line before, and back, each from a kept start.
  for (uint32_t i = 0; i <= plain.lines.count; ++i) ASSERT_EQ(LineStart(thin, i), LineStart(plain, i)) << "line " << i;
  thin.foundLine = kNone;
  for (uint32_t i = plain.lines.count + 1; i-- > 0;)
    ASSERT_EQ(LineStart(thin, i), LineStart(plain, i)) << "line " << i << " going back";
  for (uint32_t i = 0; i < plain.lines.count; ++i) {
    Line t = LineAt(thin, i, Latin1()), p = LineAt(plain, i, Latin1());
    ASSERT_EQ(Bytes(reinterpret_cast<const char*>(t.bytes), t.size),
              Bytes(reinterpret_cast<const char*>(p.bytes), p.size))
        << "line " << i;
  }
  Line t = OpenLine(thin, Latin1()), p = OpenLine(plain, Latin1());
  EXPECT_EQ(Bytes(reinterpret_cast<const char*>(t.bytes), t.size),
            Bytes(reinterpret_cast<const char*>(p.bytes), p.size))
      << "the open line";
  for (uint32_t at = 0; at <= plain.size; ++at)
    ASSERT_EQ(LineOfOffset(thin, at), LineOfOffset(plain, at)) << "offset " << at;
}

// A document whose index is built by hand, a piece at a time.
Document Begun(const Bytes& b, const Document& like, uint32_t room) {
  Document d;
  d.bytes = WholeBytes(U(b), uint32_t(b.size()));
  d.size = uint32_t(b.size());
  d.encoding = like.encoding;
  d.bom = like.bom;
  d.page = Latin1();
  d.settled = true;
  d.scan.maxEntries = room;
  EXPECT_TRUE(BeginLineIndex(d.size, d.bom, room < 16 ? room : 16, d.lines, d.scan));
  return d;
}

TEST_P(ThinnedIndexTest, AnswersAsTheWholeIndex) {
  const ThinCase& c = GetParam();
  const uint32_t size = uint32_t(c.bytes.size());
  Document plain;
  ASSERT_TRUE(OpenDocument(U(c.bytes), size, plain, Latin1()));
  const uint32_t lines = LineCount(plain);

  // In one piece, and through views that hold any line whole, an odd size
  // among them for UTF-16 units cut by an edge.
  for (uint32_t viewSize : {0u, 40u, 41u}) {
    Copies views(c.bytes, viewSize ? viewSize : 1, 1);
    Document thin;
    thin.scan.maxEntries = c.room;
    ASSERT_TRUE(viewSize ? OpenDocument(ViewedBytes(views.cache), thin, Latin1())
                         : OpenDocument(U(c.bytes), size, thin, Latin1()));
    EXPECT_FALSE(EnsureLine(thin, lines));
    EXPECT_TRUE(lines == 0 || EnsureLine(thin, lines - 1));
    ASSERT_EQ(LineCount(thin), lines);
    EXPECT_GT(thin.lines.shift, 0u) << "the case means to thin the index";
    EXPECT_EQ(thin.encoding, plain.encoding);
    ExpectSame(thin, plain, viewSize ? "views of " + std::to_string(viewSize) : "one piece");
    CloseDocument(thin);
  }

  // In pieces, each cut anywhere: the known lines and the open one agree
  // after every piece.
  for (uint32_t piece : {1u, 3u, 8u}) {
    Document thin = Begun(c.bytes, plain, c.room), part = Begun(c.bytes, plain, 0xFFFFFFFFu);
    for (uint32_t until = plain.bom; !thin.scan.done;) {
      until = until + piece < size ? until + piece : size;
      ContinueLineIndex(U(c.bytes), size, thin.encoding, until, thin.lines, thin.scan, Latin1());
      ContinueLineIndex(U(c.bytes), size, part.encoding, until, part.lines, part.scan, Latin1());
      ExpectSame(thin, part, "pieces of " + std::to_string(piece) + " to " + std::to_string(until));
      if (HasFatalFailure()) break;
    }
    CloseDocument(thin);
    CloseDocument(part);
  }

  // Over a file that grew: the thinned index goes on from where it ended.
  for (uint32_t cut : {size / 3, size / 2 + 1}) {
    Bytes before = c.bytes.substr(0, cut);
    Document thin, grown;
    thin.scan.maxEntries = c.room;
    ASSERT_TRUE(OpenDocument(U(before), cut, thin, plain.encoding, Latin1()));
    ASSERT_TRUE(OpenDocument(U(before), cut, grown, plain.encoding, Latin1()));
    LineCount(thin);
    LineCount(grown);
    ExpectSame(thin, grown, "before growing from " + std::to_string(cut));
    if (!GrowDocument(thin, U(c.bytes), size)) {
      EXPECT_TRUE(IsWide(plain.encoding) && (cut - thin.bom) % 2) << "refused from " << cut;
    } else {
      ASSERT_TRUE(GrowDocument(grown, U(c.bytes), size));
      ExpectSame(thin, grown, "just grown from " + std::to_string(cut));
      ASSERT_EQ(LineCount(thin), lines);
      ExpectSame(thin, plain, "grown from " + std::to_string(cut));
    }
    CloseDocument(thin);
    CloseDocument(grown);
  }
  CloseDocument(plain);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ThinnedIndexTest,
    ::testing::Values(ThinCase{"LfLines", Lines(60, {"\n"}, "\t"), 4}, ThinCase{"CrLines", Lines(60, {"\r"}, "\t"), 5},
                      ThinCase{"CrLfLines", Lines(60, {"\r\n"}, "\t"), 4},
                      // CR LF split from its CR by a thinning, CR CR LF, LF CR, empty lines,
                      // and a CR at the very end.
                      ThinCase{"MixedEnds", Lines(71, {"\r\n", "\r", "\n", "\r\r\n", "\n\r", "\n\n"}, "\t") + "\r", 3},
                      ThinCase{"TwoEntriesOnly", Lines(40, {"\n", "\r\n"}, "\t"), 2},
                      ThinCase{"NoEndAtTheEnd", Lines(50, {"\n"}, "\t") + "last\tline", 6},
                      ThinCase{"Utf8", "\xEF\xBB\xBF" + Lines(60, {"\n", "\r\n", "\r"}, "\xC3\xA9\xE8\xA1\xA8"), 4},
                      ThinCase{"Utf8Detected", Lines(60, {"\r\n", "\n"}, "\xE8\xA1\xA8\t"), 3},
                      ThinCase{"Ansi", Lines(60, {"\n", "\r", "\r\n"}, "\xE9\t\xFC"), 4},
                      ThinCase{"Utf16Le", Utf16(Lines(60, {"\n", "\r\n", "\r", "\r\r\n"}, "~\t"), false), 4},
                      ThinCase{"Utf16Be", Utf16(Lines(60, {"\r\n", "\n", "\r"}, "\t~"), true), 3},
                      ThinCase{"Utf16OddByteAtTheEnd", Utf16(Lines(40, {"\r\n"}, "~"), false) + "x", 5},
                      ThinCase{"Utf16CrThenAnOddByte", Utf16(Lines(40, {"\n", "\r"}, "~"), true) + "x", 5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
