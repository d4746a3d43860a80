// Scripts the viewer's font lacks: their letters drawn from a font that has
// them, each in its own cells, a right-to-left run in its reading order;
// the Latin text around them in the viewer's own font.
#include "plugin_fixture.h"

#include <string>
#include <vector>

#include "Scoped.h"
#include "screen_pixels.h"

using namespace pelltest::plugin;

namespace {

// The pixels of `cells` cells of a row, from cell `col`, as the screen shows
// them.
std::vector<DWORD> CellPixels(HWND w, int row, int col, int cells = 1) {
  SIZE cell = CellOf(w);
  return PixelsOf(w, RECT{col * cell.cx, row * cell.cy, (col + cells) * cell.cx, (row + 1) * cell.cy});
}

int InkOf(HWND w, int row, int col) {
  SIZE cell = CellOf(w);
  scoped::WindowDc dc(w);
  RECT r{col * cell.cx, row * cell.cy, (col + 1) * cell.cx, (row + 1) * cell.cy};
  return pelltest::InkIn(dc, r);
}

// Rows: shin alone, final mem alone, then "shalom" between Latin letters
// (cells 3 to 6, shin first in reading order), the Latin alone, two Arabic
// letters, and shin and final mem as two words.
const char kLines[] =
    "\xEF\xBB\xBF"
    "\xD7\xA9\n"
    "\xD7\x9D\n"
    "ab \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D cd\n"
    "ab      cd\n"
    "\xD9\x84\xD9\x85\n"
    "\xD7\xA9 \xD7\x9D\n";

TEST_F(ViewerPlugin, LettersTheFontLacksAreDrawnAndARightToLeftRunReadsFromTheRight) {
  HWND w = Load(Write("scripts.txt", kLines));
  ASSERT_NE(w, nullptr);
  UpdateWindow(w);
  const std::vector<DWORD> shin = CellPixels(w, 0, 0), mem = CellPixels(w, 1, 0);
  EXPECT_GT(InkOf(w, 0, 0), 0) << "shin";
  EXPECT_GT(InkOf(w, 1, 0), 0) << "final mem";
  EXPECT_NE(shin, mem) << "two letters drawn alike: no glyphs, boxes";
  for (int col = 3; col <= 6; ++col) EXPECT_GT(InkOf(w, 2, col), 0) << "cell " << col;
  // Read from the right: shin in the run's last cell, final mem in its first.
  EXPECT_EQ(CellPixels(w, 2, 6), shin) << "shin is not at the run's right end";
  EXPECT_EQ(CellPixels(w, 2, 3), mem) << "final mem is not at the run's left end";
  EXPECT_NE(CellPixels(w, 2, 3), shin);
  // Words and the spaces between them are read from the right too.
  EXPECT_EQ(CellPixels(w, 5, 0), mem) << "the second word is not at the left";
  EXPECT_EQ(CellPixels(w, 5, 2), shin) << "the first word is not at the right";
  // The Latin letters as the viewer's font draws them alone, in their cells.
  EXPECT_EQ(CellPixels(w, 2, 0, 3), CellPixels(w, 3, 0, 3));
  EXPECT_EQ(CellPixels(w, 2, 7, 3), CellPixels(w, 3, 7, 3));
  // Arabic letters, each in its cell.
  EXPECT_GT(InkOf(w, 4, 0), 0);
  EXPECT_GT(InkOf(w, 4, 1), 0);
  EXPECT_NE(CellPixels(w, 4, 0), CellPixels(w, 4, 1));
  ThePlugin().close(w);
}

}  // namespace
