// The line index: one pass over the bytes, vectorised where the processor
// allows, with the plain loop it must agree with.
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "TextUnits.h"

namespace pell::viewer {

namespace {

#if defined(__GNUC__)
#define PELL_HOT inline __attribute__((always_inline))
#define PELL_COLD __attribute__((noinline))
#else
#define PELL_HOT inline
#define PELL_COLD
#endif

// Line starts are collected here; every line end found by either scan goes
// through `end`, so the two scans cannot disagree on what a line is.
struct Builder {
  const uint8_t* data;
  uint32_t size;
  uint32_t unit;  // 1 for byte text, 2 for UTF-16
  Encoding encoding;
  uint32_t* starts = nullptr;
  uint32_t count = 0;
  uint32_t cap = 0;
  uint32_t last = 0;         // start of the line being scanned
  uint32_t afterCr = kNone;  // the start that the latest CR made
  bool open = false;         // a line has started that no line end closed yet
  uint32_t longest = 0;      // in bytes until `finish`
  bool ok = true;

  PELL_COLD bool grow() {
    uint32_t grown = cap < 16 ? 16 : cap * 2;
    void* p = std::realloc(starts, size_t(grown) * sizeof(uint32_t));
    if (!p) return ok = false;
    starts = static_cast<uint32_t*>(p);
    cap = grown;
    return true;
  }

  PELL_HOT void push(uint32_t at) {
    if (count == cap && !grow()) return;
    starts[count++] = at;
  }

  PELL_HOT void closeLine(uint32_t contentEnd) {
    if (contentEnd - last > longest) longest = contentEnd - last;
  }

  PELL_HOT void startLine(uint32_t at) {
    open = at < size;
    if (open) {
      push(at);
      last = at;
    }
  }

  // A CR or LF unit at byte offset `at`.
  PELL_HOT void end(uint32_t at, bool lf) {
    if (!ok) return;
    if (lf && afterCr == at) {
      // The LF of a CR LF: the line the CR started is no line yet.
      --count;
      startLine(at + unit);
      return;
    }
    closeLine(at);
    if (!lf) afterCr = at + unit;
    startLine(at + unit);
  }

  void begin(uint32_t at, uint32_t estimate) {
    if (estimate) {
      starts = static_cast<uint32_t*>(std::malloc(size_t(estimate) * sizeof(uint32_t)));
      if (starts) cap = estimate;
    }
    last = at;
    startLine(at);
  }

  bool finish(LineIndex& out) {
    if (open) closeLine(size);
    push(size);
    if (!ok) {
      std::free(starts);
      return false;
    }
    out.starts = starts;
    out.count = count - 1;
    out.longest = unit == 1 ? longest : (longest + 1) / 2;
    return true;
  }
};

uint32_t EstimateLines(uint32_t bytes) { return bytes / 32 + 16; }

void ScanBytes(Builder& b, uint32_t from, uint32_t& firstHigh) {
  const uint8_t* d = b.data;
  for (uint32_t p = from; p < b.size; ++p) {
    uint8_t c = d[p];
    if (c <= '\r') {
      if (c == '\n' || c == '\r') b.end(p, c == '\n');
    } else if (c >= 0x80 && firstHigh == kNone) {
      firstHigh = p;
    }
  }
}

void ScanUnits(Builder& b, uint32_t from) {
  uint32_t stop = b.size - ((b.size - from) & 1);
  for (uint32_t p = from; p < stop; p += 2) {
    uint32_t u = Unit16(b.data + p, b.encoding);
    if (u == '\n' || u == '\r') b.end(p, u == '\n');
  }
}

}  // namespace

bool BuildLineIndexScalar(const uint8_t* data, uint32_t size, uint32_t begin, Encoding encoding,
                          LineIndex& out) {
  Builder b{data, size, IsWide(encoding) ? 2u : 1u, encoding};
  b.begin(begin, EstimateLines(size - begin));
  uint32_t firstHigh = kNone;
  if (b.unit == 1)
    ScanBytes(b, begin, firstHigh);
  else
    ScanUnits(b, begin);
  out.firstHigh = firstHigh;
  return b.finish(out);
}

bool BuildLineIndex(const uint8_t* data, uint32_t size, uint32_t begin, Encoding encoding,
                    LineIndex& out) {
#if defined(__SSE2__)
  Builder b{data, size, IsWide(encoding) ? 2u : 1u, encoding};
  b.begin(begin, EstimateLines(size - begin));
  uint32_t firstHigh = kNone;
  uint32_t p = begin;
  if (b.unit == 1) {
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    for (; size - p >= 16; p += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p));
      if (firstHigh == kNone) {
        unsigned h = unsigned(_mm_movemask_epi8(v));
        if (h) firstHigh = p + uint32_t(__builtin_ctz(h));
      }
      unsigned m = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
      while (m) {
        uint32_t at = p + uint32_t(__builtin_ctz(m));
        m &= m - 1;
        b.end(at, data[at] == '\n');
      }
    }
    ScanBytes(b, p, firstHigh);
  } else {
    bool be = encoding == Encoding::Utf16BE;
    const __m128i lf = _mm_set1_epi16(short(be ? 0x0A00 : 0x000A));
    const __m128i cr = _mm_set1_epi16(short(be ? 0x0D00 : 0x000D));
    for (; size - p >= 16; p += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p));
      __m128i eqLf = _mm_cmpeq_epi16(v, lf);
      unsigned m = unsigned(_mm_movemask_epi8(_mm_or_si128(eqLf, _mm_cmpeq_epi16(v, cr)))) & 0x5555u;
      if (!m) continue;
      unsigned mLf = unsigned(_mm_movemask_epi8(eqLf));
      while (m) {
        uint32_t bit = uint32_t(__builtin_ctz(m));
        m &= m - 1;
        b.end(p + bit, (mLf >> bit) & 1);
      }
    }
    ScanUnits(b, p);
  }
  out.firstHigh = firstHigh;
  return b.finish(out);
#else
  return BuildLineIndexScalar(data, size, begin, encoding, out);
#endif
}

void FreeLineIndex(LineIndex& index) {
  std::free(index.starts);
  index = LineIndex{};
}

}  // namespace pell::viewer
