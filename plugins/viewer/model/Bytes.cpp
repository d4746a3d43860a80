// A few views of a larger whole, handed out as spans.
#include "Bytes.h"

#include <cstring>

namespace pell::viewer {

namespace {

// A view of [base, base + size) in `v`, in place of the one there.
Span MakeView(ViewCache& c, ViewCache::View& v, uint32_t offset) {
  if (v.bytes) c.drop(c.context, v.bytes, v.size);
  v = ViewCache::View{};
  uint32_t base = offset - offset % c.grain;
  uint32_t n = c.size - base < c.viewSize ? c.size - base : c.viewSize;
  const uint8_t* bytes = c.make(c.context, base, n);
  if (!bytes) return {};
  v = {bytes, base, n, ++c.clock};
  return {bytes + (offset - base), n - (offset - base)};
}

bool Holds(const ViewCache::View& v, uint32_t offset, uint32_t want) {
  return v.bytes && offset >= v.base && offset - v.base < v.size && v.size - (offset - v.base) >= want;
}

Span PassSpan(void* context, uint32_t offset, uint32_t minimum) {
  ViewCache& c = *static_cast<ViewCache*>(context);
  uint32_t want = c.size - offset < minimum ? c.size - offset : minimum;
  ViewCache::View& v = c.passing;
  if (Holds(v, offset, want)) return {v.bytes + (offset - v.base), v.size - (offset - v.base)};
  return MakeView(c, v, offset);
}

Span ViewSpan(void* context, uint32_t offset, uint32_t minimum) {
  ViewCache& c = *static_cast<ViewCache*>(context);
  uint32_t want = c.size - offset < minimum ? c.size - offset : minimum;
  ViewCache::View* victim = &c.views[0];
  for (ViewCache::View& v : c.views) {
    if (Holds(v, offset, want)) {
      v.used = ++c.clock;
      return {v.bytes + (offset - v.base), v.size - (offset - v.base)};
    }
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
  s.reach = cache.viewSize - (cache.grain - 1);
  return s;
}

void DropViews(ViewCache& cache) {
  for (ViewCache::View& v : cache.views) {
    if (v.bytes) cache.drop(cache.context, v.bytes, v.size);
    v = ViewCache::View{};
  }
  if (cache.passing.bytes) cache.drop(cache.context, cache.passing.bytes, cache.passing.size);
  cache.passing = ViewCache::View{};
}

bool CopyBytes(const ByteSource& bytes, uint32_t offset, uint32_t n, uint8_t* out) {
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
