// The system's text rules as tables for the text model: the ANSI and the
// OEM code page, case folding and word characters. Each is built once per
// process, at its first use.
#pragma once

#include "Words.h"

namespace pell::viewer {

// The ANSI code page's table, or the OEM one's.
const CodePage* CodePageOf(bool oem);
// The case and word rules with the 8-bit half of that code page; null when
// memory runs out.
const SearchTables* SearchTablesOf(bool oem);
void FreeSearchTables();

}  // namespace pell::viewer
