// The matcher's scan that is linear in the bytes it reads whatever the
// pattern: the pattern as a string of tokens (bytes, UTF-16 units or UTF-8
// characters, folded where case does not matter, double-byte characters
// whole), followed through the text with its failure function. The matcher
// turns to it once checking the filter's places costs more than the bytes
// they cover. Private to the matcher's files.
#pragma once

#include "MatchPlan.h"

namespace pell::viewer {

class LinearScan {
 public:
  explicit LinearScan(const MatchPlan& plan) : plan_(plan) {}
  ~LinearScan();
  LinearScan(const LinearScan&) = delete;
  LinearScan& operator=(const LinearScan&) = delete;

  // False when memory ran out.
  bool Init();
  // The first match that starts at or after `from`.
  bool Forward(uint32_t from, Match& out) const;
  // The last match that starts in [lo, before).
  bool Backward(uint32_t lo, uint32_t before, Match& out) const;

 private:
  template <typename Take>
  bool Scan(uint32_t from, uint32_t until, Take take) const;
  uint32_t TokenAt(uint32_t p, uint32_t& next) const;

  const MatchPlan& plan_;
  uint32_t* tokens_ = nullptr;  // the pattern's
  uint32_t* fail_ = nullptr;    // the longest proper border of each prefix
  uint32_t* ring_ = nullptr;    // where the latest tokens of the text start
  uint32_t m_ = 0;
};

}  // namespace pell::viewer
