#pragma once
#include <cstdint>

namespace form {

// An outer window rectangle; edges wrap in 32 bits like the platform's.
struct Box {
  int32_t left, top, right, bottom;
  bool operator==(const Box&) const = default;
};

int32_t WidthOf(const Box& b);
int32_t HeightOf(const Box& b);

// Each keeps the other dimension: a new left keeps the width, a new width
// keeps the left edge, and so on.
Box WithLeft(const Box& b, int32_t left);
Box WithTop(const Box& b, int32_t top);
Box WithWidth(const Box& b, int32_t width);
Box WithHeight(const Box& b, int32_t height);

// The box moved, size kept, so that it lies inside the area as far as its
// size allows (its left and top edges stay inside when it is larger).
Box MovedInto(const Box& box, const Box& area);

}  // namespace form
