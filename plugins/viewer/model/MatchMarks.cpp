// The matches within a stretch, found by the search itself in a document
// cut to the stretch and its reach: the same rules as Find, and never the
// whole file.
#include "MatchMarks.h"

namespace pell::viewer {

namespace {

// A match's bytes in the document can outnumber the pattern's: a folded
// character may take more bytes than its upper case (up to 4 in UTF-8 for
// 1), and a whole word looks at one character more.
uint32_t ReachOf(const SearchPattern& p) { return 4 * p.size + 8; }

}  // namespace

uint32_t MatchesWithin(const Document& doc, const SearchPattern& pattern, FileOffset from, FileOffset to, Match* out,
                       uint32_t room) {
  if (!pattern.size || from >= to || !room) return 0;
  uint32_t reach = ReachOf(pattern);
  Document cut = doc;
  if (to < doc.size) cut.size = doc.size - to > reach ? to + reach : doc.size;
  FileOffset at = from > doc.bom + reach ? from - reach : doc.bom;
  uint32_t count = 0;
  Match m;
  while (count < room && at < to && FindMatch(cut, pattern, at, false, m) && m.start < to) {
    if (m.end > from) out[count++] = m;
    at = m.end > m.start ? m.end : m.start + 1;
  }
  return count;
}

}  // namespace pell::viewer
