// The layout made anew: the first file, another file, wrapping, the hex
// view or another encoding. Each keeps the top of the view on the bytes it
// showed where it can.
#pragma once

#include "Layout.h"

namespace pell::viewer {

// A layout of `doc` before the window knows its size.
void StartLayout(Layout& l, Document* doc, const CodePage* page, bool hex);
// Another file in the same view, from its start.
void ResetLayout(Layout& l, bool hex);
void FreeLayout(Layout& l);
void SetWrap(Layout& l, bool on);
void SetHex(Layout& l, bool on);
// The document or its code page changed: the rows are laid out again with
// byte `topOffset` at the top.
void Relayout(Layout& l, FileOffset topOffset);

}  // namespace pell::viewer
