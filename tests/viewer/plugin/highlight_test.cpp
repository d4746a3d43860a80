// The matches of the last search marked on screen, in text and hex: the
// current one in the selection's colours, the others in the mark's, the
// rest of the row in neither.
#include "plugin_fixture.h"

#include <ostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "Hex.h"
#include "MarkColour.h"
#include "Scoped.h"
#include "case_name.h"
#include "screen_pixels.h"
#include "window_query.h"

using namespace pelltest::plugin;
using namespace pell::viewer;

namespace {

enum class Mark { None, Current, Other };

// Cells [col, col + n) of a row.
struct Cells {
  int row, col, n;
  Mark mark;
};

struct MarkCase {
  friend void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::string bytes;
  bool hex;
  const wchar_t* pattern;  // null: no search
  int flags;
  int nexts;  // searches after the first, each from the match before
  std::vector<Cells> cells;
};

// Bytes of a hex row, from the width of the rows.
uint32_t PerRow(HWND w) {
  for (uint32_t per : {16u, 8u, 4u})
    if (int(HexRowWidth(per)) == Bar(w, SB_HORZ).nMax + 1) return per;
  return 0;
}

// The digits and the character of byte i of a hex row.
std::vector<Cells> HexByte(int row, uint32_t i, uint32_t per, Mark mark) {
  return {{row, int(HexDigitsColumn(i)), 2, mark}, {row, int(HexCharColumn(i, per)), 1, mark}};
}

class ViewerMarks : public ViewerPlugin, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(ViewerMarks, ShowsEveryMatchInTheRowsAndTheCurrentOneStronger) {
  const MarkCase& c = GetParam();
  HWND w = Load(Write("marks.txt", c.bytes));
  ASSERT_NE(w, nullptr);
  if (c.hex) SendMessageW(w, WM_COMMAND, kCmdHex, 0);
  // Drawn before the search: the marks must reach rows the search itself
  // leaves as they were.
  UpdateWindow(w);
  if (c.pattern) {
    ASSERT_EQ(ThePlugin().searchW(w, const_cast<wchar_t*>(c.pattern), c.flags | lcs_findfirst), LISTPLUGIN_OK);
    for (int i = 0; i < c.nexts; ++i)
      ASSERT_EQ(ThePlugin().searchW(w, const_cast<wchar_t*>(c.pattern), c.flags), LISTPLUGIN_OK);
  }
  std::vector<Cells> cells = c.cells;
  if (c.hex) {
    // Bytes 2 to 4 and 7 to 9 of the first row.
    uint32_t per = PerRow(w);
    ASSERT_NE(per, 0u);
    cells.clear();
    for (uint32_t i = 0; i < 12; ++i) {
      Mark m = i >= 2 && i < 5 ? Mark::Current : i >= 7 && i < 10 ? Mark::Other : Mark::None;
      for (const Cells& h : HexByte(0, i, per, m)) cells.push_back(h);
    }
  }
  UpdateWindow(w);
  SIZE cell = CellOf(w);
  scoped::WindowDc dc(w);
  const COLORREF selected = GetSysColor(COLOR_HIGHLIGHT);
  for (const Cells& s : cells) {
    RECT r{s.col * cell.cx, s.row * cell.cy, (s.col + s.n) * cell.cx, (s.row + 1) * cell.cy};
    int marked = pelltest::ColourIn(dc, r, kMarkColour), current = pelltest::ColourIn(dc, r, selected);
    std::string where = "row " + std::to_string(s.row) + " cells " + std::to_string(s.col) + "+" + std::to_string(s.n);
    EXPECT_EQ(marked > 0, s.mark == Mark::Other) << where << ": " << marked << " pixels marked";
    EXPECT_EQ(current > 0, s.mark == Mark::Current) << where << ": " << current << " pixels selected";
  }
  ThePlugin().close(w);
}

const std::string kCats = "cat dog cat\nno match\nxx cat";

INSTANTIATE_TEST_SUITE_P(
    Table, ViewerMarks,
    ::testing::Values(
        MarkCase{"NoSearchNoMarks", kCats, false, nullptr, 0, 0, {{0, 0, 11, Mark::None}, {2, 0, 6, Mark::None}}},
        MarkCase{"EveryMatch",
                 kCats,
                 false,
                 L"cat",
                 0,
                 0,
                 {{0, 0, 3, Mark::Current},
                  {0, 3, 5, Mark::None},
                  {0, 8, 3, Mark::Other},
                  {1, 0, 8, Mark::None},
                  {2, 0, 3, Mark::None},
                  {2, 3, 3, Mark::Other}}},
        MarkCase{"TheNextIsCurrent",
                 kCats,
                 false,
                 L"cat",
                 0,
                 1,
                 {{0, 0, 3, Mark::Other}, {0, 8, 3, Mark::Current}, {2, 3, 3, Mark::Other}}},
        MarkCase{"CaseFollowed",
                 "Cat CAT cat",
                 false,
                 L"cat",
                 lcs_matchcase,
                 0,
                 {{0, 0, 7, Mark::None}, {0, 8, 3, Mark::Current}}},
        MarkCase{"CaseIgnored",
                 "Cat CAT cat",
                 false,
                 L"cat",
                 0,
                 0,
                 {{0, 0, 3, Mark::Current}, {0, 4, 3, Mark::Other}, {0, 8, 3, Mark::Other}}},
        MarkCase{"WholeWords",
                 "cat concat cats cat",
                 false,
                 L"cat",
                 lcs_wholewords,
                 0,
                 {{0, 0, 3, Mark::Current}, {0, 3, 13, Mark::None}, {0, 16, 3, Mark::Other}}},
        MarkCase{"Hex", "xxABCyyABCzz", true, L"ABC", 0, 0, {}}),
    pelltest::CaseName());

// The marks are the last search's, also when it finds nothing.
TEST_F(ViewerPlugin, ASearchThatFindsNothingLeavesNoMarks) {
  HWND w = Load(Write("gone.txt", kCats));
  ASSERT_NE(w, nullptr);
  UpdateWindow(w);
  auto marked = [&] {
    UpdateWindow(w);
    scoped::WindowDc dc(w);
    return pelltest::ColourIn(dc, pelltest::ClientRect(w), kMarkColour);
  };
  ASSERT_EQ(ThePlugin().searchW(w, const_cast<wchar_t*>(L"cat"), lcs_findfirst), LISTPLUGIN_OK);
  EXPECT_GT(marked(), 0);
  ASSERT_EQ(ThePlugin().searchW(w, const_cast<wchar_t*>(L"zebra"), lcs_findfirst), LISTPLUGIN_ERROR);
  EXPECT_EQ(marked(), 0);
  ThePlugin().close(w);
}

}  // namespace
