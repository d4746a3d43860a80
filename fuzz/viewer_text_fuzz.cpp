// The viewer's text model on any bytes: detection always settles on an
// encoding, the line index matches a plain reference split, its vectorised
// scan agrees with the scalar one and an index built in pieces cut anywhere
// with the one built at once, and every line renders into
// cells that hold no NUL, control or broken surrogate, with a render from
// any column equal to the same slice of the whole line's render.
//
// Input: one byte of options (which index to check, a column and a width),
// then the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Text.h"

using namespace pell::viewer;

namespace {

[[noreturn]] void fail() { abort(); }
#define CHECK(x) \
  do {           \
    if (!(x)) fail(); \
  } while (0)

bool wide(Encoding e) { return e == Encoding::Utf16LE || e == Encoding::Utf16BE; }

uint32_t unitAt(const uint8_t* p, Encoding e) {
  return e == Encoding::Utf16BE ? (uint32_t(p[0]) << 8 | p[1]) : (uint32_t(p[1]) << 8 | p[0]);
}

// A single-byte code page as the system gives it: Latin-1 with holes that
// map to the replacement, and C1 bytes that stay control characters.
struct AnsiTable {
  char16_t t[256];
  AnsiTable() {
    for (int b = 0; b < 256; ++b) t[b] = char16_t(b);
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) t[b] = kInvalid;
    t[0x80] = 0x20AC;
  }
} gAnsi;

struct RefLine {
  uint32_t start, end;  // end includes the line end
  uint32_t content;     // bytes before the line end
};

// The plain definition: LF, CR or CR LF end a line; a line end at the very
// end starts no further line; UTF-16 looks at whole units from `begin`.
std::vector<RefLine> referenceSplit(const uint8_t* d, uint32_t size, uint32_t begin, Encoding e) {
  std::vector<RefLine> lines;
  uint32_t unit = wide(e) ? 2 : 1;
  uint32_t p = begin, start = begin;
  auto at = [&](uint32_t q) { return unit == 1 ? uint32_t(d[q]) : unitAt(d + q, e); };
  while (p + unit <= size) {
    uint32_t u = at(p);
    if (u == '\n' || u == '\r') {
      uint32_t content = p - start, end = p + unit;
      if (u == '\r' && end + unit <= size && at(end) == '\n') end += unit;
      lines.push_back({start, end, content});
      start = p = end;
    } else {
      p += unit;
    }
  }
  if (start < size) lines.push_back({start, size, size - start});
  return lines;
}

void checkIndex(const uint8_t* d, uint32_t size, uint32_t begin, Encoding e) {
  LineIndex fast, plain;
  CHECK(BuildLineIndex(d, size, begin, e, fast));
  CHECK(BuildLineIndexScalar(d, size, begin, e, plain));
  CHECK(fast.count == plain.count && fast.longest == plain.longest &&
        fast.firstHigh == plain.firstHigh);
  CHECK(memcmp(fast.starts, plain.starts, (plain.count + 1) * sizeof(uint32_t)) == 0);

  std::vector<RefLine> ref = referenceSplit(d, size, begin, e);
  CHECK(fast.count == ref.size());
  CHECK(fast.starts[fast.count] == size);
  uint32_t unit = wide(e) ? 2 : 1, longest = 0;
  for (uint32_t i = 0; i < fast.count; ++i) {
    CHECK(fast.starts[i] == ref[i].start);
    CHECK(fast.starts[i + 1] == ref[i].end);
    uint32_t units = (ref[i].content + unit - 1) / unit;
    if (units > longest) longest = units;
  }
  if (fast.count) CHECK(fast.starts[0] == begin);
  CHECK(fast.longest == longest);
  uint32_t high = kNone;
  if (!wide(e))
    for (uint32_t q = begin; q < size; ++q)
      if (d[q] >= 0x80) {
        high = q;
        break;
      }
  CHECK(fast.firstHigh == high);
  FreeLineIndex(fast);
  FreeLineIndex(plain);
}

// Pieces cut where the text's own bytes say (1 to 64 bytes each); between
// pieces the index holds a prefix of the whole one.
void checkPieces(const uint8_t* d, uint32_t size, uint32_t begin, Encoding e, uint8_t opt) {
  LineIndex whole;
  CHECK(BuildLineIndex(d, size, begin, e, whole));
  LineIndex lines;
  IndexScan scan;
  CHECK(BeginLineIndex(size, begin, opt % 4, lines, scan));
  uint32_t until = begin, checked = 0;
  for (uint32_t k = opt; !scan.done; ++k) {
    CHECK(until <= size);
    until += 1 + (size ? d[k % size] % 64 : 0);
    CHECK(ContinueLineIndex(d, size, e, until, lines, scan));
    CHECK(lines.count >= checked && lines.count <= whole.count && lines.longest <= whole.longest);
    for (uint32_t i = checked; i <= lines.count; ++i) CHECK(lines.starts[i] == whole.starts[i]);
    checked = lines.count;
  }
  CHECK(lines.count == whole.count && lines.longest == whole.longest && lines.firstHigh == whole.firstHigh);
  CHECK(memcmp(lines.starts, whole.starts, (whole.count + 1) * sizeof(uint32_t)) == 0);
  CHECK(scan.cap == whole.count + 1);
  FreeLineIndex(lines);
  FreeLineIndex(whole);
}

bool badUnit(char16_t u) {
  return u == 0 || u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0);
}

// The render split into cells: one unit, or a surrogate pair.
std::vector<uint32_t> cellsOf(const char16_t* t, uint32_t n) {
  std::vector<uint32_t> cells;
  for (uint32_t i = 0; i < n; ++i) {
    char16_t u = t[i];
    CHECK(!badUnit(u));
    CHECK(!(u >= 0xDC00 && u <= 0xDFFF));
    if (u >= 0xD800 && u <= 0xDBFF) {
      CHECK(i + 1 < n && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF);
      cells.push_back(uint32_t(u) << 16 | t[++i]);
    } else {
      cells.push_back(u);
    }
  }
  return cells;
}

// Renders into a buffer of exactly the documented size, so that the
// sanitizer sees any unit written past it.
std::vector<uint32_t> render(const Line& line, Cursor at, uint32_t firstCol, uint32_t maxCells) {
  char16_t* out = static_cast<char16_t*>(malloc((2 * size_t(maxCells) + 1) * sizeof(char16_t)));
  uint32_t n = RenderCells(line, at, firstCol, maxCells, out);
  CHECK(n <= 2 * maxCells);
  std::vector<uint32_t> cells = cellsOf(out, n);
  free(out);
  CHECK(cells.size() <= maxCells);
  return cells;
}

void checkLine(const Document& doc, uint32_t i, const RefLine& ref, uint8_t opt) {
  Line line = LineAt(doc, i, gAnsi.t);
  // What LineAt drops is exactly the line end.
  CHECK(line.bytes == doc.data + ref.start && line.size == ref.content);
  CHECK(line.encoding == doc.encoding);

  uint32_t cols = LineColumns(line);
  CHECK(cols >= (line.size ? 1u : 0u));
  std::vector<uint32_t> all = render(line, Cursor{}, 0, cols);
  CHECK(all.size() == cols);
  for (uint32_t c : all) CHECK(c != '\t');

  // From any column, alone or after an earlier seek, the same slice.
  uint32_t first = cols ? (uint32_t(opt) * 7919u) % (cols + 2) : opt % 3;
  uint32_t width = 1 + (opt >> 4) * 5;
  Cursor direct = SeekColumn(line, first, Cursor{});
  CHECK(direct.offset <= line.size && direct.column <= first);
  if (first >= cols) CHECK(direct.offset == line.size && direct.column == cols);
  Cursor half = SeekColumn(line, first / 2, Cursor{});
  Cursor stepped = SeekColumn(line, first, half);
  CHECK(stepped.offset == direct.offset && stepped.column == direct.column);
  std::vector<uint32_t> slice = render(line, direct, first, width);
  uint32_t expect = first < cols ? (cols - first < width ? cols - first : width) : 0;
  CHECK(slice.size() == expect);
  for (uint32_t k = 0; k < expect; ++k) CHECK(slice[k] == all[first + k]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t insize) {
  if (insize < 1 || insize > (1u << 20)) return 0;
  uint8_t opt = in[0];
  // The text in a block of its own, so that any read past it is seen.
  uint32_t size = uint32_t(insize - 1);
  uint8_t* d = static_cast<uint8_t*>(malloc(size ? size : 1));
  memcpy(d, in + 1, size);

  Bom bom = SniffBom(d, size);
  CHECK(bom.size <= size && (bom.size == 0) == (bom.encoding == Encoding::Ansi));
  (void)LooksLikeUtf8(d, size);

  // Each index flavour from the BOM's end and from an arbitrary start.
  static const Encoding kAll[] = {Encoding::Ansi, Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE};
  for (Encoding e : kAll) checkIndex(d, size, bom.size, e);
  uint32_t begin = size ? opt % (size + 1) : 0;
  checkIndex(d, size, begin, kAll[opt & 3]);
  checkPieces(d, size, bom.size, kAll[(opt >> 2) & 3], opt);
  checkPieces(d, size, begin, kAll[opt & 3], uint8_t(opt >> 3));

  Document doc;
  CHECK(OpenDocument(d, size, doc));
  CHECK(doc.encoding <= Encoding::Utf16BE && doc.bom == bom.size);
  if (bom.size) CHECK(doc.encoding == bom.encoding);
  CHECK(doc.data == d && doc.size == size);
  LineCount(doc);
  CHECK(IndexComplete(doc) && doc.settled);
  std::vector<RefLine> ref = referenceSplit(d, size, doc.bom, doc.encoding);
  CHECK(ref.size() == doc.lines.count);
  for (uint32_t i = 0; i < doc.lines.count && i < 64; ++i) checkLine(doc, i, ref[i], uint8_t(opt + i));
  if (doc.lines.count > 64) checkLine(doc, doc.lines.count - 1, ref.back(), opt);
  CloseDocument(doc);
  free(d);
  return 0;
}
