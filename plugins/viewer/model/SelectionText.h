// The text of a selection, as the clipboard takes it.
#pragma once

#include "Document.h"

namespace pell::viewer {

// The UTF-16 text of bytes [from, to) of the document, as shown except that
// tabs stay tabs and every line end becomes CR LF. With `out` null only
// counts; `out` needs room for 2 * (to - from) units. Returns the units.
uint32_t SelectionText(const Document& doc, uint32_t from, uint32_t to, const CodePage* codePage,
                       char16_t* out);

}  // namespace pell::viewer
