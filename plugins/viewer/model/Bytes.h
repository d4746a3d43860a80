// A file's bytes as the model reads them: in contiguous spans that a source
// hands out. A source over one buffer hands out the rest of it; a file
// larger than an address space can hold in one piece hands out views of it,
// each valid until the source is asked for another.
#pragma once

#include "Text.h"

namespace pell::viewer {

// Bytes [offset, offset + size) of a source, in one piece.
struct Span {
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
};

struct ByteSource {
  const uint8_t* whole = nullptr;  // all the bytes in one piece; null: `map` gives views of them
  uint32_t size = 0;
  // At least `minimum` bytes from `offset` (fewer at the end, or past
  // `reach`); none when the bytes cannot be mapped.
  Span (*map)(void* context, uint32_t offset, uint32_t minimum) = nullptr;
  void* context = nullptr;
  uint32_t reach = 0;  // the bytes a span holds from any offset, at least
};

inline ByteSource WholeBytes(const uint8_t* data, uint32_t size) {
  ByteSource s;
  s.whole = data;
  s.size = size;
  s.reach = size;
  return s;
}

// The span from `offset` on; the source's end gives an empty one.
inline Span SpanAt(const ByteSource& s, uint32_t offset, uint32_t minimum) {
  if (offset >= s.size) return {};
  if (s.whole) return {s.whole + offset, s.size - offset};
  return s.map(s.context, offset, minimum);
}

}  // namespace pell::viewer
