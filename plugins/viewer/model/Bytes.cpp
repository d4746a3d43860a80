// A few views of a larger whole, handed out as spans.
#include "Bytes.h"

#include <cstring>

namespace pell::viewer {

namespace {

// A view of [base, base + size) in `v`, in place of the one there.
// Offsets inside a view are below its size, 32 bits, whatever the whole's.
Span MakeView(ViewCache& c, ViewCache::View& v, FileOffset offset) {
  // The old view goes before the new one is made, so a slot never holds two; if `make` fails, the
  // slot stays empty.
  if (v.bytes) c.drop(c.context, v.bytes, v.size);
  v = ViewCache::View{};
  // With a grain of 65536, offset 70000 gives base 65536, and the span starts 4464 bytes into the
  // view.
  FileOffset base = offset - offset % c.grain;
  uint32_t n = c.size - base < c.viewSize ? uint32_t(c.size - base) : c.viewSize;
  const uint8_t* bytes = c.make(c.context, base, n);
  if (!bytes) return {};
  v = {bytes, base, n, ++c.clock};
  uint32_t in = uint32_t(offset - base);
  return {bytes + in, n - in};
}

// A view with fewer than `want` bytes left after `offset` is a miss, even though it holds that
// byte.
bool Holds(const ViewCache::View& v, FileOffset offset, uint32_t want) {
  return v.bytes && offset >= v.base && offset - v.base < v.size && v.size - uint32_t(offset - v.base) >= want;
}

// Needs `offset` below the whole's size, which SpanAt and PassAt check first; otherwise the
// subtraction wraps.
uint32_t Wanted(const ViewCache& c, FileOffset offset, uint32_t minimum) {
  return c.size - offset < minimum ? uint32_t(c.size - offset) : minimum;
}

Span PassSpan(void* context, FileOffset offset, uint32_t minimum) {
  ViewCache& c = *static_cast<ViewCache*>(context);
  uint32_t want = Wanted(c, offset, minimum);
  ViewCache::View& v = c.passing;
  if (Holds(v, offset, want)) return {v.bytes + uint32_t(offset - v.base), v.size - uint32_t(offset - v.base)};
  return MakeView(c, v, offset);
}

Span ViewSpan(void* context, FileOffset offset, uint32_t minimum) {
  ViewCache& c = *static_cast<ViewCache*>(context);
  uint32_t want = Wanted(c, offset, minimum);
  ViewCache::View* victim = &c.views[0];
  for (ViewCache::View& v : c.views) {
    if (Holds(v, offset, want)) {
      v.used = ++c.clock;
      return {v.bytes + uint32_t(offset - v.base), v.size - uint32_t(offset - v.base)};
    }
    // An empty slot is taken before any view is given up, but the search goes on, as a later view
    // may hold the bytes.
    if (!v.bytes || (victim->bytes && v.used < victim->used)) victim = &v;
  }
  return MakeView(c, *victim, offset);
}

}  // namespace

ByteSource ViewedBytes(ViewCache& cache) {
  ByteSource s;
  s.size = cache.size;
  s.map = ViewSpan;
  s.pass = PassSpan;
  s.context = &cache;
  // At worst an offset is the last byte of its grain, with grain - 1 bytes of the view before it.
  s.reach = cache.viewSize - (cache.grain - 1);
  return s;
}

// Spans handed out earlier dangle after this; the next request makes its view anew.
void DropViews(ViewCache& cache) {
  for (ViewCache::View& v : cache.views) {
    if (v.bytes) cache.drop(cache.context, v.bytes, v.size);
    v = ViewCache::View{};
  }
  if (cache.passing.bytes) cache.drop(cache.context, cache.passing.bytes, cache.passing.size);
  cache.passing = ViewCache::View{};
}

// A range past the source's end also gives false, with the bytes before it already copied.
bool CopyBytes(const ByteSource& bytes, FileOffset offset, uint32_t n, uint8_t* out) {
  while (n) {
    Span s = SpanAt(bytes, offset, n);
    if (!s.size) return false;
    uint32_t k = s.size < n ? s.size : n;
    std::memcpy(out, s.bytes, k);
    out += k;
    offset += k;
    n -= k;
  }
  return true;
}

}  // namespace pell::viewer
