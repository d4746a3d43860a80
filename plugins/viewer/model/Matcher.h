// Finding text in a document, in the document's own encoding.
#pragma once

#include "Words.h"

namespace pell::viewer {

struct SearchPattern {
  const uint8_t* bytes;  // in the document's encoding
  uint32_t size;
  bool matchCase;
  bool wholeWords;
  const SearchTables* tables;
  // 8-bit text: a double-byte code page keeps matches to whole characters
  // and compares trail bytes as they are.
  const CodePage* codePage = nullptr;
};

// Forward: the first match that starts at or after `fromByte`. Backwards:
// the last one that starts before it. Matches start at character starts
// (UTF-16: whole units after the BOM). Case-insensitive text matches when
// its characters' upper cases match; a whole word has no word character
// right before and after it where the match itself begins or ends with one.
bool FindMatch(const Document& doc, const SearchPattern& pattern, FileOffset fromByte, bool backwards, Match& out);

// Told every few MiB how far a search got, in bytes of the stretch it has to
// cover; answers false to stop it, which then finds nothing.
using SearchProgress = TaskProgress;
// The same, telling `progress` (may be null) as it goes. Whatever the
// pattern, the work is linear in the bytes searched.
bool FindMatch(const Document& doc, const SearchPattern& pattern, FileOffset fromByte, bool backwards, Match& out,
               const SearchProgress* progress);

// UTF-16 text in UTF-8 or UTF-16 (LE/BE) bytes, without BOM; `out` needs
// room for 3 bytes a unit. Unpaired surrogates become U+FFFD. Returns bytes.
uint32_t EncodeText(const char16_t* text, uint32_t units, Encoding encoding, uint8_t* out);

}  // namespace pell::viewer
