/*
 * Measures boxes given by their edges, changes one edge or size at a time, and shifts a box into
 * an area. Sizes come from wrapping subtraction and go back through wrapping addition, so the two
 * undo each other for any edges. Each function returns a new box and leaves its argument alone.
 */
#include "Box.h"

namespace form {

namespace {
// Stored settings may hold any 32-bit values; sums must wrap, not overflow.
int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
}  // namespace

int32_t WidthOf(const Box& b) { return Sub(b.right, b.left); }
int32_t HeightOf(const Box& b) { return Sub(b.bottom, b.top); }

// Moving an edge carries the opposite one along: 10 to 30 with left 50 becomes 50 to 70.
Box WithLeft(const Box& b, int32_t left) { return {left, b.top, Add(left, WidthOf(b)), b.bottom}; }
Box WithTop(const Box& b, int32_t top) { return {b.left, top, b.right, Add(top, HeightOf(b))}; }
Box WithWidth(const Box& b, int32_t width) { return {b.left, b.top, Add(b.left, width), b.bottom}; }
Box WithHeight(const Box& b, int32_t height) { return {b.left, b.top, b.right, Add(b.top, height)}; }

namespace {
// The sums are 64-bit, so they cannot wrap. The start is checked last and wins when the box is too
// large: in 0 to 100, size 30 at 90 moves to 70, but size 150 goes to -50, then 0.
int32_t Place(int64_t start, int64_t size, int64_t areaStart, int64_t areaEnd) {
  if (start + size > areaEnd) start = areaEnd - size;
  if (start < areaStart) start = areaStart;
  return static_cast<int32_t>(start);
}
}  // namespace

Box MovedInto(const Box& box, const Box& area) {
  const int32_t width = WidthOf(box), height = HeightOf(box);
  const int32_t left = Place(box.left, width, area.left, area.right);
  const int32_t top = Place(box.top, height, area.top, area.bottom);
  return {left, top, Add(left, width), Add(top, height)};
}

}  // namespace form
