// How the view shows its file: text or hex, wrapped or not, the encoding
// it is read in, and another file in the same view. Each keeps the top of
// the view on the bytes it showed.
#pragma once

#include "Settings.h"
#include "View.h"

namespace pell::viewer {

// The one rule for the first mode of a file: hex when it is no text or
// when the user chose hex last.
bool StartsInHex(const MappedFile& f, const ViewerSettings& saved);
// Shows `f` in the view, which takes it over; `f` is left empty.
void ShowFile(View& v, MappedFile& f, bool hex);
void SetHex(View& v, bool on);
// The same, chosen by the user: a mode is remembered.
void UserSetsHex(View& v, bool on);
void SetWrap(View& v, bool on);
void UserTogglesWrap(View& v);
// False when memory runs out: the view stays as it was.
// `page` is the code page of Charset::Page.
bool SetCharset(View& v, Charset c, uint32_t page = 0);
// The file read again as `f` holds it (the same bytes cut shorter, or the
// file as it is now), in the same modes and reading, byte `topOffset` at
// the top where it still is; the view takes `f` over. False when memory
// runs out: the view stays as it was and `f` is the caller's still.
bool ShowAgain(View& v, MappedFile& f, FileOffset topOffset);

}  // namespace pell::viewer
