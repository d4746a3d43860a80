// The rows a paint draws, laid out before it: a paint then only reads them.
#pragma once

#include "Layout.h"

namespace pell::viewer {

// Lays out window rows [first, last): their spans and rendered cells. Lines
// seen wider than the width known widen it.
void LayOutRows(Layout& l, uint32_t first, uint32_t last);
void FreeShownRows(Layout& l);
// Window row `row` as laid out; null when it was not.
const ShownRow* ShownRowAt(const Layout& l, uint32_t row);

}  // namespace pell::viewer
