// A document read through views of a few bytes answers as the same bytes in
// one piece: the index, the lines, the hex rows and the search, where lines,
// line ends, characters and matches cross a view's edge. And the views
// themselves: a few kept, the least recently used one given up.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Hex.h"
#include "Matcher.h"
#include "ascii_tables.h"
#include "double_byte.h"
#include "latin1.h"
#include "view_copies.h"

using namespace pell::viewer;

namespace {

using Bytes = std::string;

const uint8_t* U(const Bytes& b) { return reinterpret_cast<const uint8_t*>(b.data()); }

struct ViewCase {
  friend void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Bytes bytes;
  uint32_t viewSize;
  Bytes pattern;  // searched for in the document's encoding
  bool matchCase = true;
  bool wholeWords = false;
  bool pairs = false;  // 8-bit text in the double-byte page
  Encoding forced = Encoding::Ansi;
  bool force = false;
};

class ViewedDocumentTest : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewedDocumentTest, AnswersAsTheWholeDoes) {
  const ViewCase& c = GetParam();
  const CodePage* page = c.pairs ? DoubleByte() : Latin1();
  Copies views(c.bytes, c.viewSize, 1);
  ByteSource viewedBytes = ViewedBytes(views.cache);
  Document whole, viewed;
  uint32_t size = uint32_t(c.bytes.size());
  ASSERT_TRUE(c.force ? OpenDocument(U(c.bytes), size, whole, c.forced, page)
                      : OpenDocument(U(c.bytes), size, whole, page));
  ASSERT_TRUE(c.force ? OpenDocument(viewedBytes, viewed, c.forced, page) : OpenDocument(viewedBytes, viewed, page));
  ASSERT_EQ(LineCount(viewed), LineCount(whole));
  EXPECT_EQ(viewed.encoding, whole.encoding);
  EXPECT_EQ(viewed.bom, whole.bom);
  EXPECT_EQ(std::vector<uint32_t>(viewed.lines.starts, viewed.lines.starts + viewed.lines.count + 1),
            std::vector<uint32_t>(whole.lines.starts, whole.lines.starts + whole.lines.count + 1));
  EXPECT_EQ(viewed.lines.widest, whole.lines.widest);
  EXPECT_EQ(viewed.lines.longest, whole.lines.longest);
  for (uint32_t i = 0; i < whole.lines.count; ++i) {
    Line w = LineAt(whole, i, page), v = LineAt(viewed, i, page);
    Bytes wb(reinterpret_cast<const char*>(w.bytes), w.size), vb(reinterpret_cast<const char*>(v.bytes), v.size);
    // A line longer than a view shows as far as one holds it.
    if (whole.lines.starts[i + 1] - whole.lines.starts[i] <= viewedBytes.reach)
      EXPECT_EQ(vb, wb) << "line " << i;
    else
      EXPECT_EQ(vb, wb.substr(0, vb.size())) << "line " << i;
  }
  char16_t a[kHexRowWidth], b[kHexRowWidth];
  for (uint32_t r = 0; r < HexRowCount(size); ++r) {
    uint32_t n = HexRow(U(c.bytes), size, r, a);
    ASSERT_EQ(HexRow(viewed.bytes, r, b), n);
    EXPECT_EQ(std::u16string(b, n), std::u16string(a, n)) << "row " << r;
  }
  if (!c.pattern.empty()) {
    SearchPattern p{U(c.pattern),   uint32_t(c.pattern.size()), c.matchCase, c.wholeWords,
                    &AsciiTables(), c.pairs ? page : nullptr};
    std::vector<Match> forward, backward;
    for (Document* d : {&whole, &viewed}) {
      Match m;
      for (uint32_t at = d->bom; FindMatch(*d, p, at, false, m); at = m.start + 1) forward.push_back(m);
      for (uint32_t at = d->size; FindMatch(*d, p, at, true, m); at = m.start) backward.push_back(m);
    }
    ASSERT_EQ(forward.size() % 2, 0u);
    ASSERT_EQ(backward.size() % 2, 0u);
    size_t nf = forward.size() / 2, nb = backward.size() / 2;
    EXPECT_GT(nf, 0u) << "the case means to find the pattern";
    for (size_t i = 0; i < nf; ++i)
      EXPECT_TRUE(forward[i].start == forward[nf + i].start && forward[i].end == forward[nf + i].end) << "match " << i;
    for (size_t i = 0; i < nb; ++i)
      EXPECT_TRUE(backward[i].start == backward[nb + i].start && backward[i].end == backward[nb + i].end)
          << "match " << i << " going back";
  }
  CloseDocument(whole);
  CloseDocument(viewed);
}

Bytes Utf16(const char* ascii) {
  Bytes out;
  for (const char* p = ascii; *p; ++p) out += Bytes{*p, '\0'};
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ViewedDocumentTest,
    ::testing::Values(
        // Lines and line ends across the edges of views of 12 bytes.
        ViewCase{"ShortLinesAcrossEdges", "one\ntwo\nthree\nfour\nfive\nsix\nseven\n", 12, "four\nfive"},
        ViewCase{"CrLfSplitByAnEdge", "elevenbytes\r\nx\r\ny\r\n", 12, "\r\nx"},
        ViewCase{"ALineLongerThanAView", Bytes(40, 'a') + "\tb\nshort\n" + Bytes(30, 'c'), 12, "a\tb"},
        ViewCase{"TabsCountedAcrossEdges", "a\tbb\tccc\tdddd\teeeee\tffffff\n\tx", 12, "\tdddd"},
        // Characters split by an edge.
        ViewCase{"Utf8SplitByAnEdge",
                 "\xEF\xBB\xBF"
                 "abcdefgh\xE2\x82\xAC\xE2\x82\xAC\nx\xF0\x9F\x98\x80y\xC3\xA9\n",
                 12, "\xE2\x82\xAC\nx", false},
        ViewCase{"Utf8DecidedFromBytesPastAView", "plain ascii \xC3\xA9 then bad \xC3 ok\n", 12, "bad"},
        ViewCase{"Utf16UnitSplitByAnEdge", "\xFF\xFE" + Utf16("abcde\r\nfg\nhijklmn\n"), 13, Utf16("e\r\nf")},
        ViewCase{"Utf16ForcedWithOddViews", Utf16("line one\nline two\n"), 13, Utf16("ONE"), false, false, false,
                 Encoding::Utf16LE, true},
        ViewCase{"DoubleBytePairSplitByAnEdge", "abcdefghij\x81\x41\x82\x42z\n\x81\x81\x81\x41q", 12, "\x81\x41", true,
                 false, true},
        // Matches found on both sides of an edge, whole words among them.
        ViewCase{"WholeWordsAtEdges", "word sword words word\nword", 12, "WORD", false, true},
        // A file not in one piece is searched in chunks of 256 bytes or more.
        ViewCase{"MatchesAcrossChunks", Bytes(253, '.') + "needle" + Bytes(250, ' ') + "Needle" + Bytes(300, 'x'), 12,
                 "NEEDLE", false, true},
        ViewCase{"MatchLongerThanAView", "xx" + Bytes(30, 'q') + "yy" + Bytes(30, 'q') + "\n", 12, Bytes(30, 'q')},
        // Views that hold a chunk and the bytes past it are searched in place.
        ViewCase{"MatchesAcrossChunksInPlace",
                 Bytes(1020, '.') + "needle" + Bytes(1018, ' ') + "Needle" + Bytes(2000, 'x') + " NEEDLE", 2048,
                 "NEEDLE", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The views: spans from any offset hold at least `reach` bytes, views start
// at the grain, and no more than four are kept, the least recently used one
// given up first.
TEST(ViewCache, KeepsFourViewsAndGivesUpTheLeastRecentlyUsed) {
  Bytes text;
  for (int i = 0; i < 100; ++i) text += char('a' + i % 26);
  Copies views(text, 16, 4);
  ByteSource s = ViewedBytes(views.cache);
  EXPECT_EQ(s.reach, 13u);
  for (uint32_t at = 0; at < 100; ++at) {
    Span span = SpanAt(s, at, s.reach);
    ASSERT_GE(span.size, at + s.reach <= 100 ? s.reach : 100 - at) << "from " << at;
    EXPECT_EQ(Bytes(reinterpret_cast<const char*>(span.bytes), span.size), text.substr(at, span.size));
  }
  for (const auto& [base, n] : views.made) EXPECT_EQ(base % 4, 0u);
  EXPECT_EQ(views.mostLive, 4u);
  // Views at 0, 16, 32 and 48, then 0 again: 64 gives up 16, the least recently used.
  Copies lru(text, 16, 16);
  ByteSource l = ViewedBytes(lru.cache);
  for (uint32_t at : {0u, 16u, 32u, 48u, 0u, 64u, 0u, 32u, 48u}) SpanAt(l, at, 1);
  EXPECT_EQ(lru.made.size(), 5u);
  SpanAt(l, 16, 1);
  ASSERT_EQ(lru.made.size(), 6u);
  EXPECT_EQ(lru.made.back().first, 16u);
  // A reader passing over the bytes once takes a view of its own.
  for (uint32_t at = 0; at < 100; at += 10) PassAt(l, at, 10);
  EXPECT_EQ(lru.live, 5u);
  size_t made = lru.made.size();
  for (uint32_t at : {0u, 16u, 32u, 48u}) SpanAt(l, at, 1);
  EXPECT_EQ(lru.made.size(), made) << "the four views were kept";
  // Bytes across views' edges, copied.
  uint8_t copy[50];
  ASSERT_TRUE(CopyBytes(l, 30, 50, copy));
  EXPECT_EQ(Bytes(reinterpret_cast<const char*>(copy), 50), text.substr(30, 50));
}

}  // namespace
