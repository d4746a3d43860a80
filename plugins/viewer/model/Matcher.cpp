// Finding text in the document's own encoding: the pattern is brought into
// the file's bytes, a vector filter finds where up to three of its leading
// bytes can match, and only those places are compared in full, as long as
// that costs less than the bytes passed; after that the linear scan goes on.
#include "LinearScan.h"
#include "Units.h"

namespace pell::viewer {

namespace {

// Whether a character of double-byte text starts at q. A byte that is no
// lead byte ends a character, so the decoding can start after the last one.
bool AtCharStart(const MatchPlan& plan, const CodePage& page, uint32_t q, uint64_t& work) {
  const uint8_t* d = plan.d;
  uint32_t j = q;
  while (j > plan.doc.bom && page.lead[d[j - 1]]) --j;
  work += q - j;
  while (j < q) j += CharBytes(page, d + j, plan.size - j);
  return j == q;
}

// How many leading bytes of a and b are equal.
uint32_t SamePrefix(const uint8_t* a, const uint8_t* b, uint32_t n) {
  uint32_t i = 0;
#if defined(__SSE2__)
  for (; n - i >= 16; i += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    unsigned differ = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) ^ 0xFFFFu;
    if (differ) return i + uint32_t(__builtin_ctz(differ));
  }
#endif
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

struct Matcher : MatchPlan {
  using MatchPlan::MatchPlan;

#if defined(__SSE2__)
  template <bool kSimple, bool kWide>
  PELL_HOT __m128i Equal(__m128i v, uint32_t u) const {
    if constexpr (kSimple) {
      __m128i x = _mm_or_si128(v, orMask[u]);
      return kWide ? _mm_cmpeq_epi16(x, target[u]) : _mm_cmpeq_epi8(x, target[u]);
    } else {
      const ValueSet& s = *sets[u];
      __m128i eq = kWide ? _mm_cmpeq_epi16(v, splat[u][0]) : _mm_cmpeq_epi8(v, splat[u][0]);
      for (uint32_t i = 1; i < s.listed; ++i)
        eq = _mm_or_si128(eq, kWide ? _mm_cmpeq_epi16(v, splat[u][i]) : _mm_cmpeq_epi8(v, splat[u][i]));
      return eq;
    }
  }

  PELL_HOT __m128i Load(uint32_t p) const { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + p)); }

  // Whether any of the 64 starts from `p` on can pass the first and the
  // last filter.
  template <bool kSimple, bool kWide>
  PELL_HOT bool AnyIn64(uint32_t p) const {
    uint32_t f = offsets[0], l = offsets[nUsed - 1], u = nUsed - 1;
    __m128i e = _mm_and_si128(Equal<kSimple, kWide>(Load(p + f), 0), Equal<kSimple, kWide>(Load(p + l), u));
    for (uint32_t k = 16; k < 64; k += 16)
      e = _mm_or_si128(
          e, _mm_and_si128(Equal<kSimple, kWide>(Load(p + f + k), 0), Equal<kSimple, kWide>(Load(p + l + k), u)));
    return _mm_movemask_epi8(e) != 0;
  }

  // Bits of the starts in [p, p + 16) that pass the filter.
  template <bool kSimple, bool kWide>
  PELL_HOT unsigned BlockMask(uint32_t p) const {
    unsigned m = 0xFFFFu;
    for (uint32_t u = 0; u < nUsed && m; ++u)
      m &= unsigned(_mm_movemask_epi8(Equal<kSimple, kWide>(Load(p + offsets[u]), u)));
    return kWide ? m & 0x5555u : m;
  }
#endif

  // What checking the places costs, in units compared (blocks of 16 bytes
  // where they are compared as they are).
  mutable uint64_t work = 0;

  // The end of a match that starts at `q`, or kNone.
  uint32_t MatchAt(uint32_t q) const {
    uint32_t end = kNone, k = 0;
    switch (compare) {
      case Compare::Bytes:
        if (pat.size > size - q) return kNone;
        k = SamePrefix(d + q, pat.bytes, pat.size);
        work += k / 16 + 1;
        if (k == pat.size) end = q + pat.size;
        break;
      case Compare::FoldedBytes: {
        if (pat.size > size - q) return kNone;
        const uint8_t* f = pat.tables->fold8;
        while (k < count && (folded[k] & kRaw ? d[q + k] | kRaw : f[d[q + k]]) == folded[k]) ++k;
        work += k + 1;
        if (k == count) end = q + count;
        break;
      }
      case Compare::FoldedUnits: {
        if (pat.size > size - q) return kNone;
        const char16_t* f = pat.tables->fold16;
        while (k < count && f[Unit16(d + q + 2 * k, doc.encoding)] == folded[k]) ++k;
        work += k + 1;
        if (k == count) end = q + pat.size;
        break;
      }
      case Compare::FoldedChars: {
        if (count > size - q) return kNone;  // a byte at least for each character
        uint32_t j = q;
        for (; k < count && j < size; ++k) {
          Utf8Sequence s = Utf8Step(d + j, size - j);
          if (!s.ok || Fold(s.cp) != folded[k]) break;
          j += s.len;
        }
        work += k + 1;
        if (k == count) end = j;
        break;
      }
    }
    if (end == kNone) return end;
    if (pairs && (!AtCharStart(*this, *pairs, q, work) || (end < size && !AtCharStart(*this, *pairs, end, work))))
      return kNone;
    return WholeWordsAt(q, end) ? end : kNone;
  }

  // The filter's places may cost twice the bytes passed, and some slack.
  bool OverBudget(uint32_t p) const {
    uint32_t passed = backwards ? start - p : p - start;
    return work > 2 * uint64_t(passed) + 4 * uint64_t(pat.size) + 1024;
  }

  // The rest of the search, linear whatever the text: at or after p
  // forwards, before it backwards.
  bool Linear(uint32_t p, Match& out) const {
    LinearScan scan(*this);
    if (!scan.Init()) return false;
    return backwards ? scan.Backward(lo, p, out) : scan.Forward(p, out);
  }

  bool Take(uint32_t q, Match& out) const {
    uint32_t end = MatchAt(q);
    if (end == kNone) return false;
    out = {q, end};
    return true;
  }

  template <bool kSimple, bool kWide>
  bool Forward(uint32_t from, Match& out) const {
    // In one piece: offsets and the BOM's end fit 32 bits.
    uint32_t p = from > doc.bom ? from : uint32_t(doc.bom);
    if (wide && ((p - doc.bom) & 1)) ++p;
    start = p;
    for (uint32_t report = p + kProgressStep; p < size;) {
      if (p >= report) {
        if (!Report(p)) return false;
        report = p + kProgressStep;
      }
      if (OverBudget(p)) return Linear(p, out);
#if defined(__SSE2__)
      if (nUsed && size - p >= 64 + reach) {
        // Most of a search: blocks that no start passes, up to the next
        // report. The budget cannot run out while nothing is compared.
        uint32_t last = size - 64 - reach, due = report - 1;
        if (due < last) last = due;
        bool any = AnyIn64<kSimple, kWide>(p);
        while (!any && p + 64 <= last) {
          p += 64;
          any = AnyIn64<kSimple, kWide>(p);
        }
        if (any) {
          for (uint32_t b = p; b < p + 64; b += 16) {
            for (unsigned m = BlockMask<kSimple, kWide>(b); m; m &= m - 1)
              if (Take(b + uint32_t(__builtin_ctz(m)), out)) return true;
          }
        }
        p += 64;
        continue;
      }
      if (nUsed && size - p >= 16 + reach) {
        for (unsigned m = BlockMask<kSimple, kWide>(p); m; m &= m - 1)
          if (Take(p + uint32_t(__builtin_ctz(m)), out)) return true;
        p += 16;
        continue;
      }
#endif
      if (Take(p, out)) return true;
      p += unit;
    }
    return false;
  }

  template <bool kSimple, bool kWide>
  PELL_HOT bool TakeLast(uint32_t b, Match& out) const {
#if defined(__SSE2__)
    for (unsigned m = BlockMask<kSimple, kWide>(b); m;) {
      uint32_t bit = 31u - uint32_t(__builtin_clz(m));
      if (Take(b + bit, out)) return true;
      m &= ~(1u << bit);
    }
#else
    (void)b;
    (void)out;
#endif
    return false;
  }

  template <bool kSimple, bool kWide>
  bool Backward(uint32_t from, Match& out) const {
    lo = uint32_t(doc.bom);
    if (from <= lo) return false;
    uint32_t p = from < size ? from : size;  // candidates lie below p
    if (wide && ((p - lo) & 1)) ++p;
    start = p;
    for (uint32_t report = p - lo > kProgressStep ? p - kProgressStep : lo; p > lo;) {
      if (p <= report) {
        if (!Report(p)) return false;
        report = p - lo > kProgressStep ? p - kProgressStep : lo;
      }
      if (OverBudget(p)) return Linear(p, out);
#if defined(__SSE2__)
      bool fits = nUsed && p <= size && size - p >= reach;
      if (fits && p - lo >= 64) {
        // As forwards: the blocks no start passes, down to the next report.
        uint32_t b = p - 64;
        bool any = AnyIn64<kSimple, kWide>(b);
        while (!any && b > report && b - lo >= 64) {
          b -= 64;
          any = AnyIn64<kSimple, kWide>(b);
        }
        if (any) {
          for (uint32_t k = 4; k-- > 0;)
            if (TakeLast<kSimple, kWide>(b + 16 * k, out)) return true;
        }
        p = b;
        continue;
      }
      if (fits && p - lo >= 16) {
        if (TakeLast<kSimple, kWide>(p - 16, out)) return true;
        p -= 16;
        continue;
      }
#endif
      p -= p - lo >= unit ? unit : p - lo;
      if (p < size && Take(p, out)) return true;
    }
    return false;
  }

  template <bool kSimple, bool kWide>
  bool Run(uint32_t from, bool backwards, Match& out) const {
    return backwards ? Backward<kSimple, kWide>(from, out) : Forward<kSimple, kWide>(from, out);
  }

  bool Find(uint32_t from, bool backwards, Match& out) const {
    if (simple) return wide ? Run<true, true>(from, backwards, out) : Run<true, false>(from, backwards, out);
    return wide ? Run<false, true>(from, backwards, out) : Run<false, false>(from, backwards, out);
  }
};

}  // namespace

namespace {

bool FindInPlace(const Document& doc, const SearchPattern& pattern, uint32_t fromByte, bool backwards, Match& out,
                 const SearchProgress* progress) {
  Matcher m(doc, pattern);
  if (!m.Init()) return false;
  m.progress = progress;
  m.backwards = backwards;
  return m.Find(fromByte, backwards, out) && !m.cancelled;
}

constexpr uint32_t kChunk = 4u << 20;  // bytes of starts searched at a time in a file not in one piece
constexpr uint32_t kMinChunk = 256;
constexpr uint32_t kBefore = 4;  // bytes before a chunk that its first character can need

// A file not in one piece is searched a chunk at a time, each with the
// bytes a match that starts in it can reach, and searched as a document of
// its own, whose offsets start at the chunk's: in the view that holds it,
// or copied when none can. Only matches that start in [lo, hi) count: the
// bytes given hold all that decides them.
struct Chunks {
  const Document& doc;
  const SearchPattern& pattern;
  uint32_t unit;
  uint32_t reach;  // bytes a match and the character after it take at most
  uint8_t* copy = nullptr;

  // Double-byte text: the last character start at or before `at`. One
  // starts after any byte that is no lead byte; from there the characters
  // are decoded up to `at`. kNone when the bytes could not be read.
  FileOffset CharStartAtOrBefore(FileOffset at) const {
    const CodePage& page = *pattern.codePage;
    FileOffset j = at;
    for (; j > doc.bom; --j) {
      Span s = SpanAt(doc.bytes, j - 1, 1);
      if (!s.size) return kNoOffset;
      if (!page.lead[s.bytes[0]]) break;
    }
    while (j < at) {
      uint8_t two[2];
      uint32_t left = doc.size - j < 2 ? uint32_t(doc.size - j) : 2;
      if (!CopyBytes(doc.bytes, j, left, two)) return kNoOffset;
      uint32_t n = CharBytes(page, two, left);
      if (j + n > at) break;
      j += n;
    }
    return j;
  }

  // 0: no match starting in [lo, hi); 1: found; -1: the bytes could not be read.
  // A chunk and its reach take less than 4 GiB: offsets in it are 32 bits.
  int Search(FileOffset lo, FileOffset hi, FileOffset from, bool backwards, Match& out) {
    FileOffset c0 = lo - doc.bom > kBefore ? lo - kBefore : doc.bom;
    c0 -= (c0 - doc.bom) & (unit - 1);
    if (doc.encoding == Encoding::Ansi && pattern.codePage && pattern.codePage->pair)
      if ((c0 = CharStartAtOrBefore(c0)) == kNoOffset) return -1;
    FileOffset c1 = doc.size - hi > reach ? hi + reach : doc.size;
    // A view stays while nothing else reads the file: the search of the
    // chunk reads only its bytes. A view begins where it is asked for:
    // going back, it is asked for at a multiple of half what one holds, so
    // that it serves the chunks below this one too.
    uint32_t half = doc.bytes.reach / 2;
    FileOffset at = backwards && half ? c0 - c0 % half : c0;
    if (c1 - at > doc.bytes.reach) at = c0;
    uint32_t n = uint32_t(c1 - c0);
    Span in = SpanAt(doc.bytes, at, uint32_t(c1 - at));
    const uint8_t* bytes = in.size >= c1 - at ? in.bytes + (c0 - at) : copy;
    if (bytes == copy && !CopyBytes(doc.bytes, c0, n, copy)) return -1;
    Document cut;
    cut.bytes = WholeBytes(bytes, n);
    cut.size = n;
    cut.encoding = doc.encoding;
    Match m;
    if (!FindInPlace(cut, pattern, uint32_t(from - c0), backwards, m, nullptr)) return 0;
    m = {m.start + c0, m.end + c0};
    if (m.start < lo || m.start >= hi) return 0;
    out = m;
    return 1;
  }
};

bool FindInChunks(const Document& doc, const SearchPattern& pattern, FileOffset fromByte, bool backwards, Match& out,
                  const SearchProgress* progress) {
  Chunks c{doc, pattern, IsWide(doc.encoding) ? 2u : 1u, 4 * pattern.size + 16};
  // Chunks of half what a view holds, within bounds: most then lie in one
  // view with the bytes past them, and few searches are begun.
  uint32_t half = doc.bytes.reach / 2;
  uint32_t chunk = half < kMinChunk ? kMinChunk : half > kChunk ? kChunk : half;
  c.copy = static_cast<uint8_t*>(std::malloc(size_t(chunk) + kBefore + 2 + c.reach));
  if (!c.copy) return false;
  FileOffset from = fromByte < doc.bom ? doc.bom : fromByte > doc.size ? doc.size : fromByte;
  FileOffset total = backwards ? from - doc.bom : doc.size - from;
  // Progress is told in 32 bits: past 4 GiB in units of a few bytes.
  uint32_t scale = 0;
  while (total >> scale > 0xFFFFFFFFu) ++scale;
  int found = 0;
  for (FileOffset done = 0; found == 0 && done < total;) {
    if (progress && done && !progress->report(progress->context, uint32_t(done >> scale), uint32_t(total >> scale)))
      break;
    uint32_t step = total - done < chunk ? uint32_t(total - done) : chunk;
    if (backwards) {
      FileOffset hi = from - done;
      found = c.Search(hi - step, hi, hi, true, out);
    } else {
      FileOffset lo = from + done;
      found = c.Search(lo, lo + step, lo, false, out);
    }
    done += step;
  }
  std::free(c.copy);
  return found == 1;
}

}  // namespace

bool FindMatch(const Document& doc, const SearchPattern& pattern, FileOffset fromByte, bool backwards, Match& out,
               const SearchProgress* progress) {
  if (!pattern.size || doc.size <= doc.bom) return false;
  if (!doc.bytes.whole) return FindInChunks(doc, pattern, fromByte, backwards, out, progress);
  // One buffer: its offsets fit 32 bits.
  return FindInPlace(doc, pattern, fromByte < doc.size ? uint32_t(fromByte) : uint32_t(doc.size), backwards, out,
                     progress);
}

bool FindMatch(const Document& doc, const SearchPattern& pattern, FileOffset fromByte, bool backwards, Match& out) {
  return FindMatch(doc, pattern, fromByte, backwards, out, nullptr);
}

uint32_t EncodeText(const char16_t* text, uint32_t units, Encoding encoding, uint8_t* out) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < units; ++i) {
    uint32_t u = text[i];
    if (IsWide(encoding)) {
      uint8_t hi = uint8_t(u >> 8), lo = uint8_t(u);
      out[n++] = encoding == Encoding::Utf16BE ? hi : lo;
      out[n++] = encoding == Encoding::Utf16BE ? lo : hi;
      continue;
    }
    if (encoding != Encoding::Utf8) return 0;
    uint32_t cp = u;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = FromSurrogates(u, text[i + 1]);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      cp = kInvalid;
    }
    n += Utf8Of(cp, out + n);
  }
  return n;
}

}  // namespace pell::viewer
