// The matcher's plan of a search, made once from the pattern: how places are
// compared, and which values the vector filter looks for. Private to the
// matcher's files.
#pragma once

#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Matcher.h"

namespace pell::viewer {

inline constexpr uint32_t kListed = 4;               // values the vector filter compares against
inline constexpr uint32_t kRaw = 0x100;              // a folded pattern byte compared as it is
inline constexpr uint32_t kReach = 8;                // leading positions of a match the filter can know
inline constexpr uint32_t kUsed = 3;                 // of which it compares at most these
inline constexpr uint32_t kProgressStep = 4u << 20;  // bytes between reports of a search's progress

// The values that one position of a match can hold.
struct ValueSet {
  bool active = false;  // false: no filter at this position
  uint32_t listed = 0;  // 0 with `active`: too many to list, the vector filter passes all
  uint16_t values[kListed] = {};
  uint8_t bytes[256] = {};  // byte text: membership
};

enum class Compare { Bytes, FoldedBytes, FoldedUnits, FoldedChars };

// Bytes of the 8-bit character at p, as the text model decodes it.
inline uint32_t CharBytes(const CodePage& page, const uint8_t* p, uint32_t left) {
  return page.lead[p[0]] && left >= 2 && page.pair(page.id, p[0], p[1]) != kInvalid ? 2 : 1;
}

struct MatchPlan {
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
  ValueSet at[kReach];              // what each leading byte (UTF-16: unit) can hold; inactive: not known
  uint32_t used[kUsed] = {};
  uint32_t nUsed = 0;
  // What the filter compares: the sets of the positions used, at these
  // bytes past a start. The last may be a rare value further in.
  const ValueSet* sets[kUsed] = {};
  uint32_t offsets[kUsed] = {};
  ValueSet rare;
  uint32_t reach = 0;  // bytes past a start that the filter reads, beyond its 16
  bool simple = true;  // every compared position holds one value, or two a bit apart
#if defined(__SSE2__)
  __m128i splat[kUsed][kListed];
  __m128i orMask[kUsed], target[kUsed];  // simple: (v | orMask) == target
#endif

  // Progress: where the search began and which way it goes.
  const SearchProgress* progress = nullptr;
  mutable uint32_t start = 0, lo = 0;
  bool backwards = false;
  mutable bool cancelled = false;

  MatchPlan(const Document& dc, const SearchPattern& p) : doc(dc), pat(p) {}
  ~MatchPlan() { std::free(folded); }
  MatchPlan(const MatchPlan&) = delete;
  MatchPlan& operator=(const MatchPlan&) = delete;

  uint32_t Fold(uint32_t cp) const { return cp < 0x10000 ? pat.tables->fold16[cp] : cp; }

  // False when the pattern cannot match or memory ran out.
  bool Init();

  // Tells how far the search got at byte `at`; false once it is to stop.
  bool Report(uint32_t at) const {
    if (!progress || cancelled) return !cancelled;
    uint32_t done = backwards ? (at < start ? start - at : 0) : at - start;
    uint32_t total = backwards ? start - lo : size - start;
    if (!progress->report(progress->context, done, total)) cancelled = true;
    return !cancelled;
  }

  // Whether [q, end) keeps to whole words, as far as the pattern asks.
  bool WholeWordsAt(uint32_t q, uint32_t end) const {
    if (!pat.wholeWords) return true;
    const SearchTables& t = *pat.tables;
    if (q > doc.bom && CharBefore(doc, t, q).word && CharAt(doc, t, q).word) return false;
    if (end < size && CharAt(doc, t, end).word && CharBefore(doc, t, end).word) return false;
    return true;
  }

 private:
  void FilterChars();
  void TakeRare();
#if defined(__SSE2__)
  __m128i Splat(uint16_t v) const;
#endif
};

}  // namespace pell::viewer
