// Arabic letters in the forms their neighbours give them (isolated, final,
// initial, medial), each still one character in its own cell: what a font
// without shaping needs to draw joined text.
#pragma once

#include <cstdint>

namespace pell::viewer {

// The form of text[i] that its neighbours in `text` call for; text[i]
// itself when it has no forms. Marks between letters do not break a join.
char16_t JoinedForm(const char16_t* text, uint32_t n, uint32_t i);

}  // namespace pell::viewer
