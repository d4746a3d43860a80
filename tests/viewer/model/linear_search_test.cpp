// Search with patterns that almost match everywhere: the matcher's answers
// where checking each place the filter lets through would cost a pattern's
// length, and the time it takes there, for each encoding and case mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>

#include "Matcher.h"
#include "ascii_tables.h"

using namespace pell::viewer;

namespace {

using Bytes = std::string;

const uint8_t* U(const Bytes& b) { return reinterpret_cast<const uint8_t*>(b.data()); }

// A double-byte code page whose one character 0x82 0xA0 has a lead byte
// that is also a trail byte.
char16_t Pair(uint32_t, uint8_t lead, uint8_t trail) {
  return lead == 0x82 && (trail == 0xA0 || trail == 0x82) ? char16_t(0x3042 + trail) : kInvalid;
}

const CodePage* DoubleByte() {
  static CodePage page = [] {
    CodePage p;
    p.pair = Pair;
    for (int b = 0; b < 256; ++b) {
      p.lead[b] = b == 0x82;
      p.single[b] = p.lead[b] ? kInvalid : char16_t(b);
    }
    return p;
  }();
  return &page;
}

// The text in the encoding, with the BOM that makes the document read so.
Bytes In(Encoding e, const Bytes& ascii) {
  if (e == Encoding::Ansi) return ascii;
  if (e == Encoding::Utf8) return "\xEF\xBB\xBF" + ascii;
  Bytes out = e == Encoding::Utf16LE ? "\xFF\xFE" : "\xFE\xFF";
  for (char c : ascii) {
    out += e == Encoding::Utf16LE ? c : '\0';
    out += e == Encoding::Utf16LE ? '\0' : c;
  }
  return out;
}

uint32_t Bom(Encoding e) { return e == Encoding::Ansi ? 0 : e == Encoding::Utf8 ? 3 : 2; }
uint32_t Unit(Encoding e) { return e == Encoding::Utf16LE || e == Encoding::Utf16BE ? 2 : 1; }

Bytes Pattern(Encoding e, const Bytes& ascii) { return In(e, ascii).substr(Bom(e)); }

Bytes Times(const Bytes& s, int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct Found {
  bool found;
  uint32_t start, end;
};

Found Find(const Bytes& text, Encoding e, const Bytes& pattern, bool matchCase, bool wholeWords, bool backwards,
           uint32_t from, const CodePage* page = nullptr) {
  Document doc;
  EXPECT_TRUE(OpenDocument(U(text), uint32_t(text.size()), doc, e));
  SearchPattern p{U(pattern), uint32_t(pattern.size()), matchCase, wholeWords, &AsciiTables(), page};
  Match m;
  bool found = FindMatch(doc, p, from, backwards, m);
  CloseDocument(doc);
  return {found, uint32_t(m.start), uint32_t(m.end)};
}

struct WorstCase {
  friend void PrintTo(const WorstCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Encoding encoding;
  bool matchCase;
};

class WorstPatternTest : public ::testing::TestWithParam<WorstCase> {};

// Lines of 300 "a", then one that holds the pattern, then more lines, and
// a second copy at the end: each search must find the right copy after
// long stretches where every place passes the filter. Offsets in
// characters, turned into bytes.
TEST_P(WorstPatternTest, FindsTheRightCopyPastPlacesThatAlmostMatch) {
  const WorstCase& c = GetParam();
  const Encoding e = c.encoding;
  const Bytes lines = Times(Bytes(300, 'a') + "\n", 400);
  const Bytes needle = Bytes(254, 'a') + "b";
  const Bytes text = lines + "x" + needle + "\n" + lines + needle;
  const uint32_t first = uint32_t(lines.size()) + 1, second = uint32_t(text.size() - needle.size());
  const uint32_t bom = Bom(e), unit = Unit(e), n = uint32_t(needle.size());
  auto at = [&](uint32_t ch) { return bom + ch * unit; };
  const Bytes doc = In(e, text);
  Bytes pattern = Pattern(e, c.matchCase ? needle : Bytes(254, 'A') + "B");
  struct {
    bool backwards;
    uint32_t from;  // characters
    uint32_t start;
  } searches[] = {
      {false, 0, first},     {false, first + 1, second}, {true, uint32_t(text.size()), second},
      {true, second, first}, {true, first, kNone},       {false, second + 1, kNone},
  };
  for (const auto& s : searches) {
    Found f = Find(doc, e, pattern, c.matchCase, false, s.backwards, at(s.from));
    EXPECT_EQ(f.found, s.start != kNone) << (s.backwards ? "back" : "forward") << " from " << s.from;
    if (f.found && s.start != kNone) {
      EXPECT_EQ(f.start, at(s.start)) << (s.backwards ? "back" : "forward") << " from " << s.from;
      EXPECT_EQ(f.end, at(s.start + n));
    }
  }
  // Whole words: the first copy follows an "x", so only the second counts.
  Found f = Find(doc, e, pattern, c.matchCase, true, false, bom);
  EXPECT_TRUE(f.found && f.start == at(second)) << "whole words";
  // Matches that overlap: the scan must not skip one that starts inside
  // another's near miss.
  const Bytes overlapping = In(e, Times("aab", 2000) + "aabaabaac" + Times("aab", 3) + "aac");
  pattern = Pattern(e, c.matchCase ? Times("aab", 2) + "aac" : Times("AAB", 2) + "AAC");
  f = Find(overlapping, e, pattern, c.matchCase, false, false, bom);
  EXPECT_TRUE(f.found && f.start == at(6000)) << "overlapping, forward";
  f = Find(overlapping, e, pattern, c.matchCase, false, true, uint32_t(overlapping.size()));
  EXPECT_TRUE(f.found && f.start == at(6012)) << "overlapping, backwards";
}

// Long lines of "a" and a pattern of "a" a little longer than a line: no
// filter can tell the places apart, and checking each costs about a line.
// Linear work takes tens of milliseconds here; the place-by-place check
// takes seconds. The best of three runs, so that a busy machine does not decide.
TEST_P(WorstPatternTest, TakesTimeLinearInTheFileWhateverThePattern) {
  const WorstCase& c = GetParam();
  const Encoding e = c.encoding;
  const Bytes doc = In(e, Times(Bytes(4000, 'a') + "\n", (4 << 20) / 4001 / int(Unit(e))));
  const Bytes pattern = Pattern(e, Bytes(4001, c.matchCase ? 'a' : 'A'));
  for (bool backwards : {false, true}) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
      auto t0 = std::chrono::steady_clock::now();
      Found f = Find(doc, e, pattern, c.matchCase, false, backwards, backwards ? uint32_t(doc.size()) : 0);
      std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - t0;
      EXPECT_FALSE(f.found);
      best = std::min(best, took.count());
    }
    EXPECT_LT(best, 400.0) << (backwards ? "backwards" : "forwards");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, WorstPatternTest,
                         ::testing::Values(WorstCase{"AnsiAnyCase", Encoding::Ansi, false},
                                           WorstCase{"AnsiMatchCase", Encoding::Ansi, true},
                                           WorstCase{"Utf8AnyCase", Encoding::Utf8, false},
                                           WorstCase{"Utf8MatchCase", Encoding::Utf8, true},
                                           WorstCase{"Utf16LeAnyCase", Encoding::Utf16LE, false},
                                           WorstCase{"Utf16BeAnyCase", Encoding::Utf16BE, false},
                                           WorstCase{"Utf16BeMatchCase", Encoding::Utf16BE, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Double-byte text: the lead byte is also a trail byte, so a character
// boundary is known only from the last byte that is no lead byte. Matches
// keep to whole characters in both case modes and directions, in a text of
// lead bytes where every place passes the filter.
TEST(DoubleByteWorstPattern, KeepsToWholeCharactersPastRunsOfLeadBytes) {
  const Bytes run = Times("\x82\x82", 3000);  // 3000 characters of two lead bytes
  const Bytes needle = Times("\x82\x82", 300) + "\x82\xA0";
  // "x" then a lead byte shifts the pairs: the needle's bytes there are no characters.
  const Bytes text = run + "x\x82" + needle + "\n" + run + needle + "y";
  const uint32_t shifted = uint32_t(run.size()) + 2;
  const uint32_t second = uint32_t(text.size() - 1 - needle.size());
  ASSERT_EQ(Bytes(text, shifted, needle.size()), needle);
  for (bool matchCase : {false, true}) {
    Found f = Find(text, Encoding::Ansi, needle, matchCase, false, false, 0, DoubleByte());
    EXPECT_TRUE(f.found && f.start == second && f.end == second + needle.size()) << "forward " << matchCase;
    f = Find(text, Encoding::Ansi, needle, matchCase, false, true, uint32_t(text.size()), DoubleByte());
    EXPECT_TRUE(f.found && f.start == second) << "backwards " << matchCase;
    f = Find(text, Encoding::Ansi, needle, matchCase, false, true, second, DoubleByte());
    EXPECT_FALSE(f.found) << "backwards before the second " << matchCase;
  }
}

}  // namespace
