// A document: bytes, their encoding, and the line index, grown on demand.
#pragma once

#include "Bytes.h"
#include "LineIndex.h"

namespace pell::viewer {

struct Bom {
  Encoding encoding;  // Ansi means "8-bit, not decided yet"
  uint32_t size;
};

// Looks only at a byte order mark.
Bom SniffBom(const uint8_t* data, uint32_t size);

// True when the sample decodes as UTF-8 with at least one multi-byte
// character. A sequence cut by the sample's end (a sample cut from a larger
// file, or a file cut short) is accepted when a complete one came before it.
bool LooksLikeUtf8(const uint8_t* sample, uint32_t size);

struct Document {
  ByteSource bytes;  // read through spans: a view need not hold the whole file
  FileOffset size = 0;
  Encoding encoding = Encoding::Ansi;
  const CodePage* page = nullptr;  // how the index counts the cells of 8-bit text (null: a cell a byte)
  FileOffset bom = 0;              // where the text begins
  // The lines known so far, from the first on: the index grows on demand
  // (EnsureLine, LineCount, ExtendIndex) and is whole once IndexComplete.
  LineIndex lines;
  IndexScan scan;
  // The latest start found between kept ones, so that a walk over the
  // lines of a thinned index reads on from the line before, not from the
  // kept start. The start of a line whose end is known never changes.
  mutable uint32_t foundLine = kNone;
  mutable FileOffset foundStart = 0;
  // The encoding no longer changes. Until then it is Ansi while the bytes
  // indexed are all below 0x80, which both 8-bit readings show alike.
  bool settled = false;
};

// Detects the encoding from a BOM and indexes a first part, enough for the
// first screen of most files; the bytes stay the caller's. False when
// memory runs out. `page` is the code page 8-bit text is shown in. A cap
// on the index's entries in `out.scan.maxEntries` (a test's) is kept, and
// so is the memory its starts take, `out.lines.memory`.
bool OpenDocument(const uint8_t* data, uint32_t size, Document& out, const CodePage* page = nullptr);
// The same with the encoding the user chose: a byte order mark of that
// encoding is skipped, any other is shown as text.
bool OpenDocument(const uint8_t* data, uint32_t size, Document& out, Encoding forced, const CodePage* page = nullptr);
// The same over a source of spans.
bool OpenDocument(const ByteSource& bytes, Document& out, const CodePage* page = nullptr);
bool OpenDocument(const ByteSource& bytes, Document& out, Encoding forced, const CodePage* page = nullptr);
// The same in `encoding` from byte `begin` on, as if the bytes before were a
// byte order mark: the far part of a large whole, as a test reads it.
bool OpenDocumentFrom(const ByteSource& bytes, FileOffset begin, Document& out, Encoding encoding,
                      const CodePage* page = nullptr);
void CloseDocument(Document& doc);
// The same bytes, more of them after the end (a file that grew): `data`
// holds the old ones first, and the index goes on from where it ended,
// without reading the old bytes again. False when it cannot go on (its end
// was undecided: too short for a byte order mark, half a UTF-16 unit, or
// memory ran out): the caller opens the document again instead.
bool GrowDocument(Document& doc, const uint8_t* data, uint32_t size);
bool GrowDocument(Document& doc, const ByteSource& bytes);

bool IndexComplete(const Document& doc);
// Indexes at least `bytes` further, or to the end.
void ExtendIndex(Document& doc, FileOffset bytes);
// Indexes in pieces that start small and grow, while `needed()` says more
// is needed and the index is not complete.
inline constexpr uint32_t kIndexPiece = 64 * 1024;
inline constexpr uint32_t kIndexStep = 4u << 20;  // the largest piece
template <typename Needed>
void ExtendIndexWhile(Document& doc, Needed needed) {
  for (uint32_t piece = kIndexPiece; !IndexComplete(doc) && needed(); piece = piece < kIndexStep ? piece * 2 : piece)
    ExtendIndex(doc, piece);
}
// Indexes until line i is known; false when there is no such line.
bool EnsureLine(Document& doc, uint32_t i);
// Completes the index: the true number of lines.
uint32_t LineCount(Document& doc);

// The byte where line i starts, i up to the count of known lines (that
// one's: the next line's, or the end). Found from the nearest start the
// index keeps, should it be thinned.
FileOffset LineStart(const Document& doc, uint32_t i);
// Where a line lies: its first byte in the file and its bytes without its
// line end.
struct LineExtent {
  uint32_t index = kNone;
  FileOffset lineStart = 0;
  uint32_t size = 0;
};
// Line i of the known lines, or the open line's known part (i the count of
// known lines, the index incomplete); an empty extent past them.
LineExtent ExtentOf(const Document& doc, uint32_t i);
// The bytes of the line from byte `at` of it on, as many as one span holds
// (all of them for a line shorter than a view); none when they cannot be
// mapped.
Line LinePart(const Document& doc, const LineExtent& line, uint32_t at, const CodePage* codePage);
// Line i of the known lines: as much of it as one span holds.
Line LineAt(const Document& doc, uint32_t i, const CodePage* codePage);
// The line that holds byte `offset` (the last known line past the end).
uint32_t LineOfOffset(const Document& doc, FileOffset offset);
// While the index is incomplete: the known part of line `doc.lines.count`,
// the line the index is inside (a line end may still follow any byte).
Line OpenLine(const Document& doc, const CodePage* codePage);
// Cells of the widest line known, the open line's known part included.
uint32_t KnownWidth(const Document& doc);

}  // namespace pell::viewer
