// The linear scan: text and pattern read alike as tokens, so that a match is
// an equal string of tokens and the failure function applies.
#include "LinearScan.h"

#include <cstdlib>

#include "Units.h"

namespace pell::viewer {

namespace {

constexpr uint32_t kPair = 1u << 24;       // a double-byte character, kept whole
constexpr uint32_t kBackChunk = 1u << 20;  // bytes scanned forwards at a time when going back

}  // namespace

LinearScan::~LinearScan() {
  std::free(tokens_);
  std::free(fail_);
  std::free(ring_);
}

// The token at p, a whole unit or character; `next` is where the next one
// starts. Bytes that form no character are a token no pattern holds.
uint32_t LinearScan::TokenAt(uint32_t p, uint32_t& next) const {
  const MatchPlan& pl = plan_;
  const uint8_t* d = pl.d + p;
  switch (pl.compare) {
    case Compare::Bytes:
    case Compare::FoldedBytes:
      if (pl.wide) {
        next = p + 2;
        return Unit16(d, pl.doc.encoding);
      }
      if (pl.pairs && CharBytes(*pl.pairs, d, pl.size - p) == 2) {
        next = p + 2;
        return kPair | uint32_t(d[0]) << 8 | d[1];
      }
      next = p + 1;
      return pl.compare == Compare::Bytes ? d[0] : pl.pat.tables->fold8[d[0]];
    case Compare::FoldedUnits: next = p + 2; return pl.pat.tables->fold16[Unit16(d, pl.doc.encoding)];
    case Compare::FoldedChars: {
      Utf8Sequence s = Utf8Step(d, pl.size - p);
      next = p + (s.ok ? s.len : 1);
      return s.ok ? pl.Fold(s.cp) : kNone;
    }
  }
  next = p + 1;
  return kNone;
}

bool LinearScan::Init() {
  const MatchPlan& pl = plan_;
  const uint8_t* p = pl.pat.bytes;
  uint32_t n = pl.pat.size, most = n;
  tokens_ = static_cast<uint32_t*>(std::malloc(size_t(most) * sizeof(uint32_t)));
  if (!tokens_) return false;
  if (pl.compare == Compare::FoldedUnits || pl.compare == Compare::FoldedChars) {
    for (uint32_t i = 0; i < pl.count; ++i) tokens_[m_++] = pl.folded[i];
  } else if (pl.wide) {
    for (uint32_t i = 0; i + 1 < n; i += 2) tokens_[m_++] = Unit16(p + i, pl.doc.encoding);
  } else {
    for (uint32_t i = 0; i < n;) {
      if (pl.pairs && CharBytes(*pl.pairs, p + i, n - i) == 2) {
        tokens_[m_++] = kPair | uint32_t(p[i]) << 8 | p[i + 1];
        i += 2;
      } else {
        tokens_[m_++] = pl.compare == Compare::Bytes ? p[i] : pl.pat.tables->fold8[p[i]];
        ++i;
      }
    }
  }
  if (!m_) return false;
  fail_ = static_cast<uint32_t*>(std::malloc(size_t(m_) * sizeof(uint32_t)));
  ring_ = static_cast<uint32_t*>(std::malloc(size_t(m_) * sizeof(uint32_t)));
  if (!fail_ || !ring_) return false;
  fail_[0] = 0;
  for (uint32_t i = 1, k = 0; i < m_; ++i) {
    while (k && tokens_[i] != tokens_[k]) k = fail_[k - 1];
    if (tokens_[i] == tokens_[k]) ++k;
    fail_[i] = k;
  }
  return true;
}

// Hands each match that starts in [from, until) to `take`, in order, until
// it answers true. Reads each byte once; the failure function moves on by
// at most as many tokens as came in.
template <typename Take>
bool LinearScan::Scan(uint32_t from, uint32_t until, Take take) const {
  const MatchPlan& pl = plan_;
  uint32_t p = from;
  // Double-byte text: characters are known to start after any byte that is
  // no lead byte.
  if (pl.pairs)
    while (p > pl.doc.bom && pl.pairs->lead[pl.d[p - 1]]) --p;
  uint32_t next = p;
  while (p < from) {
    TokenAt(p, next);
    p = next;
  }
  uint32_t j = 0, r = 0;  // tokens matched; where the ring takes the next start
  uint32_t end = pl.wide ? pl.size - ((pl.size - p) & 1) : pl.size;
  for (uint32_t report = p + kProgressStep; p < end;) {
    if (p >= until && (j == 0 || ring_[(r + m_ - j) % m_] >= until)) break;
    if (p >= report) {
      if (!pl.Report(p)) return false;
      report = p + kProgressStep;
    }
    uint32_t t = TokenAt(p, next);
    while (j && tokens_[j] != t) j = fail_[j - 1];
    if (tokens_[j] == t) ++j;
    ring_[r] = p;
    r = r + 1 == m_ ? 0 : r + 1;
    p = next;
    if (j == m_) {
      uint32_t q = ring_[r];  // the oldest start the ring holds
      if (q < until && pl.WholeWordsAt(q, p) && take(q, p)) return true;
      j = fail_[m_ - 1];
    }
  }
  return false;
}

bool LinearScan::Forward(uint32_t from, Match& out) const {
  return Scan(from, plan_.size, [&](uint32_t q, uint32_t e) {
    out = {q, e};
    return true;
  });
}

// Chunks scanned forwards from the end back: each reads its own bytes and at
// most a pattern's length past them.
bool LinearScan::Backward(uint32_t lo, uint32_t before, Match& out) const {
  const MatchPlan& pl = plan_;
  uint32_t chunk = pl.pat.size * 8 > kBackChunk ? pl.pat.size * 8 : kBackChunk;
  bool found = false;
  for (uint32_t hi = before; hi > lo && !found && !pl.cancelled;) {
    uint32_t from = hi - lo > chunk ? hi - chunk : lo;
    if (pl.wide) from += (from - lo) & 1;
    Scan(from, hi, [&](uint32_t q, uint32_t e) {
      out = {q, e};
      found = true;
      return false;
    });
    hi = from;
  }
  return found && !pl.cancelled;
}

}  // namespace pell::viewer
