// The matches a paint marks: those that share a byte with the stretch on
// screen, whole, in order, found in that stretch and its reach only.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "MatchMarks.h"
#include "ascii_tables.h"
#include "case_name.h"
#include "latin1.h"

using namespace pell::viewer;

namespace {

using Bytes = std::string;
using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

const uint8_t* U(const Bytes& b) { return reinterpret_cast<const uint8_t*>(b.data()); }

Ranges Find(const Document& doc, const Bytes& pattern, bool matchCase, bool wholeWords, uint32_t from, uint32_t to,
            uint32_t room = 64) {
  SearchPattern p{U(pattern), uint32_t(pattern.size()), matchCase, wholeWords, &AsciiTables(), nullptr};
  std::vector<Match> out(room);
  Ranges r;
  uint32_t n = MatchesWithin(doc, p, from, to, out.data(), room);
  for (uint32_t i = 0; i < n; ++i) r.emplace_back(out[i].start, out[i].end);
  return r;
}

struct MarksCase {
  friend void PrintTo(const MarksCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  Bytes doc;
  Bytes pattern;  // in the document's encoding
  bool matchCase, wholeWords;
  uint32_t from, to;
  Ranges expected;
  uint32_t room = 64;
};

class MatchMarksTest : public ::testing::TestWithParam<MarksCase> {};

TEST_P(MatchMarksTest, MarksTheWholeMatchesTouchingTheStretch) {
  const MarksCase& c = GetParam();
  Document doc;
  ASSERT_TRUE(OpenDocument(U(c.doc), uint32_t(c.doc.size()), doc, Latin1()));
  EXPECT_EQ(Find(doc, c.pattern, c.matchCase, c.wholeWords, c.from, c.to, c.room), c.expected);
  CloseDocument(doc);
}

const Bytes kCats = "cat cat cat";
const Bytes k16 = Bytes(
    "\xFF\xFE"
    "a\0b\0 \0a\0b\0",
    12);  // "ab ab"

INSTANTIATE_TEST_SUITE_P(
    Table, MatchMarksTest,
    ::testing::Values(MarksCase{"Every", kCats, "cat", true, false, 0, 11, {{0, 3}, {4, 7}, {8, 11}}},
                      // Matches cut by the stretch's edges are whole; those that only
                      // touch an edge are outside.
                      MarksCase{"CutByTheEdges", kCats, "cat", true, false, 5, 9, {{4, 7}, {8, 11}}},
                      MarksCase{"OnlyTouching", kCats, "cat", true, false, 3, 4, {}},
                      MarksCase{"OneByte", kCats, "cat", true, false, 6, 7, {{4, 7}}},
                      MarksCase{"EmptyStretch", kCats, "cat", true, false, 5, 5, {}},
                      MarksCase{"NoneOverlap", "aaaaa", "aa", true, false, 0, 5, {{0, 2}, {2, 4}}},
                      MarksCase{"FromBeforeTheStretchOnNoOverlap", "aaaaa", "aa", true, false, 3, 4, {{2, 4}}},
                      // The rules of Find: case, whole words.
                      MarksCase{"MatchCase", "Cat cat CAT", "cat", true, false, 0, 11, {{4, 7}}},
                      MarksCase{"IgnoreCase", "Cat cat CAT", "cat", false, false, 0, 11, {{0, 3}, {4, 7}, {8, 11}}},
                      MarksCase{"WholeWords", "cat concat cats cat", "cat", false, true, 0, 19, {{0, 3}, {16, 19}}},
                      // A word going on past the stretch and its reach is still seen.
                      MarksCase{"WholeWordAtTheEdge", "cat cat" + Bytes(40, 's'), "cat", false, true, 4, 5, {}},
                      MarksCase{"Utf16", k16, Bytes("a\0b\0", 4), true, false, 2, 12, {{2, 6}, {8, 12}}},
                      MarksCase{"AsManyAsThereIsRoom", kCats, "cat", true, false, 0, 11, {{0, 3}, {4, 7}}, 2}),
    pelltest::CaseName());

// A stretch at the start of a large document reads no further than its
// reach: the bytes past it lie on a page that faults when read.
TEST(MatchMarks, ReadsOnlyTheStretchAndItsReach) {
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  const uint32_t page = si.dwPageSize;
  uint8_t* mem = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(mem, nullptr);
  DWORD old;
  ASSERT_TRUE(VirtualProtect(mem + page, page, PAGE_NOACCESS, &old));
  const Bytes text = "x cat x cat x " + Bytes(200, 'y');
  uint8_t* data = mem + page - text.size();
  std::memcpy(data, text.data(), text.size());
  Document doc;
  // The document claims far more bytes than the readable ones.
  ASSERT_TRUE(OpenDocument(data, uint32_t(text.size()), doc, Latin1()));
  doc.size = uint32_t(text.size()) + 1000000;
  EXPECT_EQ(Find(doc, "cat", false, true, 0, 12), (Ranges{{2, 5}, {8, 11}}));
  CloseDocument(doc);
  VirtualFree(mem, 0, MEM_RELEASE);
}

}  // namespace
