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
  FileOffset size = 0;
  // At least `minimum` bytes from `offset` (fewer at the end, or past
  // `reach`); none when the bytes cannot be mapped.
  Span (*map)(void* context, FileOffset offset, uint32_t minimum) = nullptr;
  // The same for a reader that passes over the bytes once (the index): from
  // a view of its own, so that it gives up none that the screen reads.
  Span (*pass)(void* context, FileOffset offset, uint32_t minimum) = nullptr;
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
inline Span SpanAt(const ByteSource& s, FileOffset offset, uint32_t minimum) {
  if (offset >= s.size) return {};
  // A whole buffer is one the address space holds: its size fits 32 bits.
  if (s.whole) return {s.whole + size_t(offset), uint32_t(s.size - offset)};
  return s.map(s.context, offset, minimum);
}

inline Span PassAt(const ByteSource& s, FileOffset offset, uint32_t minimum) {
  if (offset >= s.size || s.whole || !s.pass) return SpanAt(s, offset, minimum);
  return s.pass(s.context, offset, minimum);
}

// Views of a larger whole, a few kept and the least recently used one given
// up for the next, and one more for a reader that passes over it once: the address space a file takes stays bounded
// whatever its size. How a view is made and given up is the owner's (a mapping of the file, or a copy in tests).
struct ViewCache {
  static constexpr uint32_t kViews = 4;
  struct View {
    const uint8_t* bytes = nullptr;
    FileOffset base = 0;
    uint32_t size = 0;
    uint32_t used = 0;  // when it was last handed out
  };
  View views[kViews];
  View passing;  // the view of a reader that passes over the bytes once
  uint32_t clock = 0;
  FileOffset size = 0;    // of the whole
  uint32_t viewSize = 0;  // bytes a view spans at most
  uint32_t grain = 1;     // a view starts at a multiple of this
  const uint8_t* (*make)(void* context, FileOffset base, uint32_t size) = nullptr;  // null: failed
  void (*drop)(void* context, const uint8_t* bytes, uint32_t size) = nullptr;
  void* context = nullptr;
};

// A source that hands out spans of the cache's views.
ByteSource ViewedBytes(ViewCache& cache);
// Gives up every view.
void DropViews(ViewCache& cache);
// Copies [offset, offset + n) into `out`, across views; false when a view
// could not be made.
bool CopyBytes(const ByteSource& bytes, FileOffset offset, uint32_t n, uint8_t* out);

}  // namespace pell::viewer
