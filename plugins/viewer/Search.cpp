// Finding text in the document's own encoding: the pattern is brought into
// the file's bytes, a vector filter finds where up to three of its leading
// bytes can match, and only those places are compared in full.
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Search.h"
#include "TextUnits.h"

namespace pell::viewer {

namespace {

constexpr uint32_t kListed = 4;      // values the vector filter compares against
constexpr uint32_t kVariants = 64;  // characters of one upper case looked at in UTF-8

// The values that one position of a match can hold.
struct ValueSet {
  bool active = false;  // false: no filter at this position
  uint32_t listed = 0;  // 0 with `active`: too many to list, the vector filter passes all
  uint16_t values[kListed] = {};
  uint8_t bytes[256] = {};  // byte text: membership
};

void AddByte(ValueSet& s, uint8_t b) {
  s.active = true;
  // Several forms of a character can share a leading byte, and a repeat must not use up one of the
  // few listed places.
  if (s.bytes[b]) return;
  s.bytes[b] = 1;
  if (s.listed < kListed && s.listed != kNone) {
    s.values[s.listed++] = b;
  } else {
    // A fifth distinct value ends the listing for good. Init then keeps this position out of the
    // filter, which costs speed but loses no match.
    s.listed = kNone;
  }
}

void ListUnit(ValueSet& s, uint32_t u) {
  s.active = true;
  // The kNone test keeps the loop from taking the overflow mark for a length and reading past
  // `values`.
  for (uint32_t i = 0; i < s.listed && s.listed != kNone; ++i)
    if (s.values[i] == u) return;
  if (s.listed < kListed && s.listed != kNone)
    s.values[s.listed++] = uint16_t(u);
  else
    s.listed = kNone;
}

// Units whose upper case is `target`; counts beyond `max` without storing.
uint32_t Preimages(const char16_t* fold, uint32_t target, bool skipSurrogates, uint16_t* out,
                   uint32_t max) {
  // Counting goes on after `out` is full, so a caller sees from a result above `max` that the list
  // is incomplete.
  uint32_t n = 0;
  auto take = [&](uint32_t u) {
    if (skipSurrogates && u >= 0xD800 && u <= 0xDFFF) return;
    if (n < max) out[n] = uint16_t(u);
    ++n;
  };
#if defined(__SSE2__)
  // The cast keeps 16 bits, so `target` must be below 0x10000; FilterChars checks that before it
  // calls.
  const __m128i t = _mm_set1_epi16(short(target));
  const __m128i* at = reinterpret_cast<const __m128i*>(fold);
  // Eight blocks at a time: almost all hold none.
  for (uint32_t u = 0; u < 0x10000; u += 64, at += 8) {
    __m128i any = _mm_cmpeq_epi16(_mm_loadu_si128(at), t);
    for (int k = 1; k < 8; ++k) any = _mm_or_si128(any, _mm_cmpeq_epi16(_mm_loadu_si128(at + k), t));
    if (!_mm_movemask_epi8(any)) continue;
    for (uint32_t k = 0; k < 8; ++k) {
      // Each equal unit sets two neighbouring bits, and 0x5555 keeps the lower one. A hit in unit
      // 3 of a block leaves bit 6, and 6 / 2 gives back 3.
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

// Writes up to four bytes to `out` and returns how many: 0x20AC becomes E2 82 AC, three bytes.
// Surrogates are not refused here, so callers have to deal with them first.
uint32_t Utf8Of(uint32_t cp, uint8_t* out) {
  if (cp < 0x80) {
    out[0] = uint8_t(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = uint8_t(0xC0 | cp >> 6);
    out[1] = uint8_t(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = uint8_t(0xE0 | cp >> 12);
    out[1] = uint8_t(0x80 | (cp >> 6 & 0x3F));
    out[2] = uint8_t(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = uint8_t(0xF0 | cp >> 18);
  out[1] = uint8_t(0x80 | (cp >> 12 & 0x3F));
  out[2] = uint8_t(0x80 | (cp >> 6 & 0x3F));
  out[3] = uint8_t(0x80 | (cp & 0x3F));
  return 4;
}

// One bit for each code point below 0x10000: 0x41 is bit 1 of byte 8. Anything above that range
// counts as no word character.
bool WordCp(const SearchTables& t, uint32_t cp) {
  return cp < 0x10000 && ((t.word16[cp >> 3] >> (cp & 7)) & 1);
}

struct Char {
  bool word;
  uint32_t len;
};

// Needs pos < d.size, since the first byte is read unchecked. Broken UTF-8, surrogate units and an
// odd last byte of UTF-16 are no word characters, but still have a length, so that a caller can
// step over them.
Char CharAt(const Document& d, const SearchTables& t, uint32_t pos) {
  const uint8_t* p = d.data + pos;
  uint32_t left = d.size - pos;
  switch (d.encoding) {
    case Encoding::Ansi:
      return {t.word8[p[0]] != 0, 1};
    case Encoding::Utf8: {
      Utf8Sequence s = Utf8Step(p, left);
      return {s.ok && WordCp(t, s.cp), s.len};
    }
    default: {
      if (left < 2) return {false, 1};
      uint32_t u = Unit16(p, d.encoding);
      return {!(u >= 0xD800 && u <= 0xDFFF) && WordCp(t, u), 2};
    }
  }
}

// The character that ends at `pos` (pos > the BOM).
Char CharBefore(const Document& d, const SearchTables& t, uint32_t pos) {
  switch (d.encoding) {
    case Encoding::Ansi:
      return {t.word8[d.data[pos - 1]] != 0, 1};
    case Encoding::Utf8: {
      // Walks back over at most three continuation bytes to a possible first byte. The sequence
      // decoded there counts only if it ends exactly at `pos`; otherwise the last byte stands
      // alone as a broken one.
      uint32_t j = pos - 1;
      while (j > d.bom && pos - j < 4 && (d.data[j] & 0xC0) == 0x80) --j;
      Utf8Sequence s = Utf8Step(d.data + j, d.size - j);
      if (s.ok && j + s.len == pos) return {WordCp(t, s.cp), pos - j};
      return {false, 1};
    }
    default: {
      if (pos - d.bom < 2) return {false, pos - d.bom};
      uint32_t u = Unit16(d.data + pos - 2, d.encoding);
      return {!(u >= 0xD800 && u <= 0xDFFF) && WordCp(t, u), 2};
    }
  }
}

// Bytes of the 8-bit character at p, as the text model decodes it.
uint32_t CharBytes(const CodePage& page, const uint8_t* p, uint32_t left) {
  // A lead byte with no valid partner, or at the very end of the text, is a character of one byte.
  return page.lead[p[0]] && left >= 2 && page.pair(page.id, p[0], p[1]) != kInvalid ? 2 : 1;
}

// Whether a character of double-byte text starts at q. A byte that is no
// lead byte ends a character, so the decoding can start after the last one.
bool AtCharStart(const Document& doc, const CodePage& page, uint32_t q) {
  // The byte before q cannot settle this alone, since a second byte may also have a lead byte's
  // value. After a plain byte and two lead bytes that form a pair, a q behind both is reached
  // exactly, while a q between them is jumped over and j ends past it.
  uint32_t j = q;
  while (j > doc.bom && page.lead[doc.data[j - 1]]) --j;
  while (j < q) j += CharBytes(page, doc.data + j, doc.size - j);
  return j == q;
}

// The flag lies above the byte range, so it can be stored beside the byte: 0x41 becomes 0x141,
// which no value from fold8 equals.
constexpr uint32_t kRaw = 0x100;  // a folded pattern byte compared as it is

// Bytes serves case-sensitive searches and UTF-8 patterns that do not decode; the folded kinds
// serve 8-bit text, UTF-16 and UTF-8 in that order. With FoldedChars a match may be longer or
// shorter in bytes than the pattern.
enum class Compare { Bytes, FoldedBytes, FoldedUnits, FoldedChars };

#if defined(__GNUC__)
#define PELL_HOT inline __attribute__((always_inline))
#else
#define PELL_HOT inline
#endif

constexpr uint32_t kReach = 8;  // leading positions of a match the filter can know
constexpr uint32_t kUsed = 3;   // of which it compares at most these

// One search: Init prepares the pattern and the filter, then Find walks the text and lets MatchAt
// decide on each start the filter passes. The filter may pass too much but must not drop a real
// match. The document and the pattern are held by reference and must outlive this; `folded` is
// owned here.
struct Matcher {
  const Document& doc;
  const SearchPattern& pat;
  const uint8_t* d = nullptr;
  uint32_t size = 0;
  bool wide = false;
  uint32_t unit = 1;
  Compare compare = Compare::Bytes;
  uint32_t* folded = nullptr;  // the pattern's bytes, units or characters, upper case
  uint32_t count = 0;
  const CodePage* pairs = nullptr;  // double-byte 8-bit text
  ValueSet at[kReach];  // what each leading byte (UTF-16: unit) can hold; inactive: not known
  uint32_t used[kUsed] = {};
  uint32_t nUsed = 0;
  uint32_t reach = 0;  // bytes past a start that the filter reads, beyond its 16
  bool simple = true;  // every compared position holds one value, or two a bit apart
#if defined(__SSE2__)
  __m128i splat[kUsed][kListed];
  __m128i orMask[kUsed], target[kUsed];  // simple: (v | orMask) == target
#endif

  Matcher(const Document& dc, const SearchPattern& p) : doc(dc), pat(p) {}
  ~Matcher() { std::free(folded); }

  // The table covers 16 bits, so characters above them match only themselves, even when case is
  // ignored.
  uint32_t Fold(uint32_t cp) const { return cp < 0x10000 ? pat.tables->fold16[cp] : cp; }

  // Must succeed before Find is called. The pattern must not be empty: in the UTF-16 case below,
  // count - 1 would wrap.
  bool Init() {
    d = doc.data;
    size = doc.size;
    wide = IsWide(doc.encoding);
    unit = wide ? 2 : 1;
    const uint8_t* p = pat.bytes;
    uint32_t n = pat.size;
    if (wide && (n & 1)) return false;
    // Set whether or not case matters, because MatchAt also needs it to refuse matches that begin
    // or end inside a double-byte character.
    if (doc.encoding == Encoding::Ansi && pat.codePage && pat.codePage->pair) pairs = pat.codePage;
    if (!pat.matchCase) {
      compare = doc.encoding == Encoding::Ansi ? Compare::FoldedBytes
                : wide                          ? Compare::FoldedUnits
                                                : Compare::FoldedChars;
    }
    // One entry for each pattern byte is enough for all the modes, as units and characters are
    // never more numerous than the bytes.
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
        // Only whole units of the pattern are listed: six bytes of UTF-16 fill positions 0 to 2.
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
          // The second byte of a pair can have the value of a letter. Folding it would make two
          // different characters equal, so both bytes are marked to be compared as they are.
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
          // Runs the fold table backwards: each byte that folds to the pattern's value may stand
          // here in a match.
          for (uint32_t b = 0; b < 256; ++b)
            if (pat.tables->fold8[b] == folded[k]) AddByte(at[k], uint8_t(b));
        }
        break;
      case Compare::FoldedUnits: {
        count = n / 2;
        for (uint32_t i = 0; i < count; ++i) folded[i] = pat.tables->fold16[Unit16(p + 2 * i, doc.encoding)];
        // The filter compares the first two and the furthest it knows.
        uint32_t last = count < kReach ? count - 1 : kReach - 1;
        // Visits 0, 1 and `last`, each once: 0, 1, 7 for a long pattern, 0, 1 for two units, just
        // 0 for one. Each visit searches the whole fold table, so the positions between are left
        // out.
        for (uint32_t k = 0; k <= last; k = k < 1 ? k + 1 : k < last ? last : last + 1) {
          uint16_t units[kListed + 1];
          uint32_t found = Preimages(pat.tables->fold16, folded[k], false, units, kListed + 1);
          if (found > kListed) continue;  // too many to list: not filtered there
          for (uint32_t i = 0; i < found; ++i) ListUnit(at[k], units[i]);
        }
        break;
      }
      case Compare::FoldedChars:
        FilterChars();
        break;
    }
    // The first position, the next, and the furthest known.
    uint32_t listable[kReach], nl = 0;
    for (uint32_t k = 0; k < kReach; ++k)
      if (at[k].active && at[k].listed && at[k].listed != kNone) listable[nl++] = k;
    // The positions are stored in rising order, so the last one used gives the reach. With five
    // listable bytes, 0, 1 and 4 are used and the reach is 4; for five UTF-16 units it is 8.
    for (uint32_t i = 0; i < nl && i < 2; ++i) used[nUsed++] = listable[i];
    if (nl > 2) used[nUsed++] = listable[nl - 1];
    reach = nUsed ? used[nUsed - 1] * unit : 0;
#if defined(__SSE2__)
    for (uint32_t u = 0; u < nUsed; ++u) {
      const ValueSet& vs = at[used[u]];
      for (uint32_t i = 0; i < kListed; ++i) splat[u][i] = Splat(vs.values[i < vs.listed ? i : 0]);
      // Upper and lower case often differ in one bit, as in ASCII.
      uint32_t diff = vs.listed == 2 ? uint32_t(vs.values[0] ^ vs.values[1]) : 0;
      // The test is nonzero when the two values differ in more than one bit. For 0x41 and 0x61
      // diff is 0x20 and the target 0x61, which no third value reaches after the OR. One position
      // that does not fit this form switches the whole search to comparing the listed values.
      if (vs.listed > 2 || (diff & (diff - 1))) simple = false;
      orMask[u] = Splat(uint16_t(diff));
      target[u] = Splat(uint16_t(vs.values[0] | diff));
    }
#endif
    return true;
  }

  // Which bytes the leading bytes of a case-insensitive UTF-8 match can be:
  // known while every form of the characters before has the same length.
  void FilterChars() {
    uint8_t enc[4];
    uint16_t variants[kVariants];
    uint32_t o = 0;
    for (uint32_t i = 0; i < count && o < kReach; ++i) {
      uint32_t n = 1;
      if (folded[i] < 0x10000) n = Preimages(pat.tables->fold16, folded[i], true, variants, kVariants);
      // With an incomplete list the filter could drop a real match, so this position and the later
      // ones stay unknown.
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
        // If the forms differ in length, only their first byte has a fixed place. Were 0x53, 0x73
        // and 0x17F to share an upper case, this position would list 53, 73 and C5, and the walk
        // would end there.
        for (uint32_t j = 0; j < (same ? l : 1) && o + j < kReach; ++j) AddByte(at[o + j], enc[j]);
      }
      if (!same) return;
      o += len;
    }
  }

#if defined(__SSE2__)
  __m128i Splat(uint16_t v) const {
    if (!wide) return _mm_set1_epi8(char(v));
    // The vector lanes hold the file's bytes in little-endian order, so for big-endian text the
    // value is swapped instead of the data: 0x0041 becomes 0x4100.
    uint16_t x = doc.encoding == Encoding::Utf16BE ? uint16_t(v >> 8 | v << 8) : v;
    return _mm_set1_epi16(short(x));
  }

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

  // Reads 16 bytes at any alignment. Forward and Backward check that p + 16 stays within the text
  // before they get here.
  PELL_HOT __m128i Load(uint32_t p) const { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + p)); }

  // Whether any of the 64 starts from `p` on can pass the first and the
  // last filter.
  template <bool kSimple, bool kWide>
  PELL_HOT bool AnyIn64(uint32_t p) const {
    // Two positions are enough to dismiss most blocks cheaply; BlockMask applies all of them once
    // something passes. If one position is used, both tests are the same.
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
    // For UTF-16 one bit is kept for each unit, so a bit's number is still the byte offset of a
    // start.
    return kWide ? m & 0x5555u : m;
  }
#endif

  // The end of a match that starts at `q`, or kNone.
  uint32_t MatchAt(uint32_t q) const {
    uint32_t end = kNone;
    switch (compare) {
      case Compare::Bytes:
        // Subtracting on the text's side avoids an overflow of q + pat.size; q must not lie beyond
        // `size`. The same form guards the folded cases.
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
        // Decodes the text character by character, since a form of another length moves all that
        // follows. The end is therefore where decoding stops, not q plus the pattern's size.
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
    // Equal bytes are not enough in double-byte text: a match could begin at the second byte of
    // one character or end after the first byte of another.
    if (pairs && (!AtCharStart(doc, *pairs, q) || (end < size && !AtCharStart(doc, *pairs, end)))) return kNone;
    if (!pat.wholeWords) return end;
    const SearchTables& t = *pat.tables;
    // An edge fails only when word characters stand on both sides of it. A pattern that begins
    // with punctuation thus matches right after a letter, and the start of the text is always an
    // edge.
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
    // UTF-16 starts are counted from the BOM, so an odd distance moves up to the next unit: with a
    // BOM of 2 bytes, from 5 goes to 6.
    if (wide && ((p - doc.bom) & 1)) ++p;
    while (p < size) {
#if defined(__SSE2__)
      // The furthest load begins at p + 48 + reach and takes 16 bytes, so this much must be left.
      // With a reach of 4 that is 68 bytes.
      if (nUsed && size - p >= 64 + reach) {
        if (AnyIn64<kSimple, kWide>(p)) {
          for (uint32_t b = p; b < p + 64; b += 16) {
            // The lowest bit comes first, so the match found is the earliest one.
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
      // The tail too short for a load, or a pattern without any filter, is compared in full at
      // each unit.
      if (Take(p, out)) return true;
      p += unit;
    }
    return false;
  }

  template <bool kSimple, bool kWide>
  PELL_HOT bool TakeLast(uint32_t b, Match& out) const {
#if defined(__SSE2__)
    // Takes the highest bit first, to find the match nearest to the search's origin. The loop
    // stops at zero, for which __builtin_clz is undefined.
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
    // Rounding up can put p one past an odd `size`. The p <= size test below must come first, as
    // size - p would wrap.
    if (wide && ((p - lo) & 1)) ++p;
    while (p > lo) {
#if defined(__SSE2__)
      // The topmost block of starts ends at p, and its furthest load ends at p + reach.
      bool fits = nUsed && p <= size && size - p >= reach;
      if (fits && p - lo >= 64) {
        uint32_t b = p - 64;
        if (AnyIn64<kSimple, kWide>(b)) {
          // The blocks are gone through from the top down, as a lower one may also hold a match.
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
    // The two flags are settled here once and become template arguments, so the inner loops need
    // not test them.
    if (simple) return wide ? Run<true, true>(from, backwards, out) : Run<true, false>(from, backwards, out);
    return wide ? Run<false, true>(from, backwards, out) : Run<false, false>(from, backwards, out);
  }
};

}  // namespace

// Forward takes starts from `fromByte` on, backwards those strictly below it, though such a match
// may reach past it; neither wraps round. False can also mean an empty pattern, a document without
// text, an odd UTF-16 pattern or no memory. `out` is written only on success.
bool FindMatch(const Document& doc, const SearchPattern& pattern, uint32_t fromByte, bool backwards,
              Match& out) {
  if (!pattern.size || doc.size <= doc.bom) return false;
  Matcher m(doc, pattern);
  if (!m.Init()) return false;
  return m.Find(fromByte, backwards, out);
}

// `out` comes without a size, so the caller has to provide the room: two bytes for each unit of
// UTF-16, four for a surrogate pair in UTF-8. 8-bit text is not handled here and gives 0.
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
      // Each half of the pair carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
      // 0x1F600. The second unit is then skipped.
      cp = 0x10000 + ((u - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      cp = kInvalid;
    }
    n += Utf8Of(cp, out + n);
  }
  return n;
}

// Grows from the character at `offset` in both directions while word characters follow. In "one
// two" offset 5 gives 4 to 7; on the space, offset 3, it gives just 3 to 4. At or past the end the
// result is empty.
Match WordAt(const Document& doc, uint32_t offset, const SearchTables& tables) {
  if (offset < doc.bom) offset = doc.bom;
  if (offset >= doc.size) return {doc.size, doc.size};
  Char c = CharAt(doc, tables, offset);
  uint32_t end = offset + c.len > doc.size ? doc.size : offset + c.len;
  if (!c.word) return {offset, end};
  uint32_t start = offset;
  while (start > doc.bom) {
    Char b = CharBefore(doc, tables, start);
    if (!b.word) break;
    start -= b.len;
  }
  while (end < doc.size) {
    Char a = CharAt(doc, tables, end);
    if (!a.word) break;
    end += a.len;
  }
  return {start, end};
}

uint32_t LineOfOffset(const Document& doc, uint32_t offset) {
  return LastAtOrBefore(doc.lines.starts, doc.lines.count, offset);
}

// With a null `out` it only counts, so a caller can measure first and then call again with a
// buffer of that many units. No terminator is written or counted.
uint32_t SelectionText(const Document& doc, uint32_t from, uint32_t to, const CodePage* codePage,
                       char16_t* out) {
  if (from < doc.bom) from = doc.bom;
  if (to > doc.size) to = doc.size;
  if (from >= to) return 0;
  uint32_t units = 0;
  for (uint32_t i = LineOfOffset(doc, from); i < doc.lines.count && doc.lines.starts[i] < to; ++i) {
    Line l = LineAt(doc, i, codePage);
    // The entry after the last line exists too: the index closes with one more start, at the end
    // of the indexed bytes.
    uint32_t start = doc.lines.starts[i], contentEnd = start + l.size, next = doc.lines.starts[i + 1];
    uint32_t a = from > start ? from - start : 0, b = (to < contentEnd ? to : contentEnd) - start;
    if (a < b) units += LineText(l, a, b, out ? out + units : nullptr);
    // A line end is copied if the selection goes beyond the line's content, and always as CR LF,
    // whatever the file has. With content from 10 to 15 and the next line at 17, a `to` of 15 adds
    // none and 16 adds both units.
    if (to > contentEnd && next > contentEnd && from < next) {
      if (out) {
        out[units] = u'\r';
        out[units + 1] = u'\n';
      }
      units += 2;
    }
  }
  return units;
}

}  // namespace pell::viewer
