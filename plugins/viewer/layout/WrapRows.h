// Rows of wrapped lines: how many each line takes, and where each row
// starts, remembered where walks over long lines found them.
#pragma once

#include "Layout.h"

namespace pell::viewer {

// Counts the rows of every line of a complete index, telling `progress`
// (may be null) as it goes; false when memory runs out, the rows kept as
// they were.
bool BuildWrapRows(Wrapping& w, const Document& doc, const CodePage* page, uint32_t cellsPerRow,
                   const TaskProgress* progress = nullptr);
void FreeWrapRows(Wrapping& w);
// What wrapped row `row` shows.
RowSpan WrapRowAt(Wrapping& w, const Document& doc, const CodePage* page, uint32_t row);
// The wrapped row that holds byte `offset` of line `index`.
uint32_t WrapRowOfOffset(Wrapping& w, const Document& doc, const CodePage* page, uint32_t index, FileOffset offset);

}  // namespace pell::viewer
