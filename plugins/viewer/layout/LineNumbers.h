// The line numbers of the gutter: how wide, and each one right-aligned.
// No window code.
#pragma once

#include <cstdint>

namespace pell::viewer {

// Cells the gutter takes when `lines` are known: the widest number's digits
// and one blank cell before the text.
uint32_t GutterCells(uint32_t lines);
// Line `line` (from 0) shown as number line + 1, right-aligned in
// `cells - 1` cells and followed by a blank one; returns the units (cells).
uint32_t GutterLabel(uint32_t line, uint32_t cells, wchar_t* out);

}  // namespace pell::viewer
