// The system's text rules as tables for the text model: the ANSI, the OEM
// and any other code page, case folding and word characters. Each is built
// once per process, at its first use.
#pragma once

#include "Words.h"

namespace pell::viewer {

// The table of code page `id`: CP_ACP, CP_OEMCP or one the system accepts.
// Past as many as the process keeps, the ANSI one.
const CodePage* CodePageOf(uint32_t id);
// The case and word rules with the 8-bit half of that code page; null when
// memory runs out.
const SearchTables* SearchTablesOf(uint32_t id);
void FreeSearchTables();

}  // namespace pell::viewer
