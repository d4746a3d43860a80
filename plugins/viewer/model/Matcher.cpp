// Finding text in the document's own encoding: the pattern is brought into
// the file's bytes, a vector filter finds where up to three of its leading
// bytes can match, and only those places are compared in full.
#include <cstring>

#include "MatchPlan.h"
#include "Units.h"

namespace pell::viewer {

namespace {

// Whether a character of double-byte text starts at q. A byte that is no
// lead byte ends a character, so the decoding can start after the last one.
bool AtCharStart(const Document& doc, const CodePage& page, uint32_t q) {
  uint32_t j = q;
  while (j > doc.bom && page.lead[doc.data[j - 1]]) --j;
  while (j < q) j += CharBytes(page, doc.data + j, doc.size - j);
  return j == q;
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
      const ValueSet& s = at[used[u]];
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
    uint32_t f = used[0] * unit, l = used[nUsed - 1] * unit, u = nUsed - 1;
    __m128i e = _mm_and_si128(Equal<kSimple, kWide>(Load(p + f), 0), Equal<kSimple, kWide>(Load(p + l), u));
    for (uint32_t k = 16; k < 64; k += 16)
      e = _mm_or_si128(e, _mm_and_si128(Equal<kSimple, kWide>(Load(p + f + k), 0),
                                        Equal<kSimple, kWide>(Load(p + l + k), u)));
    return _mm_movemask_epi8(e) != 0;
  }

  // Bits of the starts in [p, p + 16) that pass the filter.
  template <bool kSimple, bool kWide>
  PELL_HOT unsigned BlockMask(uint32_t p) const {
    unsigned m = 0xFFFFu;
    for (uint32_t u = 0; u < nUsed && m; ++u)
      m &= unsigned(_mm_movemask_epi8(Equal<kSimple, kWide>(Load(p + used[u] * unit), u)));
    return kWide ? m & 0x5555u : m;
  }
#endif

  // The end of a match that starts at `q`, or kNone.
  uint32_t MatchAt(uint32_t q) const {
    uint32_t end = kNone;
    switch (compare) {
      case Compare::Bytes:
        if (pat.size <= size - q && std::memcmp(d + q, pat.bytes, pat.size) == 0) end = q + pat.size;
        break;
      case Compare::FoldedBytes: {
        if (pat.size > size - q) return kNone;
        const uint8_t* f = pat.tables->fold8;
        for (uint32_t k = 0; k < count; ++k)
          if ((folded[k] & kRaw ? d[q + k] | kRaw : f[d[q + k]]) != folded[k]) return kNone;
        end = q + count;
        break;
      }
      case Compare::FoldedUnits: {
        if (pat.size > size - q) return kNone;
        const char16_t* f = pat.tables->fold16;
        for (uint32_t k = 0; k < count; ++k)
          if (f[Unit16(d + q + 2 * k, doc.encoding)] != folded[k]) return kNone;
        end = q + pat.size;
        break;
      }
      case Compare::FoldedChars: {
        uint32_t j = q;
        for (uint32_t k = 0; k < count; ++k) {
          if (j >= size) return kNone;
          Utf8Sequence s = Utf8Step(d + j, size - j);
          if (!s.ok || Fold(s.cp) != folded[k]) return kNone;
          j += s.len;
        }
        end = j;
        break;
      }
    }
    if (end == kNone) return end;
    if (pairs && (!AtCharStart(doc, *pairs, q) || (end < size && !AtCharStart(doc, *pairs, end)))) return kNone;
    if (!pat.wholeWords) return end;
    const SearchTables& t = *pat.tables;
    if (q > doc.bom && CharBefore(doc, t, q).word && CharAt(doc, t, q).word) return kNone;
    if (end < size && CharAt(doc, t, end).word && CharBefore(doc, t, end).word) return kNone;
    return end;
  }

  bool Take(uint32_t q, Match& out) const {
    uint32_t end = MatchAt(q);
    if (end == kNone) return false;
    out = {q, end};
    return true;
  }

  template <bool kSimple, bool kWide>
  bool Forward(uint32_t from, Match& out) const {
    uint32_t p = from > doc.bom ? from : doc.bom;
    if (wide && ((p - doc.bom) & 1)) ++p;
    while (p < size) {
#if defined(__SSE2__)
      if (nUsed && size - p >= 64 + reach) {
        if (AnyIn64<kSimple, kWide>(p)) {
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
    uint32_t lo = doc.bom;
    if (from <= lo) return false;
    uint32_t p = from < size ? from : size;  // candidates lie below p
    if (wide && ((p - lo) & 1)) ++p;
    while (p > lo) {
#if defined(__SSE2__)
      bool fits = nUsed && p <= size && size - p >= reach;
      if (fits && p - lo >= 64) {
        uint32_t b = p - 64;
        if (AnyIn64<kSimple, kWide>(b)) {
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

bool FindMatch(const Document& doc, const SearchPattern& pattern, uint32_t fromByte, bool backwards,
              Match& out) {
  if (!pattern.size || doc.size <= doc.bom) return false;
  Matcher m(doc, pattern);
  if (!m.Init()) return false;
  return m.Find(fromByte, backwards, out);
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
