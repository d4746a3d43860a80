// Word characters and words, by the tables of the system's rules.
#include "Words.h"
#include "Units.h"

namespace pell::viewer {

namespace {

// One bit per character, lowest bit first: U+0041 is bit 1 of byte 8. The range test must come
// first, since the table ends at 0xFFFF; characters past it count as no word characters.
bool WordCp(const SearchTables& t, uint32_t cp) { return cp < 0x10000 && ((t.word16[cp >> 3] >> (cp & 7)) & 1); }

}  // namespace

WordChar CharAt(const Document& d, const SearchTables& t, FileOffset pos) {
  Span s = SpanAt(d.bytes, pos, 4);
  const uint8_t* p = s.bytes;
  // Bytes of the span past the document's end must not be decoded as text.
  uint32_t left = d.size - pos < s.size ? uint32_t(d.size - pos) : s.size;
  switch (d.encoding) {
    case Encoding::Ansi: return {t.word8[p[0]] != 0, 1};
    case Encoding::Utf8: {
      Utf8Sequence s = Utf8Step(p, left);
      return {s.ok && WordCp(t, s.cp), s.len};
    }
    default: {
      if (left < 2) return {false, 1};
      uint32_t u = Unit16(p, d.encoding);
      // A surrogate half is never a word character, so a character beyond the BMP ends a word in
      // UTF-16 just as WordCp makes it do in UTF-8.
      return {!(u >= 0xD800 && u <= 0xDFFF) && WordCp(t, u), 2};
    }
  }
}

WordChar CharBefore(const Document& d, const SearchTables& t, FileOffset pos) {
  switch (d.encoding) {
    case Encoding::Ansi: return {t.word8[SpanAt(d.bytes, pos - 1, 1).bytes[0]] != 0, 1};
    case Encoding::Utf8: {
      // The character ending at pos starts at most 4 bytes before it.
      FileOffset lo = pos - d.bom > 4 ? pos - 4 : d.bom;
      Span b = SpanAt(d.bytes, lo, d.size - lo < 8 ? uint32_t(d.size - lo) : 8);
      uint32_t held = d.size - lo < b.size ? uint32_t(d.size - lo) : b.size;
      // The span stops short of `pos`, so the bytes before it cannot be examined; they pass as one
      // non-word byte.
      if (held < pos - lo) return {false, 1};
      FileOffset j = pos - 1;
      while (j > d.bom && pos - j < 4 && (b.bytes[j - lo] & 0xC0) == 0x80) --j;
      Utf8Sequence s = Utf8Step(b.bytes + (j - lo), held - uint32_t(j - lo));
      // Stepping back over trail bytes only guesses a start; the sequence decoded there must end
      // exactly at `pos`. With C3 A9 before position 10, j goes from 9 to 8 and 8 + 2 = 10 fits.
      // Otherwise the last byte stands alone.
      if (s.ok && j + s.len == pos) return {WordCp(t, s.cp), uint32_t(pos - j)};
      return {false, 1};
    }
    default: {
      if (pos - d.bom < 2) return {false, uint32_t(pos - d.bom)};
      uint32_t u = Unit16(SpanAt(d.bytes, pos - 2, 2).bytes, d.encoding);
      return {!(u >= 0xD800 && u <= 0xDFFF) && WordCp(t, u), 2};
    }
  }
}

// Grows the range both ways from the character at `offset`, which is taken as a character's start
// and not moved back to one. In ANSI "ab cd", offset 4 gives {3, 5}, and offset 2, the space,
// gives {2, 3}.
Match WordAt(const Document& doc, FileOffset offset, const SearchTables& tables) {
  if (offset < doc.bom) offset = doc.bom;
  if (offset >= doc.size) return {doc.size, doc.size};
  WordChar c = CharAt(doc, tables, offset);
  FileOffset end = offset + c.len > doc.size ? doc.size : offset + c.len;
  if (!c.word) return {offset, end};
  FileOffset start = offset;
  while (start > doc.bom) {
    WordChar b = CharBefore(doc, tables, start);
    if (!b.word) break;
    start -= b.len;
  }
  while (end < doc.size) {
    WordChar a = CharAt(doc, tables, end);
    if (!a.word) break;
    end += a.len;
  }
  return {start, end};
}

}  // namespace pell::viewer
