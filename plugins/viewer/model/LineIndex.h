// The line index: offsets of line starts, built in one pass or in pieces.
#pragma once

#include "Text.h"

namespace pell::viewer {

// Where a large index's starts may live instead of the heap: address space
// reserved up front and committed as the index grows, so that it grows
// without a copy and gives back its unused tail at the end without one.
// The owner's (the system's pages; a test's fake). A commit covers the
// pages the range touches; a decommit the pages from the first that starts
// in the range on to the one its end falls in, as no byte past its end is
// in use.
struct StartsMemory {
  void* (*reserve)(void* context, size_t bytes) = nullptr;  // null: none to be had
  bool (*commit)(void* context, void* at, size_t bytes) = nullptr;
  void (*decommit)(void* context, void* at, size_t bytes) = nullptr;
  void (*release)(void* context, void* base) = nullptr;
  void* context = nullptr;
};

// Offsets of line starts in bytes from the start of the data (BOM included),
// plus one sentinel at the end of the data. A line end at the very end of
// the data starts no further line, so "a\n" is one line and "" none.
// Where memory ran short the index is thinned: it keeps the start of every
// 2^shift-th line only (entry j is line j << shift), the sentinel still
// last, and the lines between are found again from the nearest one kept.
// An entry holds a start's low 32 bits; `highs` lists, ascending, the lines
// from which the starts kept lie 2^32 further each time (a line listed
// twice: 2^33), so that a file past 4 GiB still takes 4 bytes a line and one
// under it an empty list.
struct LineIndex {
  uint32_t* starts = nullptr;  // `kept` entries: count + 1 unthinned
  uint32_t* highs = nullptr;
  uint32_t highCount = 0;
  uint32_t count = 0;
  uint32_t kept = 0;
  uint32_t shift = 0;
  uint32_t longest = 0;              // code units of the longest line, line end excluded
  uint32_t widest = 0;               // cells of the widest line, as Columns counts them
  FileOffset firstHigh = kNoOffset;  // first byte >= 0x80 after the BOM (8-bit encodings only)
  // Null: the starts are a heap block. Else a block this large takes a
  // reservation, kept by BeginLineIndex; `reserved` is the entries the
  // starts' reservation spans, 0 for a heap block.
  const StartsMemory* memory = nullptr;
  uint32_t reserved = 0;
};

// Blocks of fewer entries stay on the heap: a reservation takes address
// space in larger grains.
inline constexpr uint32_t kReservedFrom = 1u << 18;

// Thinned by `shift`, line i's start is kept when i & KeptMask(shift) is 0,
// as entry i >> shift; the starts of lines [0, n) take EntriesFor(n, shift).
inline uint32_t KeptMask(uint32_t shift) { return (1u << shift) - 1; }
inline uint32_t EntriesFor(uint32_t n, uint32_t shift) { return uint32_t((uint64_t(n) + KeptMask(shift)) >> shift); }

// The start kept as entry j.
inline FileOffset EntryStart(const LineIndex& x, uint32_t j) {
  uint32_t low = x.starts[j];
  if (!x.highCount) return low;
  // The sentinel's entry may stand for a line past the count: 64 bits.
  uint64_t line = uint64_t(j) << x.shift;
  FileOffset high = 0;
  for (uint32_t k = 0; k < x.highCount && x.highs[k] <= line; ++k) ++high;
  return high << 32 | low;
}
// Notes where the high part steps up among entries [from, to), written just
// now with starts at or past `ref` and less than 4 GiB past it; false when
// memory for the list ran out.
bool NoteHighParts(LineIndex& x, uint32_t from, uint32_t to, FileOffset ref);

// The most lines an index holds: one past them ends the index there, as
// if memory ran out, so that line numbers and the count stay 32 bits.
inline constexpr uint32_t kMaxLines = 0xFFFFFFF0u;

// Room for the lines of so many bytes of ordinary text, reserved up front.
inline uint32_t EstimateLines(FileOffset bytes) {
  return bytes / 32 < 0xFFFFFFF0u ? uint32_t(bytes / 32 + 16) : 0xFFFFFFFFu;
}

// One pass over the bytes; false when memory runs out. `encoding` is Ansi or
// Utf8 for byte text (both split alike), else a UTF-16 flavour; `page` reads
// Ansi text for its cells (null: one cell a byte).
bool BuildLineIndex(const uint8_t* data, uint32_t size, uint32_t begin, Encoding encoding, LineIndex& out,
                    const CodePage* page = nullptr);
// The plain loop that the vectorised one must agree with.
bool BuildLineIndexScalar(const uint8_t* data, uint32_t size, uint32_t begin, Encoding encoding, LineIndex& out,
                          const CodePage* page = nullptr);
void FreeLineIndex(LineIndex& index);

// An index built in pieces cut anywhere. Between pieces its LineIndex holds
// the lines whose ends are known, every start it keeps and the sentinel
// final (a CR at a piece's end waits for the next unit: it may be half of a
// CR LF); `longest`, `widest` and `firstHigh` cover the bytes scanned. Once
// done it is the index BuildLineIndex makes (thinned, every 2^shift-th of
// its starts), its memory cut to the entries it holds.
struct IndexScan {
  FileOffset scanned = 0;  // every line end before this byte is in the index
  uint32_t pushed = 0;     // starts found, a line's that is still open included (kept or not)
  uint32_t cap = 0;
  FileOffset last = 0;             // start of the line being scanned
  FileOffset afterCr = kNoOffset;  // the start that the latest CR made
  uint32_t longest = 0;            // bytes of the longest closed line not decoded
  uint32_t longestCounted = 0;     // bytes of the longest closed line decoded
  uint32_t widest = 0;             // cells of the widest closed line decoded
  // Only lines with a tab (or another control) or a character past ASCII
  // are decoded to count their cells; the others take one a unit.
  FileOffset lastSpecial = kNoOffset;  // the latest such unit scanned
  FileOffset openStart = kNoOffset;    // the open line whose cells are counted up to `openAt`
  Cursor openAt;
  bool open = false;
  // Where the index began (past the BOM), and what the offsets of the piece
  // being scanned count from: a piece read through a view counts from the
  // view's start (the starts kept count from the data's, as the index may
  // thin them in any piece).
  FileOffset begin = 0;
  FileOffset origin = 0;
  bool ok = true;  // false once memory ran out: the index then ends early
  bool done = false;
  // The most entries the index may take; a test's cap, kept by
  // BeginLineIndex, to thin the index early.
  uint32_t maxEntries = 0xFFFFFFFFu;
};

// Starts an index of data[begin, size) with room for `estimate` lines, in
// `lines.memory` as it was; false when memory runs out. The index thins itself rather than grow
// past the memory it can have.
bool BeginLineIndex(FileOffset size, FileOffset begin, uint32_t estimate, LineIndex& lines, IndexScan& scan);
// Scans on up to byte `until` (the data's end at most; UTF-16 stops at a
// whole unit), or with `stopAtHigh` before the first byte past ASCII, whose
// reading is still to be decided. False when memory ran out: the scan is
// then done, ending before the line it could not hold.
bool ContinueLineIndex(const uint8_t* data, uint32_t size, Encoding encoding, uint32_t until, LineIndex& lines,
                       IndexScan& scan, const CodePage* page = nullptr, bool stopAtHigh = false);
// Cells of the open line's known part, as far as they are counted.
uint32_t OpenLineCells(const IndexScan& scan, Encoding encoding);

}  // namespace pell::viewer
