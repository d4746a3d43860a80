// Text and hex rows as drawn: the cells of wide characters and marks, a hex
// row's offset, bytes and characters, and the bytes selected.
#include "plugin_fixture.h"

#include <ostream>
#include <string>

#include "Scoped.h"
#include "case_name.h"
#include "screen_pixels.h"
#include "window_query.h"

using namespace pelltest::plugin;

namespace {

// Columns on the screen: an ideograph, a full-width letter and a wide emoji
// take two cells, a combining mark none, so what follows each lands in its
// own column; the horizontal range counts the same cells.
TEST_F(ViewerPlugin, WideCharactersTakeTwoColumnsAndMarksNone) {
  // Cells: 0-1 ideograph, 2 space, 3-4 full-width A, 5 space, 6 e with its
  // mark, 7 x, 8 space, 9-10 emoji, 11 x.
  HWND w = Load(Write("wide.txt", "\xEF\xBB\xBF\xE8\xA1\xA8 \xEF\xBC\xA1 e\xCC\x81x \xF0\x9F\x98\x80x"));
  ASSERT_NE(w, nullptr);
  UpdateWindow(w);
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0));
  TEXTMETRICA tm{};
  {
    scoped::WindowDc dc(w);
    scoped::Selection chosen(dc, font);
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
  }
  const int cell = tm.tmAveCharWidth;
  auto inkIn = [&](int firstCell, int cells) {
    scoped::WindowDc dc(w);
    RECT r{firstCell * cell, 0, (firstCell + cells) * cell, tm.tmHeight};
    return pelltest::InkIn(dc, r);
  };
  struct Span {
    int first, cells;
    bool inked;
  };
  for (Span s : {Span{0, 2, true}, Span{2, 1, false}, Span{3, 2, true}, Span{5, 1, false}, Span{6, 1, true},
                 Span{7, 1, true}, Span{8, 1, false}, Span{9, 2, true}, Span{11, 1, true}, Span{12, 4, false}})
    EXPECT_EQ(inkIn(s.first, s.cells) > 0, s.inked) << "cells " << s.first << " to " << s.first + s.cells - 1;
  // Three UTF-16 units that take six columns.
  ASSERT_EQ(Open(w, Write("wide16.txt", std::string("\xFF\xFE\x68\x88\x68\x88\x68\x88", 8))), LISTPLUGIN_OK);
  UpdateWindow(w);
  EXPECT_EQ(Bar(w, SB_HORZ).nMax, 5);
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, HexRowsShowOffsetBytesAndCharactersToTheShortLastRow) {
  std::string bytes = std::string("Hi\0\x01\xE9\xFF~ ", 8) + Counting(27, 0x41);  // 35 bytes
  HWND w = Load(Write("rows.bin", bytes));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(Shows(w, 0, L"00000000  48 69 00 01 E9 FF 7E 20  41 42 43 44 45 46 47 48  Hi....~ ABCDEFGH"));
  EXPECT_TRUE(Shows(w, 1, L"00000010  49 4A 4B 4C 4D 4E 4F 50  51 52 53 54 55 56 57 58  IJKLMNOPQRSTUVWX"));
  EXPECT_TRUE(Shows(w, 2, L"00000020  59 5A 5B                                          YZ["));
  EXPECT_TRUE(Shows(w, 3, L""));
  // The reader's check of itself: a row that differs is told apart.
  EXPECT_FALSE(Shows(w, 2, L"00000020  59 5A 5C                                          YZ\\"));
  ThePlugin().close(w);
}

// A narrower window shows fewer bytes a row, each row whole: 8 in the 73
// columns of the host's first window, 4 below 43 columns, and below 27 a
// row of 4 scrolls sideways.
struct HexWidth {
  friend void PrintTo(const HexWidth& c, std::ostream* os) { *os << c.name; }
  const char* name;
  int cols;
  int width;  // of a row
  int row;    // the row shown of byte 0x20, the last
  const wchar_t* first;
  const wchar_t* last;
  int left;  // columns scrolled right
};

const HexWidth kHexWidths[] = {
    {"SixteenIn76", 76, 76, 2, L"00000000  48 69 00 01 E9 FF 7E 20  41 42 43 44 45 46 47 48  Hi....~ ABCDEFGH",
     L"00000020  59 5A 5B                                          YZ[", 0},
    {"EightIn73", 73, 43, 4, L"00000000  48 69 00 01 E9 FF 7E 20  Hi....~ ", L"00000020  59 5A 5B                 YZ[",
     0},
    {"EightIn43", 43, 43, 4, L"00000000  48 69 00 01 E9 FF 7E 20  Hi....~ ", L"00000020  59 5A 5B                 YZ[",
     0},
    {"FourIn42", 42, 27, 8, L"00000000  48 69 00 01  Hi..", L"00000020  59 5A 5B     YZ[", 0},
    {"FourScrolledIn20", 20, 27, 8, L"0000000  48 69 00 01  Hi..", L"0000020  59 5A 5B     YZ[", 1},
};

class ViewerPluginHexWidth : public ViewerPlugin, public ::testing::WithParamInterface<HexWidth> {};

TEST_P(ViewerPluginHexWidth, RowsShowTheBytesThatFitWhole) {
  const HexWidth& c = GetParam();
  std::string bytes = std::string("Hi\0\x01\xE9\xFF~ ", 8) + Counting(27, 0x41);  // 35 bytes
  HWND w = Load(Write("rows.bin", bytes));
  ASSERT_NE(w, nullptr);
  // Tall enough for every row: no vertical bar takes columns away, only
  // the frame.
  MoveWindow(w, 0, 0, 700, 300, TRUE);
  const int frame = 700 - int(pelltest::ClientRect(w).right), cx = CellOf(w).cx;
  MoveWindow(w, 0, 0, c.cols * cx + cx / 2 + frame, 300, TRUE);
  EXPECT_EQ(int(Bar(w, SB_HORZ).nMax), c.width - 1);
  // A page wider than the range shows as the range.
  ASSERT_EQ(int(Bar(w, SB_HORZ).nPage), c.cols < c.width ? c.cols : c.width);
  for (int i = 0; i < c.left; ++i) Key(w, VK_RIGHT);
  EXPECT_TRUE(Shows(w, 0, c.first));
  EXPECT_TRUE(Shows(w, c.row, c.last));
  EXPECT_TRUE(Shows(w, c.row + 1, L""));
  ThePlugin().close(w);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerPluginHexWidth, ::testing::ValuesIn(kHexWidths), pelltest::CaseName());

// What is selected in the hex view shows there: a search's match, all.
TEST_F(ViewerPlugin, HexViewShowsTheSelectedBytes) {
  std::string bytes(200, '\0');
  bytes.replace(100, 6, "needle");
  HWND w = Load(Write("sel.bin", bytes));
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(InHex(w, bytes.size()));
  auto highlighted = [&] {
    UpdateWindow(w);
    scoped::WindowDc dc(w);
    return pelltest::ColourIn(dc, pelltest::ClientRect(w), GetSysColor(COLOR_HIGHLIGHT));
  };
  EXPECT_EQ(highlighted(), 0);
  wchar_t needle[] = L"needle";
  ASSERT_EQ(ThePlugin().searchW(w, needle, lcs_findfirst), LISTPLUGIN_OK);
  int match = highlighted();
  EXPECT_GT(match, 0) << "the match is not shown";
  ThePlugin().command(w, lc_selectall, 0);
  EXPECT_GT(highlighted(), 10 * match) << "all of 200 bytes against 6";
  ThePlugin().close(w);
}

}  // namespace
