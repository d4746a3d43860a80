/*
 * Turns a file's bytes into an index of line starts, and single lines into display cells.
 * OpenDocument reads the byte order mark, indexes the lines, and without a mark samples the text
 * from its first high byte to choose between Ansi and Utf8; the index stays valid because both
 * have the same line end bytes. LineAt then cuts a line out of the index, and SeekColumn and
 * RenderCells walk it with NextStep, adding up columns so that tabs get their width. Lines and
 * documents point into the caller's data, which must outlive them; the index is the document's own
 * and goes with CloseDocument.
 */
#include "Text.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pell::viewer {

namespace {

constexpr uint32_t kUtf8Sample = 64 * 1024;

// Puts the unit together from bytes, so neither alignment nor the host's byte order matters. Two
// bytes must be readable.
uint32_t Unit16(const uint8_t* p, Encoding e) {
  return e == Encoding::Utf16BE ? (uint32_t(p[0]) << 8 | p[1]) : (uint32_t(p[1]) << 8 | p[0]);
}

bool IsWide(Encoding e) { return e == Encoding::Utf16LE || e == Encoding::Utf16BE; }

#if defined(__GNUC__)
// The scan loops take in the short steps of each line end, while the rare reallocation stays out
// of line.
#define PELL_HOT inline __attribute__((always_inline))
#define PELL_COLD __attribute__((noinline))
#else
#define PELL_HOT inline
#define PELL_COLD
#endif

// Line starts are collected here; every line end found by either scan goes
// through `end`, so the two scans cannot disagree on what a line is.
struct Builder {
  const uint8_t* data;
  uint32_t size;
  uint32_t unit;  // 1 for byte text, 2 for UTF-16
  Encoding encoding;
  uint32_t* starts = nullptr;
  uint32_t count = 0;
  uint32_t cap = 0;
  uint32_t last = 0;         // start of the line being scanned
  uint32_t afterCr = kNone;  // the start that the latest CR made
  bool open = false;         // a line has started that no line end closed yet
  uint32_t longest = 0;      // in bytes until `finish`
  bool ok = true;

  PELL_COLD bool grow() {
    uint32_t grown = cap < 16 ? 16 : cap * 2;
    void* p = std::realloc(starts, size_t(grown) * sizeof(uint32_t));
    // A failed realloc leaves the old block in `starts`, which `finish` frees; `end` ignores line
    // ends from then on.
    if (!p) return ok = false;
    starts = static_cast<uint32_t*>(p);
    cap = grown;
    return true;
  }

  PELL_HOT void push(uint32_t at) {
    if (count == cap && !grow()) return;
    starts[count++] = at;
  }

  PELL_HOT void closeLine(uint32_t contentEnd) {
    if (contentEnd - last > longest) longest = contentEnd - last;
  }

  PELL_HOT void startLine(uint32_t at) {
    // A line end at the very end of the data opens no line: for "a\n" the next start would be 2,
    // which is the size.
    open = at < size;
    if (open) {
      push(at);
      last = at;
    }
  }

  // A CR or LF unit at byte offset `at`.
  PELL_HOT void end(uint32_t at, bool lf) {
    if (!ok) return;
    // In "a\r\nb" the CR at 1 pushes start 2; the LF at 2 takes it back and pushes 3. There is
    // always a start to take back, since the LF itself lies at that offset, inside the data.
    if (lf && afterCr == at) {
      // The LF of a CR LF: the line the CR started is no line yet.
      --count;
      startLine(at + unit);
      return;
    }
    closeLine(at);
    if (!lf) afterCr = at + unit;
    startLine(at + unit);
  }

  void begin(uint32_t at, uint32_t estimate) {
    if (estimate) {
      starts = static_cast<uint32_t*>(std::malloc(size_t(estimate) * sizeof(uint32_t)));
      // A failed first allocation is no error yet: the capacity stays 0 and the first push tries
      // again with a small block.
      if (starts) cap = estimate;
    }
    last = at;
    startLine(at);
  }

  bool finish(LineIndex& out) {
    // Only a last line without a line end is still open here.
    if (open) closeLine(size);
    push(size);
    if (!ok) {
      std::free(starts);
      return false;
    }
    out.starts = starts;
    // The sentinel just pushed is an entry but no line.
    out.count = count - 1;
    // Rounds up, so that an odd last byte of UTF-16 counts as a unit: 5 bytes give 3.
    out.longest = unit == 1 ? longest : (longest + 1) / 2;
    return true;
  }
};

// Guesses 32 bytes a line to spare most reallocations: 3200 bytes give room for 116 entries. Too
// low a guess only costs a call to `grow`.
uint32_t EstimateLines(uint32_t bytes) { return bytes / 32 + 16; }

void ScanBytes(Builder& b, uint32_t from, uint32_t& firstHigh) {
  const uint8_t* d = b.data;
  for (uint32_t p = from; p < b.size; ++p) {
    uint8_t c = d[p];
    // One comparison passes over nearly all text bytes before the exact test for CR and LF.
    if (c <= '\r') {
      if (c == '\n' || c == '\r') b.end(p, c == '\n');
    } else if (c >= 0x80 && firstHigh == kNone) {
      firstHigh = p;
    }
  }
}

void ScanUnits(Builder& b, uint32_t from) {
  // Leaves out an odd last byte, which is no unit: from 2 with size 7 the scan stops at 6. The
  // byte still belongs to the last line.
  uint32_t stop = b.size - ((b.size - from) & 1);
  for (uint32_t p = from; p < stop; p += 2) {
    uint32_t u = Unit16(b.data + p, b.encoding);
    if (u == '\n' || u == '\r') b.end(p, u == '\n');
  }
}

struct Utf8Sequence {
  uint32_t cp;
  uint32_t len;
  bool ok;
  bool truncated;  // valid so far, cut by the end of the bytes
};

// Invalid input yields one replacement per maximal valid prefix.
Utf8Sequence Utf8Step(const uint8_t* p, uint32_t n) {
  uint8_t b = p[0];
  if (b < 0x80) return {b, 1, true, false};
  uint32_t need;
  uint32_t cp;
  // Some lead bytes narrow the range of the second byte, which rules out overlong forms: E0 80
  // fails because 80 is below A0.
  uint8_t lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    cp = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return {kInvalid, 1, false, false};
  }
  for (uint32_t i = 1; i <= need; ++i) {
    if (i >= n) return {kInvalid, i, false, true};
    uint8_t c = p[i];
    // The length leaves out the byte that did not fit, so decoding resumes there: E2 82 41 gives
    // one replacement of 2 bytes, then "A".
    if (c < lo || c > hi) return {kInvalid, i, false, false};
    // Only the second byte has a narrowed range.
    lo = 0x80;
    hi = 0xBF;
    cp = cp << 6 | (c & 0x3F);
  }
  return {cp, need + 1, true, false};
}

struct Step {
  uint32_t cp;  // what to show; '\t' for a tab
  uint32_t len;
};

uint32_t DisplayedAs(uint32_t cp) {
  // A tab passes through, as its width depends on the column, which is not known here.
  if (cp == '\t') return cp;
  if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) return kControl;
  return cp;
}

// `off` must be below the line's size. The length returned is at least 1, so the walks always move
// on.
Step NextStep(const Line& l, uint32_t off) {
  const uint8_t* p = l.bytes + off;
  uint32_t left = l.size - off;
  switch (l.encoding) {
    case Encoding::Ansi:
      return {DisplayedAs(l.ansi[p[0]]), 1};
    case Encoding::Utf8: {
      Utf8Sequence s = Utf8Step(p, left);
      return {s.ok ? DisplayedAs(s.cp) : kInvalid, s.len};
    }
    default: {
      if (left < 2) return {kInvalid, 1};
      uint32_t u = Unit16(p, l.encoding);
      if (u >= 0xD800 && u <= 0xDBFF) {
        if (left >= 4) {
          uint32_t v = Unit16(p + 2, l.encoding);
          // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
          if (v >= 0xDC00 && v <= 0xDFFF) return {0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00), 4};
        }
        // Takes the unpaired unit alone, so that the one after it is decoded in its own right.
        return {kInvalid, 2};
      }
      if (u >= 0xDC00 && u <= 0xDFFF) return {kInvalid, 2};
      return {DisplayedAs(u), 2};
    }
  }
}

// Units from `off` on, at most `max`, that each take one column and need no
// decoding to say so: most of a line in most files.
uint32_t PlainRun(const Line& l, uint32_t off, uint32_t max) {
  const uint8_t* p = l.bytes + off;
  uint32_t left = l.size - off;
  if (l.encoding == Encoding::Utf16LE || l.encoding == Encoding::Utf16BE) {
    uint32_t units = left / 2 < max ? left / 2 : max, i = 0;
    for (; i < units; ++i) {
      uint32_t u = Unit16(p + 2 * i, l.encoding);
      // Control characters need no stop: they show as another character but still take one cell.
      if (u == '\t' || (u >= 0xD800 && u <= 0xDFFF)) break;
    }
    return i;
  }
  uint32_t n = left < max ? left : max, i = 0;
  const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  const uint64_t high = l.encoding == Encoding::Utf8 ? highs : 0;  // ANSI: every byte is one cell
  const uint8_t highBit = uint8_t(high);
  for (; n - i >= 8; i += 8) {
    uint64_t x;
    std::memcpy(&x, p + i, 8);
    uint64_t t = x ^ (ones * '\t');
    // The XOR turns tabs into zero bytes, and the subtraction sets the high bit of a zero byte. A
    // borrow can also flag a byte above a real tab, which does no harm: the loop below finds the
    // exact place.
    if ((((t - ones) & ~t) & highs) | (x & high)) break;
  }
  while (i < n && p[i] != '\t' && !(p[i] & highBit)) ++i;
  return i;
}

uint32_t CellWidth(uint32_t cp, uint32_t col) {
  // From column 5 a tab takes 3 cells, from column 8 it takes 8.
  return cp == '\t' ? kTabWidth - col % kTabWidth : 1;
}

}  // namespace

Bom SniffBom(const uint8_t* d, uint32_t n) {
  if (n >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) return {Encoding::Utf8, 3};
  if (n >= 2 && d[0] == 0xFF && d[1] == 0xFE) return {Encoding::Utf16LE, 2};
  if (n >= 2 && d[0] == 0xFE && d[1] == 0xFF) return {Encoding::Utf16BE, 2};
  return {Encoding::Ansi, 0};
}

bool LooksLikeUtf8(const uint8_t* s, uint32_t n) {
  bool multi = false;
  uint32_t i = 0;
  while (i < n) {
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    Utf8Sequence st = Utf8Step(s + i, n - i);
    // One malformed sequence rejects the whole sample, however much valid text came before.
    if (!st.ok) return st.truncated && multi;
    multi = true;
    i += st.len;
  }
  return multi;
}

bool BuildLineIndexScalar(const uint8_t* data, uint32_t size, uint32_t begin, Encoding encoding,
                          LineIndex& out) {
  Builder b{data, size, IsWide(encoding) ? 2u : 1u, encoding};
  b.begin(begin, EstimateLines(size - begin));
  uint32_t firstHigh = kNone;
  if (b.unit == 1)
    ScanBytes(b, begin, firstHigh);
  else
    ScanUnits(b, begin);
  out.firstHigh = firstHigh;
  return b.finish(out);
}

bool BuildLineIndex(const uint8_t* data, uint32_t size, uint32_t begin, Encoding encoding,
                    LineIndex& out) {
#if defined(__SSE2__)
  Builder b{data, size, IsWide(encoding) ? 2u : 1u, encoding};
  b.begin(begin, EstimateLines(size - begin));
  uint32_t firstHigh = kNone;
  uint32_t p = begin;
  if (b.unit == 1) {
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    // Comparing the bytes left, not p + 16, cannot overflow near the top of the 32-bit range.
    for (; size - p >= 16; p += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p));
      if (firstHigh == kNone) {
        unsigned h = unsigned(_mm_movemask_epi8(v));
        if (h) firstHigh = p + uint32_t(__builtin_ctz(h));
      }
      unsigned m = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
      while (m) {
        uint32_t at = p + uint32_t(__builtin_ctz(m));
        // Clears the lowest set bit, so line ends reach `end` in ascending order, as its CR LF
        // check needs.
        m &= m - 1;
        b.end(at, data[at] == '\n');
      }
    }
    // Finishes the tail of under 16 bytes. The builder keeps its state, so a CR LF split between
    // block and tail is still one line end.
    ScanBytes(b, p, firstHigh);
  } else {
    bool be = encoding == Encoding::Utf16BE;
    // SSE lanes load as little-endian, so the big-endian constants have their bytes swapped.
    const __m128i lf = _mm_set1_epi16(short(be ? 0x0A00 : 0x000A));
    const __m128i cr = _mm_set1_epi16(short(be ? 0x0D00 : 0x000D));
    for (; size - p >= 16; p += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p));
      __m128i eqLf = _mm_cmpeq_epi16(v, lf);
      // The byte mask has two bits for each unit; keeping the lower one reports a line end once,
      // and its position is the byte offset in the block.
      unsigned m = unsigned(_mm_movemask_epi8(_mm_or_si128(eqLf, _mm_cmpeq_epi16(v, cr)))) & 0x5555u;
      if (!m) continue;
      unsigned mLf = unsigned(_mm_movemask_epi8(eqLf));
      while (m) {
        uint32_t bit = uint32_t(__builtin_ctz(m));
        m &= m - 1;
        b.end(p + bit, (mLf >> bit) & 1);
      }
    }
    ScanUnits(b, p);
  }
  out.firstHigh = firstHigh;
  return b.finish(out);
#else
  return BuildLineIndexScalar(data, size, begin, encoding, out);
#endif
}

void FreeLineIndex(LineIndex& index) {
  std::free(index.starts);
  // Resetting leaves a null pointer, so freeing the same index again does nothing.
  index = LineIndex{};
}

bool OpenDocument(const uint8_t* data, uint32_t size, Document& out) {
  Document doc;
  doc.data = data;
  doc.size = size;
  Bom bom = SniffBom(data, size);
  doc.bom = bom.size;
  doc.encoding = bom.encoding;
  if (!BuildLineIndex(data, size, bom.size, bom.encoding, doc.lines)) return false;
  if (bom.size == 0 && doc.lines.firstHigh != kNone) {
    // The bytes before the first high one are plain ASCII and say nothing about the encoding, so a
    // long ASCII start does not use up the sample.
    uint32_t from = doc.lines.firstHigh;
    uint32_t n = size - from < kUtf8Sample ? size - from : kUtf8Sample;
    if (LooksLikeUtf8(data + from, n)) doc.encoding = Encoding::Utf8;
  }
  out = doc;
  return true;
}

void CloseDocument(Document& doc) {
  FreeLineIndex(doc.lines);
  doc = Document{};
}

Line LineAt(const Document& doc, uint32_t i, const char16_t* ansiTable) {
  // `i` must be below the line count; the sentinel makes entry i + 1 valid for the last line too.
  uint32_t start = doc.lines.starts[i];
  uint32_t end = doc.lines.starts[i + 1];
  if (IsWide(doc.encoding)) {
    // Only a last line with a stray byte has an odd length. It has no line end, and reading back
    // from its end would pair bytes of different units.
    if (((end - start) & 1) == 0) {
      if (end > start && Unit16(doc.data + end - 2, doc.encoding) == '\n') end -= 2;
      if (end > start && Unit16(doc.data + end - 2, doc.encoding) == '\r') end -= 2;
    }
  } else {
    // LF goes before CR, so that CR LF loses both and a lone CR or LF just itself.
    if (end > start && doc.data[end - 1] == '\n') --end;
    if (end > start && doc.data[end - 1] == '\r') --end;
  }
  return {doc.data + start, end - start, doc.encoding, ansiTable};
}

Cursor SeekColumn(const Line& line, uint32_t col, Cursor from) {
  // The walk only goes forward, so a start beyond the column is replaced by the line's start.
  Cursor c = from.column <= col ? from : Cursor{};
  uint32_t unitBytes = IsWide(line.encoding) ? 2 : 1;
  while (c.offset < line.size && c.column < col) {
    uint32_t run = PlainRun(line, c.offset, col - c.column);
    c.offset += run * unitBytes;
    c.column += run;
    if (c.offset >= line.size || c.column >= col) break;
    Step s = NextStep(line, c.offset);
    uint32_t w = CellWidth(s.cp, c.column);
    // A tab that spans the column is itself the cell sought: in "a\tb" column 5 gives offset 1,
    // column 1.
    if (c.column + w > col) break;
    c.column += w;
    c.offset += s.len;
  }
  return c;
}

uint32_t RenderCells(const Line& line, Cursor at, uint32_t firstCol, uint32_t maxCells,
                     char16_t* out) {
  Cursor c = at;
  uint32_t units = 0, cells = 0;
  while (c.offset < line.size && cells < maxCells) {
    Step s = NextStep(line, c.offset);
    uint32_t w = CellWidth(s.cp, c.column);
    if (s.cp == '\t') {
      for (uint32_t k = 0; k < w && cells < maxCells; ++k) {
        // Only the visible part of a tab is written: one at column 0 with firstCol 3 gives 5
        // spaces.
        if (c.column + k >= firstCol) {
          out[units++] = u' ';
          ++cells;
        }
      }
    } else if (c.column >= firstCol) {
      // A surrogate pair is two units but one cell, so the units returned can exceed maxCells.
      if (s.cp >= 0x10000) {
        out[units++] = char16_t(0xD800 + ((s.cp - 0x10000) >> 10));
        out[units++] = char16_t(0xDC00 + ((s.cp - 0x10000) & 0x3FF));
      } else {
        out[units++] = char16_t(s.cp);
      }
      ++cells;
    }
    c.column += w;
    c.offset += s.len;
  }
  return units;
}

uint32_t LineColumns(const Line& line) {
  // No line reaches this column, so the walk ends at the line's end.
  return SeekColumn(line, kNone, Cursor{}).column;
}

}  // namespace pell::viewer
