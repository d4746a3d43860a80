/*
 * Checks the arithmetic on boxes held as left, top, right and bottom edges: setting a position
 * shifts the opposite edge too, while setting a size moves only the right or bottom edge.
 */
#include "Box.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using form::Box;

TEST(Box, EachSetKeepsTheOtherDimension) {
  const Box b{10, 20, 110, 220};  // 100 by 200
  EXPECT_EQ(form::WithLeft(b, -50), (Box{-50, 20, 50, 220}));
  EXPECT_EQ(form::WithTop(b, 5), (Box{10, 5, 110, 205}));
  EXPECT_EQ(form::WithWidth(b, 0), (Box{10, 20, 10, 220}));
  EXPECT_EQ(form::WithHeight(b, -30), (Box{10, 20, 110, -10}));
  EXPECT_EQ(form::WidthOf(b), 100);
  EXPECT_EQ(form::HeightOf(b), 200);
}

// INT_MAX + 600 passes the top of the range and comes round to INT_MIN + 599; the width, taken as
// a wrapped difference, is still 600.
TEST(Box, ExtremeStoredValuesWrapInsteadOfOverflowing) {
  const Box b{0, 0, 600, 400};
  Box moved = form::WithLeft(b, INT_MAX);
  EXPECT_EQ(moved.left, INT_MAX);
  EXPECT_EQ(moved.right, INT_MIN + 599);
  EXPECT_EQ(form::WidthOf(moved), 600);
  EXPECT_EQ(form::WidthOf(form::WithWidth(b, INT_MIN)), INT_MIN);
}

// In the first case the right edge must come back from 50600 to 1280, so the left becomes 1280 -
// 600 = 680.
TEST(Box, MovedIntoKeepsTheSizeAndReachesTheArea) {
  const Box area{0, 0, 1280, 1000};
  const struct {
    Box box;
    Box expected;
  } cases[] = {
      {{50000, 40000, 50600, 40400}, {680, 600, 1280, 1000}},
      {{-90000, -90000, -89400, -89600}, {0, 0, 600, 400}},
      {{100, -5000, 700, -4600}, {100, 0, 700, 400}},
      // Larger than the area: the left and top edges stay reachable.
      {{3000, 3000, 5000, 5000}, {0, 0, 2000, 2000}},
  };
  for (const auto& c : cases) {
    Box got = form::MovedInto(c.box, area);
    EXPECT_EQ(got, c.expected) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
  }
}

}  // namespace
