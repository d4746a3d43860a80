// The matches of a search within a stretch of a document: what a paint
// marks in the rows it draws.
#pragma once

#include "Matcher.h"

namespace pell::viewer {

// The matches of `pattern` that share at least one byte with [from, to),
// left to right, none overlapping the one before (each is searched from the
// end of the last), at most `room`. Only the stretch and the pattern's reach
// either side of it are searched, however large the document; a match is
// whole, so it may begin before `from` or end after `to`. Returns the count.
uint32_t MatchesWithin(const Document& doc, const SearchPattern& pattern, FileOffset from, FileOffset to, Match* out,
                       uint32_t room);

}  // namespace pell::viewer
