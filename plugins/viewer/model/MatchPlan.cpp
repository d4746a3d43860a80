// The plan of a search: the pattern folded to upper case where case does not
// matter, and the values its leading positions can hold, for the filter.
#include "MatchPlan.h"
#include "Units.h"

namespace pell::viewer {

namespace {

constexpr uint32_t kVariants = 64;  // characters of one upper case looked at in UTF-8

void AddByte(ValueSet& s, uint8_t b) {
  s.active = true;
  if (s.bytes[b]) return;
  s.bytes[b] = 1;
  if (s.listed < kListed && s.listed != kNone) {
    s.values[s.listed++] = b;
  } else {
    s.listed = kNone;
  }
}

void ListUnit(ValueSet& s, uint32_t u) {
  s.active = true;
  for (uint32_t i = 0; i < s.listed && s.listed != kNone; ++i)
    if (s.values[i] == u) return;
  if (s.listed < kListed && s.listed != kNone)
    s.values[s.listed++] = uint16_t(u);
  else
    s.listed = kNone;
}

// Units whose upper case is `target`; counts beyond `max` without storing.
uint32_t Preimages(const char16_t* fold, uint32_t target, bool skipSurrogates, uint16_t* out, uint32_t max) {
  uint32_t n = 0;
  auto take = [&](uint32_t u) {
    if (skipSurrogates && u >= 0xD800 && u <= 0xDFFF) return;
    if (n < max) out[n] = uint16_t(u);
    ++n;
  };
#if defined(__SSE2__)
  const __m128i t = _mm_set1_epi16(short(target));
  const __m128i* at = reinterpret_cast<const __m128i*>(fold);
  // Eight blocks at a time: almost all hold none.
  for (uint32_t u = 0; u < 0x10000; u += 64, at += 8) {
    __m128i any = _mm_cmpeq_epi16(_mm_loadu_si128(at), t);
    for (int k = 1; k < 8; ++k) any = _mm_or_si128(any, _mm_cmpeq_epi16(_mm_loadu_si128(at + k), t));
    if (!_mm_movemask_epi8(any)) continue;
    for (uint32_t k = 0; k < 8; ++k) {
      unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(at + k), t))) & 0x5555u;
      while (m) {
        take(u + 8 * k + uint32_t(__builtin_ctz(m)) / 2);
        m &= m - 1;
      }
    }
  }
#else
  for (uint32_t u = 0; u < 0x10000; ++u)
    if (fold[u] == target) take(u);
#endif
  return n;
}

}  // namespace

bool MatchPlan::Init() {
  // The search reads the bytes in one piece, which an address space holds.
  if (doc.size > 0xFFFFFFFFu) return false;
  Span all = SpanAt(doc.bytes, 0, uint32_t(doc.size));
  if (all.size < doc.size) return false;
  d = all.bytes;
  size = uint32_t(doc.size);
  wide = IsWide(doc.encoding);
  unit = wide ? 2 : 1;
  const uint8_t* p = pat.bytes;
  uint32_t n = pat.size;
  if (wide && (n & 1)) return false;
  if (doc.encoding == Encoding::Ansi && pat.codePage && pat.codePage->pair) pairs = pat.codePage;
  if (!pat.matchCase) {
    compare = doc.encoding == Encoding::Ansi ? Compare::FoldedBytes
              : wide                         ? Compare::FoldedUnits
                                             : Compare::FoldedChars;
  }
  folded = static_cast<uint32_t*>(std::malloc(size_t(n) * sizeof(uint32_t)));
  if (!folded) return false;
  if (compare == Compare::FoldedChars) {
    for (uint32_t i = 0; i < n;) {
      Utf8Sequence s = Utf8Step(p + i, n - i);
      if (!s.ok) {
        // Not text: compared as it is.
        compare = Compare::Bytes;
        count = 0;
        break;
      }
      folded[count++] = Fold(s.cp);
      i += s.len;
    }
  }
  switch (compare) {
    case Compare::Bytes:
      for (uint32_t k = 0; k < kReach && (k + 1) * unit <= n; ++k) {
        if (wide)
          ListUnit(at[k], Unit16(p + 2 * k, doc.encoding));
        else
          AddByte(at[k], p[k]);
      }
      break;
    case Compare::FoldedBytes:
      count = n;
      for (uint32_t i = 0; i < n; ++i) {
        folded[i] = pat.tables->fold8[p[i]];
        if (pairs && CharBytes(*pairs, p + i, n - i) == 2) {
          folded[i] = p[i] | kRaw;
          folded[i + 1] = p[i + 1] | kRaw;
          ++i;
        }
      }
      for (uint32_t k = 0; k < kReach && k < n; ++k) {
        if (folded[k] & kRaw) {
          AddByte(at[k], uint8_t(folded[k]));
          continue;
        }
        for (uint32_t b = 0; b < 256; ++b)
          if (pat.tables->fold8[b] == folded[k]) AddByte(at[k], uint8_t(b));
      }
      break;
    case Compare::FoldedUnits: {
      count = n / 2;
      for (uint32_t i = 0; i < count; ++i) folded[i] = pat.tables->fold16[Unit16(p + 2 * i, doc.encoding)];
      // The filter compares the first two and the furthest it knows.
      uint32_t last = count < kReach ? count - 1 : kReach - 1;
      for (uint32_t k = 0; k <= last; k = k < 1 ? k + 1 : k < last ? last : last + 1) {
        uint16_t units[kListed + 1];
        uint32_t found = Preimages(pat.tables->fold16, folded[k], false, units, kListed + 1);
        if (found > kListed) continue;  // too many to list: not filtered there
        for (uint32_t i = 0; i < found; ++i) ListUnit(at[k], units[i]);
      }
      break;
    }
    case Compare::FoldedChars: FilterChars(); break;
  }
  // The first position, the next, and the furthest known.
  uint32_t listable[kReach], nl = 0;
  for (uint32_t k = 0; k < kReach; ++k)
    if (at[k].active && at[k].listed && at[k].listed != kNone) listable[nl++] = k;
  for (uint32_t i = 0; i < nl && i < 2; ++i) used[nUsed++] = listable[i];
  if (nl > 2) used[nUsed++] = listable[nl - 1];
  for (uint32_t u = 0; u < nUsed; ++u) {
    sets[u] = &at[used[u]];
    offsets[u] = used[u] * unit;
  }
  if (nUsed) TakeRare();
  for (uint32_t u = 0; u < nUsed; ++u)
    if (offsets[u] > reach) reach = offsets[u];
#if defined(__SSE2__)
  for (uint32_t u = 0; u < nUsed; ++u) {
    const ValueSet& vs = *sets[u];
    for (uint32_t i = 0; i < kListed; ++i) splat[u][i] = Splat(vs.values[i < vs.listed ? i : 0]);
    // Upper and lower case often differ in one bit, as in ASCII.
    uint32_t diff = vs.listed == 2 ? uint32_t(vs.values[0] ^ vs.values[1]) : 0;
    if (vs.listed > 2 || (diff & (diff - 1))) simple = false;
    orMask[u] = Splat(uint16_t(diff));
    target[u] = Splat(uint16_t(vs.values[0] | diff));
  }
#endif
  return true;
}

// Which bytes the leading bytes of a case-insensitive UTF-8 match can be:
// known while every form of the characters before has the same length.
void MatchPlan::FilterChars() {
  uint8_t enc[4];
  uint16_t variants[kVariants];
  uint32_t o = 0;
  for (uint32_t i = 0; i < count && o < kReach; ++i) {
    uint32_t n = 1;
    if (folded[i] < 0x10000) n = Preimages(pat.tables->fold16, folded[i], true, variants, kVariants);
    if (n > kVariants || n == 0) return;
    uint32_t len = 0;
    bool same = true;
    for (uint32_t v = 0; v < n; ++v) {
      uint32_t l = Utf8Of(folded[i] >= 0x10000 ? folded[i] : variants[v], enc);
      if (v && l != len) same = false;
      len = l;
    }
    for (uint32_t v = 0; v < n; ++v) {
      uint32_t l = Utf8Of(folded[i] >= 0x10000 ? folded[i] : variants[v], enc);
      for (uint32_t j = 0; j < (same ? l : 1) && o + j < kReach; ++j) AddByte(at[o + j], enc[j]);
    }
    if (!same) return;
    o += len;
  }
}

namespace {

// How often a character turns up in most text, roughly: spaces and the
// common letters most, control characters least; past ASCII rarely.
uint32_t Commonness(uint32_t c, bool folded) {
  if (c >= 0x80) return 4;
  if (folded && c >= 'A' && c <= 'Z') c += 32;
  if (c == ' ') return 100;
  for (const char* common = "etaoinsrhl"; *common; ++common)
    if (uint32_t(*common) == c) return 90;
  if (c >= 'a' && c <= 'z') return 60;
  if (c >= '0' && c <= '9') return 50;
  if (c >= 'A' && c <= 'Z') return 40;
  return c < ' ' ? 2 : 30;
}

}  // namespace

// A rare value further in filters far better than common ones at the
// start: "aaaa...ab" in lines of "a" passes only where a "b" is. It takes
// the place of the furthest leading position when it is rarer. Positions
// are only those at a fixed byte offset from the start.
void MatchPlan::TakeRare() {
  const uint8_t* p = pat.bytes;
  uint32_t positions = compare == Compare::Bytes ? pat.size / unit : count;
  bool anyCase = compare != Compare::Bytes;
  // UTF-8: offsets are known only while each character is ASCII in all its
  // forms (the long s is an upper case S).
  bool longForm[0x80] = {};
  if (compare == Compare::FoldedChars)
    for (uint32_t u = 0x80; u < 0x10000; ++u)
      if (pat.tables->fold16[u] < 0x80) longForm[pat.tables->fold16[u]] = true;
  auto value = [&](uint32_t k) {
    return compare == Compare::Bytes ? (wide ? Unit16(p + 2 * k, doc.encoding) : p[k]) : folded[k] & ~kRaw;
  };
  auto score = [&](uint32_t k) { return Commonness(value(k), anyCase && !(folded[k] & kRaw)); };
  uint32_t best = kNone, bestScore = kNone;
  for (uint32_t k = 0; k < positions; ++k) {
    if (compare == Compare::FoldedChars && (value(k) >= 0x80 || longForm[value(k)])) break;
    uint32_t sc = score(k);
    if (sc < bestScore) {
      best = k;
      bestScore = sc;
    }
  }
  uint32_t last = nUsed - 1;
  if (best == kNone || best <= used[last] || bestScore >= score(used[last])) return;
  switch (compare) {
    case Compare::Bytes:
      if (wide)
        ListUnit(rare, Unit16(p + 2 * best, doc.encoding));
      else
        AddByte(rare, p[best]);
      break;
    case Compare::FoldedBytes:
      if (folded[best] & kRaw) {
        AddByte(rare, uint8_t(folded[best]));
        break;
      }
      for (uint32_t b = 0; b < 256; ++b)
        if (pat.tables->fold8[b] == folded[best]) AddByte(rare, uint8_t(b));
      break;
    case Compare::FoldedUnits: {
      uint16_t units[kListed + 1];
      uint32_t found = Preimages(pat.tables->fold16, folded[best], false, units, kListed + 1);
      for (uint32_t i = 0; i < found && found <= kListed; ++i) ListUnit(rare, units[i]);
      break;
    }
    case Compare::FoldedChars:
      for (uint32_t b = 0; b < 0x80; ++b)
        if (pat.tables->fold16[b] == folded[best]) AddByte(rare, uint8_t(b));
      break;
  }
  if (!rare.active || !rare.listed || rare.listed == kNone) return;
  if (nUsed < kUsed) ++nUsed, ++last;
  sets[last] = &rare;
  offsets[last] = best * unit;
}

#if defined(__SSE2__)
__m128i MatchPlan::Splat(uint16_t v) const {
  if (!wide) return _mm_set1_epi8(char(v));
  uint16_t x = doc.encoding == Encoding::Utf16BE ? uint16_t(v >> 8 | v << 8) : v;
  return _mm_set1_epi16(short(x));
}
#endif

}  // namespace pell::viewer
