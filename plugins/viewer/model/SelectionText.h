// The text of a selection, as the clipboard takes it.
#pragma once

#include "Document.h"

namespace pell::viewer {

// The UTF-16 text of bytes [from, to) of the document, as shown except that
// tabs stay tabs and every line end becomes CR LF. With `out` null only
// counts; `out` needs room for 2 * (to - from) units. Returns the units.
uint32_t SelectionText(const Document& doc, FileOffset from, FileOffset to, const CodePage* codePage, char16_t* out);

// The most units SelectionText can give for bytes [from, to), from the
// index alone (whole up to `to`), without a walk over the bytes: no byte
// gives more than one unit (nor two bytes of UTF-16 more than one), and each
// line end two.
uint64_t SelectionTextBound(const Document& doc, FileOffset from, FileOffset to);

}  // namespace pell::viewer
