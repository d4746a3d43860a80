// Words of a document by the system's rules, which come in as tables.
#pragma once

#include "Document.h"

namespace pell::viewer {

// The system's rules, built by the window side. Needed when a search
// ignores case or looks for whole words, and for words.
struct SearchTables {
  const uint8_t* fold8;    // 256: ANSI byte -> the byte of its upper case (itself if none)
  const uint8_t* word8;    // 256: non-zero for ANSI bytes that are word characters
  const char16_t* fold16;  // 65536: UTF-16 unit -> its upper case
  const uint8_t* word16;   // 65536 bits: characters of the BMP that are word characters
};

// Byte offsets in the document's data.
struct Match {
  FileOffset start = 0;
  FileOffset end = 0;
};

// A character of the document: whether it is a word character, and its bytes.
struct WordChar {
  bool word;
  uint32_t len;
};

// The character that starts at `pos` (below the size).
WordChar CharAt(const Document& d, const SearchTables& t, FileOffset pos);
// The character that ends at `pos` (pos > the BOM).
WordChar CharBefore(const Document& d, const SearchTables& t, FileOffset pos);

// The run of word characters around the character at `offset` (or that
// character alone when it is no word character); empty at the data's end.
Match WordAt(const Document& doc, FileOffset offset, const SearchTables& tables);

}  // namespace pell::viewer
