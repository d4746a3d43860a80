// Text model: finding text, words, and the text of a selection. No window
// code; the case and word rules of the system come in as tables.
#pragma once

#include "Text.h"

namespace pell::viewer {

// The system's rules, built by the window side. Needed when a search
// ignores case or looks for whole words, and for words.
struct SearchTables {
  const uint8_t* fold8;    // 256: ANSI byte -> the byte of its upper case (itself if none)
  const uint8_t* word8;    // 256: non-zero for ANSI bytes that are word characters
  const char16_t* fold16;  // 65536: UTF-16 unit -> its upper case
  const uint8_t* word16;   // 65536 bits: characters of the BMP that are word characters
};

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

// Byte offsets in the document's data.
struct Match {
  uint32_t start = 0;
  uint32_t end = 0;
};

// Forward: the first match that starts at or after `fromByte`. Backwards:
// the last one that starts before it. Matches start at character starts
// (UTF-16: whole units after the BOM). Case-insensitive text matches when
// its characters' upper cases match; a whole word has no word character
// right before and after it where the match itself begins or ends with one.
bool FindMatch(const Document& doc, const SearchPattern& pattern, uint32_t fromByte, bool backwards,
              Match& out);

// UTF-16 text in UTF-8 or UTF-16 (LE/BE) bytes, without BOM; `out` needs
// room for 3 bytes a unit. Unpaired surrogates become U+FFFD. Returns bytes.
uint32_t EncodeText(const char16_t* text, uint32_t units, Encoding encoding, uint8_t* out);

// The run of word characters around the character at `offset` (or that
// character alone when it is no word character); empty at the data's end.
Match WordAt(const Document& doc, uint32_t offset, const SearchTables& tables);

// The UTF-16 text of bytes [from, to) of the document, as shown except that
// tabs stay tabs and every line end becomes CR LF. With `out` null only
// counts; `out` needs room for 2 * (to - from) units. Returns the units.
uint32_t SelectionText(const Document& doc, uint32_t from, uint32_t to, const CodePage* codePage,
                       char16_t* out);

// The line that holds byte `offset` (the last line past the end).
uint32_t LineOfOffset(const Document& doc, uint32_t offset);

}  // namespace pell::viewer
