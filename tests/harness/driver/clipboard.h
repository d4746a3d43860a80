// The clipboard as a test reads it: a marker put there first, so that a
// copy that put nothing is told from one that put the same text again.
#pragma once

#include <string>

namespace pelltest {

// Replaces what the clipboard holds with the text "<marker>".
void MarkClipboard();
// The clipboard's Unicode text; "<no text>" when it holds none,
// "<clipboard busy>" when it stayed open elsewhere for seconds.
std::wstring ClipboardText();

}  // namespace pelltest
