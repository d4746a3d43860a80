// Text model of the viewer: encoding, line index, decoding of one line into
// display cells. No window code here, so that it builds with any host
// compiler for table tests and fuzzing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pell::viewer {

enum class Encoding : uint8_t { Ansi, Utf8, Utf16LE, Utf16BE };

inline constexpr uint32_t kTabWidth = 8;
inline constexpr char16_t kInvalid = 0xFFFD;  // bytes that form no character
inline constexpr char16_t kControl = 0x00B7;  // NUL and other control characters
inline constexpr uint32_t kNone = 0xFFFFFFFFu;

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

// Offsets of line starts in bytes from the start of the data (BOM included),
// plus one sentinel at the end of the data. A line end at the very end of
// the data starts no further line, so "a\n" is one line and "" none.
struct LineIndex {
  uint32_t* starts = nullptr;  // count + 1 entries
  uint32_t count = 0;
  uint32_t longest = 0;        // code units of the longest line, line end excluded
  uint32_t firstHigh = kNone;  // first byte >= 0x80 after the BOM (8-bit encodings only)
};

// One pass over the bytes; false when memory runs out. `encoding` is Ansi or
// Utf8 for byte text (both index alike), else a UTF-16 flavour.
bool BuildLineIndex(const uint8_t* data, uint32_t size, uint32_t begin, Encoding encoding,
                    LineIndex& out);
// The plain loop that the vectorised one must agree with.
bool BuildLineIndexScalar(const uint8_t* data, uint32_t size, uint32_t begin, Encoding encoding,
                          LineIndex& out);
void FreeLineIndex(LineIndex& index);

// An index built in pieces cut anywhere. Between pieces its LineIndex holds
// the lines whose ends are known, every start and the sentinel final (a CR
// at a piece's end waits for the next unit: it may be half of a CR LF);
// `longest` and `firstHigh` cover the bytes scanned. Once done it is the
// index BuildLineIndex makes, its memory cut to the entries it holds.
struct IndexScan {
  uint32_t scanned = 0;      // every line end before this byte is in the index
  uint32_t pushed = 0;       // starts written, a line's that is still open included
  uint32_t cap = 0;
  uint32_t last = 0;         // start of the line being scanned
  uint32_t afterCr = kNone;  // the start that the latest CR made
  uint32_t longest = 0;      // bytes of the longest closed line
  bool open = false;
  bool ok = true;            // false once memory ran out: the index then ends early
  bool done = false;
};

// Starts an index of data[begin, size) with room for `estimate` lines;
// false when memory runs out.
bool BeginLineIndex(uint32_t size, uint32_t begin, uint32_t estimate, LineIndex& lines,
                    IndexScan& scan);
// Scans on up to byte `until` (the data's end at most; UTF-16 stops at a
// whole unit). False when memory ran out: the scan is then done, ending
// before the line it could not hold.
bool ContinueLineIndex(const uint8_t* data, uint32_t size, Encoding encoding, uint32_t until,
                       LineIndex& lines, IndexScan& scan);

struct Document {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
  Encoding encoding = Encoding::Ansi;
  uint32_t bom = 0;
  // The lines known so far, from the first on: the index grows on demand
  // (EnsureLine, LineCount, ExtendIndex) and is whole once IndexComplete.
  LineIndex lines;
  IndexScan scan;
  // The encoding no longer changes. Until then it is Ansi while the bytes
  // indexed are all below 0x80, which both 8-bit readings show alike.
  bool settled = false;
};

// Detects the encoding from a BOM and indexes a first part, enough for the
// first screen of most files; the bytes stay the caller's. False when
// memory runs out.
bool OpenDocument(const uint8_t* data, uint32_t size, Document& out);
// The same with the encoding the user chose: a byte order mark of that
// encoding is skipped, any other is shown as text.
bool OpenDocument(const uint8_t* data, uint32_t size, Document& out, Encoding forced);
void CloseDocument(Document& doc);

bool IndexComplete(const Document& doc);
// Indexes at least `bytes` further, or to the end.
void ExtendIndex(Document& doc, uint32_t bytes);
// Indexes until line i is known; false when there is no such line.
bool EnsureLine(Document& doc, uint32_t i);
// Completes the index: the true number of lines.
uint32_t LineCount(Document& doc);

// An 8-bit code page as the text model decodes it. A double-byte one marks
// its lead bytes; a lead and its trail byte are one character, which `pair`
// gives (kInvalid when the two bytes form none).
struct CodePage {
  uint32_t id = 0;
  char16_t single[256] = {};  // each byte alone; a lead byte alone forms nothing
  bool lead[256] = {};
  bool narrow = false;  // every byte alone takes one cell: no need to decode to count
  char16_t (*pair)(uint32_t id, uint8_t lead, uint8_t trail) = nullptr;  // null: single-byte
};

// One line's bytes without its line end.
struct Line {
  const uint8_t* bytes;
  uint32_t size;
  Encoding encoding;
  const CodePage* codePage;  // how 8-bit text is decoded
};

Line LineAt(const Document& doc, uint32_t i, const CodePage* codePage);

// The index of the last of `count` ascending values at or below `x`; 0 when
// none is.
inline uint32_t LastAtOrBefore(const uint32_t* values, uint32_t count, uint32_t x) {
  uint32_t lo = 0, hi = count;  // the answer lies in [lo, hi)
  while (hi - lo > 1) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (values[mid] <= x)
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

// Cells a character takes: none for combining and format characters, two
// for East Asian wide and full-width ones, else one.
uint32_t CellsOf(uint32_t cp);

// While the index is incomplete: the known part of line `doc.lines.count`,
// the line the index is inside (a line end may still follow any byte).
Line OpenLine(const Document& doc, const CodePage* codePage);
// Code units of the longest line known, the open line's known part included.
uint32_t KnownLongest(const Document& doc);

// The East Asian script a text is written in, which wants a font of its own;
// judged by the characters of its first 64 KiB.
enum class Script : uint8_t { Other, Japanese, Korean, Chinese };
Script ScriptOf(const Document& doc, const CodePage* codePage);

// A place in a line: byte offset of a cell and the column it starts at.
struct Cursor {
  uint32_t offset = 0;
  uint32_t column = 0;
};

// The cell that holds column `col`, searched forward from `from` (a cell
// start); the line's end when the line is shorter.
Cursor SeekColumn(const Line& line, uint32_t col, Cursor from);

// Writes the UTF-16 text of the cells from column `firstCol` on, starting
// the walk at `at` (a cell start at or before `firstCol`): `maxCells` of them
// (one more when a wide character ends the row), fewer when the line ends or
// when marks, which take no cell, fill the buffer. Tabs become spaces, and so
// does the visible half of a wide character cut by `firstCol`. `out` needs
// room for 2 * maxCells + 2 units; `cells`, when given, gets the cells each
// unit takes (the second unit of a surrogate pair none). Returns the units
// written; `end`, when given, gets where the walk stopped.
uint32_t RenderCells(const Line& line, Cursor at, uint32_t firstCol, uint32_t maxCells,
                     char16_t* out, uint8_t* cells = nullptr, Cursor* end = nullptr);

// Columns the whole line takes.
uint32_t LineColumns(const Line& line);

// Hex.cpp: a file as rows of bytes.

// True when the start of a file without a byte order mark holds NUL or
// control bytes that text does not have (tab, line ends, form feed, escape
// sequences, backspace overstrikes and a DOS end-of-file mark are text).
bool LooksBinary(const uint8_t* data, uint32_t size);

inline constexpr uint32_t kHexRowBytes = 16;
// A full row: offset, two spaces, 16 bytes of "XX " with one more space
// after the eighth, one space, 16 characters.
inline constexpr uint32_t kHexRowWidth = 76;

uint32_t HexRowCount(uint32_t size);

// The columns of byte `i` of a row (below kHexRowBytes): where its two hex
// digits start, and its character.
inline constexpr uint32_t HexDigitsColumn(uint32_t i) { return 10 + 3 * i + (i >= kHexRowBytes / 2); }
inline constexpr uint32_t HexCharColumn(uint32_t i) { return 60 + i; }

// Row `row` (below HexRowCount): at most kHexRowWidth units into `out`; a
// short last row keeps the character column in place. Only printable ASCII
// shows as itself, so that every byte takes one cell whatever the code page.
// Returns the units written.
uint32_t HexRow(const uint8_t* data, uint32_t size, uint32_t row, char16_t* out);

// The rows that hold bytes [from, to) as they are shown, joined by CR LF.
// HexTextLength gives the units that HexText writes.
uint32_t HexTextLength(uint32_t size, uint32_t from, uint32_t to);
uint32_t HexText(const uint8_t* data, uint32_t size, uint32_t from, uint32_t to, char16_t* out);
// The cell that holds byte `offset` of the line, searched forward from
// `from` (a cell start); the line's end when the offset is past it.
Cursor SeekOffset(const Line& line, uint32_t offset, Cursor from);

// The cell after the one at `at` (the line's end stays where it is).
Cursor NextCell(const Line& line, Cursor at);

// The UTF-16 text of the cells in bytes [from, to) of the line (cell
// starts), each as shown except that a tab stays a tab. With `out` null
// only counts; `out` needs room for (to - from) units. Returns the units.
uint32_t LineText(const Line& line, uint32_t from, uint32_t to, char16_t* out);

}  // namespace pell::viewer
