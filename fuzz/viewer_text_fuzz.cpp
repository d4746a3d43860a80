// The viewer's text model on any bytes: detection always settles on an
// encoding, the line index matches a plain reference split, its vectorised
// scan agrees with the scalar one and an index built in pieces cut anywhere
// with the one built at once, and every line renders into
// cells that hold no NUL, control or broken surrogate, with a render from
// any column equal to the same slice of the whole line's render. Search
// agrees with a plain reference in every encoding and mode, also for long
// patterns that almost match at every period of a repeated text (which
// take it to its linear scan), wrapped rows
// cover every cell exactly once, broken at words as a plain reference breaks
// them, and the text of
// a selection splits at any line start.
//
// Hex rows keep their width and offsets, and the copy of a byte range is
// exactly those rows joined; a forced encoding opens any bytes too. An
// index given too little room thins itself and answers as the whole one.
//
// Input: one byte of options (which index to check, a column and a width),
// then the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Matcher.h"
#include "SelectionText.h"
#include "Cells.h"
#include "Hex.h"
#include "LineParts.h"
#include "Wrap.h"

using namespace pell::viewer;

namespace {

[[noreturn]] void fail(int line) {
  fprintf(stderr, "check failed at line %d\n", line);
  abort();
}
#define CHECK(x)              \
  do {                        \
    if (!(x)) fail(__LINE__); \
  } while (0)

bool wide(Encoding e) { return e == Encoding::Utf16LE || e == Encoding::Utf16BE; }

uint32_t unitAt(const uint8_t* p, Encoding e) {
  return e == Encoding::Utf16BE ? (uint32_t(p[0]) << 8 | p[1]) : (uint32_t(p[1]) << 8 | p[0]);
}

// A single-byte code page as the system gives it: Latin-1 with holes that
// map to the replacement, C1 bytes that stay control characters, and two
// bytes that are combining marks, as some code pages have.
struct AnsiTable {
  CodePage page;
  AnsiTable() {
    page.id = 1;
    for (int b = 0; b < 256; ++b) page.single[b] = char16_t(b);
    for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) page.single[b] = kInvalid;
    page.single[0x80] = 0x20AC;
    page.single[0xCC] = 0x0300;
    page.single[0xDE] = 0x0303;
  }
} gAnsi;

// A double-byte code page shaped like the Japanese one: lead bytes in two
// ranges, trails from 0x40 on, some pairs that form nothing, and single
// bytes that are half-width. As in every such page of the system, no pair
// stands for an ASCII character (the viewer finds spaces and tabs by their
// bytes): the values past 0xFFFF go round to just above ASCII.
char16_t FakePair(uint32_t, uint8_t lead, uint8_t trail) {
  if (trail < 0x40 || trail == 0x7F || trail == 0xFF || (lead + trail) % 17 == 0) return kInvalid;
  uint32_t c = 0x4E00 + lead * 191 + trail;
  return char16_t(c > 0xFFFF ? c - 0x10000 + 0x80 : c);
}

struct DoubleByteTable {
  CodePage page;
  DoubleByteTable() {
    page.id = 2;
    page.pair = FakePair;
    for (int b = 0; b < 256; ++b) {
      page.lead[b] = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
      page.single[b] = page.lead[b] ? kInvalid : b >= 0xA1 && b <= 0xDF ? char16_t(0xFF61 + b - 0xA1) : char16_t(b);
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead)
      for (int trail = 0; trail < 256; ++trail) CHECK(FakePair(page.id, uint8_t(lead), uint8_t(trail)) >= 0x80);
  }
} gDoubleByte;

// Views of a few bytes over a buffer, each a block of its own so that a read
// past a view is seen: the smallest views the model allows (12 to 24
// bytes, starting at multiples of 1 to 4), so that every edge is crossed.
// With `at` the buffer lies from that offset on, what comes before it read
// as spaces: the far part of a large whole.
struct Views {
  ViewCache cache;
  const uint8_t* whole;
  FileOffset at;
  Views(const uint8_t* d, uint32_t size, uint8_t opt, FileOffset from = 0) : whole(d), at(from) {
    cache.size = from + size;
    cache.viewSize = 12 + opt % 13;
    cache.grain = 1 + (opt >> 4) % 4;
    cache.context = this;
    cache.make = [](void* c, FileOffset base, uint32_t n) -> const uint8_t* {
      const Views& self = *static_cast<Views*>(c);
      uint8_t* v = static_cast<uint8_t*>(malloc(n));
      for (uint32_t i = 0; i < n; ++i) v[i] = base + i < self.at ? ' ' : self.whole[base + i - self.at];
      return v;
    };
    cache.drop = [](void*, const uint8_t* v, uint32_t) { free(const_cast<uint8_t*>(v)); };
  }
  ~Views() { DropViews(cache); }
  Views(const Views&) = delete;
  Views& operator=(const Views&) = delete;
};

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
  CHECK(fast.count == plain.count && fast.longest == plain.longest && fast.widest == plain.widest &&
        fast.firstHigh == plain.firstHigh);
  CHECK(memcmp(fast.starts, plain.starts, (plain.count + 1) * sizeof(uint32_t)) == 0);

  std::vector<RefLine> ref = referenceSplit(d, size, begin, e);
  CHECK(fast.count == ref.size());
  CHECK(fast.starts[fast.count] == size);
  uint32_t unit = wide(e) ? 2 : 1, longest = 0, widest = 0;
  for (uint32_t i = 0; i < fast.count; ++i) {
    CHECK(fast.starts[i] == ref[i].start);
    CHECK(fast.starts[i + 1] == ref[i].end);
    uint32_t units = (ref[i].content + unit - 1) / unit;
    if (units > longest) longest = units;
    // Cells as the line's own walk counts them, one a byte for 8-bit text.
    uint32_t cells = LineColumns(Line{d + ref[i].start, ref[i].content, e, BytePage()});
    if (cells > widest) widest = cells;
  }
  if (fast.count) CHECK(fast.starts[0] == begin);
  CHECK(fast.longest == longest);
  CHECK(fast.widest == widest);
  FileOffset high = kNoOffset;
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
    CHECK(lines.count >= checked && lines.count <= whole.count && lines.longest <= whole.longest &&
          lines.widest <= whole.widest);
    for (uint32_t i = checked; i <= lines.count; ++i) CHECK(lines.starts[i] == whole.starts[i]);
    checked = lines.count;
  }
  CHECK(lines.count == whole.count && lines.longest == whole.longest && lines.widest == whole.widest &&
        lines.firstHigh == whole.firstHigh);
  CHECK(memcmp(lines.starts, whole.starts, (whole.count + 1) * sizeof(uint32_t)) == 0);
  CHECK(scan.cap == whole.count + 1);
  FreeLineIndex(lines);
  FreeLineIndex(whole);
}

bool badUnit(char16_t u) { return u == 0 || u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0); }

// A render split into columns: what starts in each column (a unit or a
// surrogate pair, with the marks that follow it), kSecondHalf for the second
// column of a wide character; marks before any column in `lead`.
const std::u16string kSecondHalf(1, char16_t(0xDC00));  // no unit a render writes alone

struct Rendered {
  std::u16string lead;
  std::vector<std::u16string> columns;
  bool bufferFull = false;
  Cursor end;
};

// Renders into buffers of exactly the documented size, so that the
// sanitizer sees any unit written past them.
Rendered render(const Line& line, Cursor at, uint32_t firstCol, uint32_t maxCells) {
  size_t room = 2 * size_t(maxCells) + 2;
  char16_t* out = static_cast<char16_t*>(malloc(room * sizeof(char16_t)));
  uint8_t* cells = static_cast<uint8_t*>(malloc(room));
  Rendered r;
  uint32_t n = RenderCells(line, at, firstCol, maxCells, out, cells, &r.end);
  CHECK(n <= room);
  r.bufferFull = n + 2 > 2 * size_t(maxCells);
  size_t last = 0;  // the column of the latest character
  for (uint32_t i = 0; i < n; ++i) {
    char16_t u = out[i];
    CHECK(!badUnit(u) && u != '\t');
    CHECK(!(u >= 0xDC00 && u <= 0xDFFF));
    CHECK(cells[i] <= 2);
    std::u16string unit(1, u);
    if (u >= 0xD800 && u <= 0xDBFF) {
      CHECK(i + 1 < n && out[i + 1] >= 0xDC00 && out[i + 1] <= 0xDFFF && cells[i + 1] == 0);
      unit += out[++i];
    }
    uint8_t w = cells[i - (unit.size() - 1)];
    if (w == 0) {
      (r.columns.empty() ? r.lead : r.columns[last]) += unit;
    } else {
      last = r.columns.size();
      r.columns.push_back(unit);
      if (w == 2) r.columns.push_back(kSecondHalf);
    }
  }
  free(out);
  free(cells);
  return r;
}

void checkLine(const Document& doc, uint32_t i, const RefLine& ref, uint8_t opt, const CodePage* page) {
  Line line = LineAt(doc, i, page);
  // What LineAt drops is exactly the line end.
  CHECK(line.bytes == doc.bytes.whole + ref.start && line.size == ref.content);
  CHECK(line.encoding == doc.encoding);

  uint32_t cols = LineColumns(line);
  // Room for every unit, tabs expanded: the whole line in one go.
  Rendered all = render(line, Cursor{}, 0, cols + 8 * line.size + 1);
  CHECK(all.columns.size() == cols && all.end.offset == line.size && all.end.column == cols);
  CHECK(all.columns.empty() || all.columns[0] != kSecondHalf);

  // From any column, alone or after an earlier seek, the same columns; a
  // wide character cut by the left edge shows as a space.
  uint32_t first = cols ? (uint32_t(opt) * 7919u) % (cols + 2) : opt % 3;
  uint32_t width = 1 + (opt >> 4) * 5;
  Cursor direct = SeekColumn(line, first, Cursor{});
  CHECK(direct.offset <= line.size && direct.column <= first);
  if (first >= cols && first > 0) CHECK(direct.offset == line.size && direct.column == cols);
  Cursor half = SeekColumn(line, first / 2, Cursor{});
  Cursor stepped = SeekColumn(line, first, half);
  CHECK(stepped.offset == direct.offset && stepped.column == direct.column);
  Rendered slice = render(line, direct, first, width);
  if (first == 0)
    CHECK(slice.bufferFull ? all.lead.compare(0, slice.lead.size(), slice.lead) == 0 : slice.lead == all.lead);
  else
    CHECK(slice.lead.empty());
  size_t expect = first < cols ? (cols - first < width ? cols - first : width) : 0;
  size_t got = slice.columns.size();
  CHECK(got <= expect + 1 && (got >= expect || slice.bufferFull));
  // The last character may stop before the marks that follow it.
  size_t lastChar = got && slice.columns[got - 1] == kSecondHalf ? got - 2 : got - 1;
  for (size_t k = 0; k < got; ++k) {
    const std::u16string& whole = all.columns[first + k];
    const std::u16string& shown = slice.columns[k];
    if (k == 0 && whole == kSecondHalf)
      CHECK(shown == u" ");
    else if (k != lastChar)
      CHECK(shown == whole);
    else
      CHECK(whole.compare(0, shown.size(), shown) == 0);
  }
}

void checkHex(const uint8_t* d, uint32_t size, uint8_t opt) {
  (void)LooksBinary(d, size);
  // Rows of 16, 8 or 4 bytes, as the window's width has them.
  const uint32_t per = HexBytesPerRow(HexRowWidth(kHexRowBytes) - (opt % 3) * 20);
  uint32_t rows = HexRowCount(size, per);
  CHECK(uint64_t(rows) * per >= size && uint64_t(rows) * per < uint64_t(size) + per);
  uint32_t from = size ? (uint32_t(opt) * 131u) % (size + 1) : 0;
  uint32_t to = from + (opt >> 2) * 9u;
  uint32_t length = uint32_t(HexTextLength(size, from, to, per));
  char16_t* text = static_cast<char16_t*>(malloc((length ? length : 1) * sizeof(char16_t)));
  CHECK(HexText(d, size, from, to, text, per) == length);
  // Walk the copy: each row as HexRow gives it, CR LF between them.
  uint32_t at = 0;
  char16_t row[kHexRowWidth];
  for (uint32_t r = from / per; at < length; ++r) {
    CHECK(r < rows);
    if (at) {
      CHECK(length - at >= 2 && text[at] == u'\r' && text[at + 1] == u'\n');
      at += 2;
    }
    uint32_t n = HexRow(d, size, r, row, per);
    CHECK(n <= HexRowWidth(per) && length - at >= n);
    CHECK(memcmp(text + at, row, n * sizeof(char16_t)) == 0);
    for (uint32_t k = 0; k < n; ++k) CHECK(row[k] >= 0x20 && row[k] < 0x7F);
    // Each byte is found again where it shows, by the digits and by the character.
    for (uint32_t i = 0; i < per && uint64_t(r) * per + i < size; ++i)
      CHECK(HexByteAt(HexDigitsColumn(i) + (opt & 1), per) == i && HexByteAt(HexCharColumn(i, per), per) == i &&
            HexBoundaryAt(HexCharColumn(i, per), false, per) == i);
    at += n;
  }
  free(text);
}

// Upper cases with the shapes the system's have: pairs, several characters
// to one (more than the vector filter lists), and ones whose UTF-8 forms
// differ in length.
struct Folding {
  char16_t fold16[65536];
  uint8_t word16[65536 / 8] = {};
  uint8_t fold8[256], word8[256];
  SearchTables t{fold8, word8, fold16, word16};
  void word(uint32_t a, uint32_t b) {
    for (uint32_t c = a; c <= b; ++c) word16[c >> 3] |= uint8_t(1 << (c & 7));
  }
  Folding() {
    for (uint32_t c = 0; c < 65536; ++c) fold16[c] = char16_t(c);
    for (uint32_t c = 'a'; c <= 'z'; ++c) fold16[c] = char16_t(c - 32);
    for (uint32_t c = 0xE0; c <= 0xFE; ++c) fold16[c] = char16_t(c - 32);
    for (uint32_t c = 0x430; c <= 0x44F; ++c) fold16[c] = char16_t(c - 32);
    for (uint32_t c = 0x3B1; c <= 0x3C9; ++c) fold16[c] = char16_t(c - 32);
    fold16[0x3C2] = 0x3A3;
    fold16[0x17F] = 'S';
    fold16[0x212A] = 'K';
    for (uint32_t c = 0x100; c <= 0x105; ++c) fold16[c] = 'A';
    word('0', '9'), word('A', 'Z'), word('a', 'z'), word(0xC0, 0xFF), word(0x100, 0x17F);
    word(0x391, 0x3C9), word(0x400, 0x44F), word(0x212A, 0x212A);
    for (int b = 0; b < 256; ++b) {
      fold8[b] = uint8_t(b >= 0x60 && b < 0x80 ? fold16[b] : b >= 0xE0 ? b - 32 : b);
      word8[b] = uint8_t(b >= 'a' && b <= 'z') | uint8_t(b >= 0xC0);
    }
  }
};

Folding* gFold;

struct PlainChar {
  uint32_t cp, len;
  bool ok;
};

// The plain UTF-8 decoder: a lead, its continuation bytes, then the range
// checks; anything else is one byte of no character.
PlainChar plainUtf8(const uint8_t* p, uint32_t n) {
  uint8_t b = p[0];
  uint32_t need = b < 0x80                 ? 0
                  : b >= 0xC2 && b <= 0xDF ? 1
                  : b >= 0xE0 && b <= 0xEF ? 2
                  : b >= 0xF0 && b <= 0xF4 ? 3
                                           : 9;
  if (need == 9 || need >= n) return {0, 1, false};
  uint32_t cp = need == 0 ? b : need == 1 ? b & 0x1F : need == 2 ? b & 0x0F : b & 0x07;
  for (uint32_t k = 1; k <= need; ++k) {
    if ((p[k] & 0xC0) != 0x80) return {0, 1, false};
    cp = cp << 6 | (p[k] & 0x3F);
  }
  static const uint32_t minOf[] = {0, 0x80, 0x800, 0x10000};
  if (cp < minOf[need] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 1, false};
  return {cp, need + 1, true};
}

struct RefChar {
  uint32_t start, end;
  bool word;
};

// The document cut into characters by decoding it from the front.
std::vector<RefChar> refChars(const Document& doc) {
  std::vector<RefChar> out;
  const SearchTables& t = gFold->t;
  auto isWord = [&](uint32_t cp) { return cp < 0x10000 && ((t.word16[cp >> 3] >> (cp & 7)) & 1); };
  for (uint32_t p = doc.bom; p < doc.size;) {
    uint32_t len = 1;
    bool w = false;
    if (doc.encoding == Encoding::Ansi) {
      w = t.word8[doc.bytes.whole[p]];
    } else if (doc.encoding == Encoding::Utf8) {
      PlainChar c = plainUtf8(doc.bytes.whole + p, doc.size - p);
      len = c.len;
      w = c.ok && isWord(c.cp);
    } else {
      len = doc.size - p >= 2 ? 2 : 1;
      if (len == 2) {
        uint32_t u = unitAt(doc.bytes.whole + p, doc.encoding);
        w = !(u >= 0xD800 && u <= 0xDFFF) && isWord(u);
      }
    }
    out.push_back({p, p + len, w});
    p += len;
  }
  return out;
}

uint32_t foldCp(uint32_t cp) { return cp < 0x10000 ? gFold->fold16[cp] : cp; }

// Where the pattern matches at q, by the plain definition; kNone if not.
// Bytes of the double-byte character at p: a lead byte with a trail that
// pairs with it, else one.
uint32_t pairBytes(const CodePage& page, const uint8_t* p, uint32_t left) {
  return left >= 2 && page.lead[p[0]] && page.pair(page.id, p[0], p[1]) != kInvalid ? 2 : 1;
}

uint32_t refMatchAt(const Document& doc, const std::vector<uint8_t>& pat, bool matchCase, bool utf8Text, uint32_t q,
                    const CodePage* pairs) {
  const uint8_t* d = doc.bytes.whole;
  uint32_t n = uint32_t(pat.size());
  if (pairs && !matchCase) {
    // Characters of two bytes are compared as they are, single ones folded.
    if (q + n > doc.size) return kNone;
    for (uint32_t k = 0; k < n;) {
      uint32_t len = pairBytes(*pairs, pat.data() + k, n - k);
      bool same = len == 2 ? memcmp(d + q + k, pat.data() + k, 2) == 0 : gFold->fold8[d[q + k]] == gFold->fold8[pat[k]];
      if (!same) return kNone;
      k += len;
    }
    return q + n;
  }
  if (matchCase || (doc.encoding == Encoding::Utf8 && !utf8Text)) {
    if (q + n > doc.size) return kNone;
    return memcmp(d + q, pat.data(), n) == 0 ? q + n : kNone;
  }
  if (doc.encoding == Encoding::Ansi) {
    if (q + n > doc.size) return kNone;
    for (uint32_t k = 0; k < n; ++k)
      if (gFold->fold8[d[q + k]] != gFold->fold8[pat[k]]) return kNone;
    return q + n;
  }
  if (wide(doc.encoding)) {
    if (q + n > doc.size) return kNone;
    for (uint32_t k = 0; k < n; k += 2)
      if (gFold->fold16[unitAt(d + q + k, doc.encoding)] != gFold->fold16[unitAt(pat.data() + k, doc.encoding)])
        return kNone;
    return q + n;
  }
  uint32_t j = q;
  for (uint32_t k = 0; k < n;) {
    PlainChar a = plainUtf8(pat.data() + k, n - k);
    if (j >= doc.size) return kNone;
    PlainChar b = plainUtf8(d + j, doc.size - j);
    if (!b.ok || foldCp(a.cp) != foldCp(b.cp)) return kNone;
    k += a.len;
    j += b.len;
  }
  return j;
}

void checkSearchFor(const Document& doc, std::vector<uint8_t> pat, uint8_t opt);

void checkSearch(const Document& doc, const uint8_t* in, size_t insize, uint8_t opt) {
  if (doc.size <= doc.bom || insize < 3) return;
  // The pattern: a piece of the text itself (so that it is found), or the
  // input's last bytes.
  uint32_t body = doc.size - doc.bom;
  uint32_t len = 1 + in[insize - 1] % 8;
  bool wideDoc = wide(doc.encoding);
  if (wideDoc) len *= 2;
  std::vector<uint8_t> pat;
  if (in[insize - 2] & 1) {
    uint32_t at = doc.bom + (uint32_t(in[insize - 2]) * 131u) % body;
    if (wideDoc) at -= (at - doc.bom) & 1;
    for (uint32_t k = 0; k < len && at + k < doc.size; ++k) pat.push_back(doc.bytes.whole[at + k]);
  } else {
    for (uint32_t k = 0; k < len && k + 3 <= insize; ++k) pat.push_back(in[insize - 3 - k]);
  }
  checkSearchFor(doc, pat, opt);
}

// The input repeated into a few KiB, and a longer piece of it as the
// pattern, often with its last byte changed: a text where the pattern
// almost matches at every period, which drives the search from its filter
// to its linear scan.
void checkNearMisses(const uint8_t* in, size_t insize, uint8_t opt) {
  if (insize < 4) return;
  std::vector<uint8_t> text;
  while (text.size() < 2048) text.insert(text.end(), in + 1, in + insize);
  static const Encoding kAll[] = {Encoding::Ansi, Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE};
  Document doc;
  CHECK(OpenDocument(text.data(), uint32_t(text.size()), doc, kAll[(opt >> 5) & 3]));
  uint32_t body = doc.size - doc.bom;
  uint32_t len = 8 + in[insize - 1] % 56, at = doc.bom + (uint32_t(in[insize - 2]) * 257u) % body;
  if (wide(doc.encoding)) at -= (at - doc.bom) & 1;
  std::vector<uint8_t> pat(doc.bytes.whole + at, doc.bytes.whole + (doc.size - at < len ? doc.size : at + len));
  if ((in[insize - 3] & 1) && !pat.empty()) pat.back() = uint8_t(pat.back() + 1 + (in[insize - 3] >> 1) % 3);
  checkSearchFor(doc, pat, opt);
  CloseDocument(doc);
}

void checkSearchFor(const Document& doc, std::vector<uint8_t> pat, uint8_t opt) {
  if (doc.size <= doc.bom) return;
  // The same bytes in views of a few bytes each, searched a chunk at a time.
  Views views(doc.bytes.whole, doc.size, opt);
  Document viewed = doc;
  viewed.bytes = ViewedBytes(views.cache);
  uint32_t body = doc.size - doc.bom;
  bool wideDoc = wide(doc.encoding);
  const CodePage* pairs = doc.encoding == Encoding::Ansi && (opt & 0x10) ? &gDoubleByte.page : nullptr;
  // Double-byte text: matches start and end where its characters do.
  std::vector<uint8_t> charStart(doc.size + 1, 1);
  if (pairs)
    for (uint32_t p = doc.bom; p < doc.size;) {
      uint32_t len = pairBytes(*pairs, doc.bytes.whole + p, doc.size - p);
      if (len == 2) charStart[p + 1] = 0;
      p += len;
    }
  if (wideDoc && (pat.size() & 1)) pat.pop_back();
  if (pat.empty()) return;
  bool utf8Text = true;
  for (uint32_t k = 0; k < pat.size();) {
    PlainChar s = plainUtf8(pat.data() + k, uint32_t(pat.size() - k));
    if (!s.ok) utf8Text = false;
    k += s.len;
  }
  std::vector<RefChar> chars = refChars(doc);
  // At each character boundary: whether the character after it, and the one
  // before it, is a word character.
  std::vector<uint8_t> wordAfter(doc.size + 1, 0), wordBefore(doc.size + 1, 0);
  for (const RefChar& c : chars) {
    wordAfter[c.start] = c.word;
    if (c.end <= doc.size) wordBefore[c.end] = c.word;
  }
  for (int mode = 0; mode < 4; ++mode) {
    bool matchCase = mode & 1;
    // Whole words are defined at character boundaries, which a valid pattern's
    // matches keep to.
    bool wholeWords = (mode & 2) && (doc.encoding != Encoding::Utf8 || utf8Text) && !pairs;
    std::vector<uint32_t> starts, ends;
    for (uint32_t q = doc.bom; q < doc.size; q += wideDoc ? 2 : 1) {
      uint32_t e = refMatchAt(doc, pat, matchCase, utf8Text, q, pairs);
      if (e == kNone || !charStart[q] || !charStart[e]) continue;
      if (wholeWords) {
        if (q > doc.bom && wordAfter[q] && wordBefore[q]) continue;
        if (e < doc.size && wordBefore[e] && wordAfter[e]) continue;
      }
      starts.push_back(q);
      ends.push_back(e);
    }
    SearchPattern p{pat.data(), uint32_t(pat.size()), matchCase, wholeWords, &gFold->t, pairs};
    uint32_t bom = uint32_t(doc.bom), end = uint32_t(doc.size);  // one buffer: 32 bits
    uint32_t froms[] = {bom, end, bom + (uint32_t(opt) * 977u) % (body + 1), starts.empty() ? 0 : starts[0] + 1};
    for (uint32_t from : froms) {
      for (bool back : {false, true}) {
        int want = -1;
        for (size_t i = 0; i < starts.size(); ++i) {
          if (!back && starts[i] >= from) {
            want = int(i);
            break;
          }
          if (back && starts[i] < from) want = int(i);
        }
        Match m;
        bool found = FindMatch(doc, p, from, back, m);
        CHECK(found == (want >= 0));
        if (found) CHECK(m.start == starts[size_t(want)] && m.end == ends[size_t(want)]);
        Match v;
        CHECK(FindMatch(viewed, p, from, back, v) == found);
        if (found) CHECK(v.start == m.start && v.end == m.end);
      }
    }
  }
}

void checkWrap(const Line& line, uint32_t cellsPerRow) {
  std::vector<Cursor> cells;  // every cell start, then the line's end
  for (Cursor c;; c = NextCell(line, c)) {
    cells.push_back(c);
    if (c.offset >= line.size) break;
  }
  const size_t last = cells.size() - 1;
  auto space = [&](size_t k) {
    char16_t u[4];
    return k < last && LineText(line, cells[k].offset, cells[k + 1].offset, u) == 1 && u[0] == u' ';
  };
  std::vector<Cursor> rows(cells.size() + 1);
  uint32_t n = WrapBreaks(line, cellsPerRow, Cursor{}, rows.data(), uint32_t(rows.size()));
  CHECK(n >= 1 && n <= cells.size());
  CHECK(RowsOfLine(line, cellsPerRow) == n);
  // The rows as the rule makes them, from the cells alone: as many cells as
  // fit, unless that cuts a word; then up to after the row's last space, or
  // on past the spaces that follow a word ending at the edge.
  size_t k = 0;
  for (uint32_t r = 0; r < n; ++r) {
    CHECK(cells[k].offset == rows[r].offset && cells[k].column == rows[r].column);
    size_t fit = k;
    while (fit < last && cells[fit + 1].column - cells[k].column <= cellsPerRow) ++fit;
    size_t end = fit;
    if (fit == k && k < last) {
      // A cell wider than a row, alone with its marks.
      end = k + 1;
      while (end < last && cells[end + 1].column == cells[end].column) ++end;
    } else if (fit < last && space(fit)) {
      while (end < last && space(end)) ++end;
    } else if (fit < last) {
      for (size_t b = fit; b > k; --b)
        if (space(b - 1)) {
          end = b;
          break;
        }
    }
    if (r + 1 < n)
      CHECK(rows[r + 1].offset == cells[end].offset);
    else
      CHECK(end == last);
    k = end;
  }
}

bool sameCell(Cursor a, Cursor b) { return a.offset == b.offset && a.column == b.column; }

// Line i, longer than a view, read a part at a time answers as the whole
// line: the cell of each column and of each byte, and the start of each row
// that a view holds with the bytes a walk reads past it.
void checkLongLine(const Document& whole, const Document& viewed, uint32_t i, const CodePage* page, PartMarks* marks,
                   uint32_t reach, uint8_t opt) {
  Line w = LineAt(whole, i, page);
  LineExtent e = ExtentOf(viewed, i);
  CHECK(e.size == w.size && e.lineStart == whole.lines.starts[i]);
  LongLine l{&viewed, e, page, marks};
  // Each column and byte on from the one before; now and then from the
  // start, which the marks shorten.
  uint32_t columns = LineColumns(w);
  Cursor before;
  for (uint32_t col = 0; col <= columns + 1 && col < 4096; ++col) {
    Cursor want = SeekColumn(w, col, before);
    CHECK(sameCell(LongSeekColumn(l, col, before), want));
    if (col % 61 == opt % 61) CHECK(sameCell(LongSeekColumn(l, col, Cursor{}), want));
    before = want;
  }
  CHECK(LongSeekColumn(l, kNone, Cursor{}).column == columns);
  before = Cursor{};
  for (uint32_t at = 0; at <= w.size + 1 && at < 8192; ++at) {
    Cursor want = SeekOffset(w, at, before);
    CHECK(sameCell(LongSeekOffset(l, at, before), want));
    if (at % 67 == opt % 67) CHECK(sameCell(LongSeekOffset(l, at, Cursor{}), want));
    before = want;
  }
  uint32_t cellsPerRow = 1 + opt % 20;
  LinePiece piece;
  for (Cursor row; row.offset < w.size;) {
    Cursor next = NextRowStart(w, row, cellsPerRow), fwd = SeekColumn(w, row.column + cellsPerRow, row);
    uint32_t far = (next.offset > fwd.offset ? next.offset : fwd.offset) + 8;
    if (far - row.offset <= reach) CHECK(sameCell(LongNextRowStart(l, piece, row, cellsPerRow), next));
    row = next;
  }
}

// The document read through views answers as the whole buffer does: the
// same index, each line the same bytes (as far as a view holds it), the
// same hex rows.
void checkViewed(const uint8_t* d, uint32_t size, uint8_t opt, const CodePage* page, bool forced, Encoding e) {
  Views views(d, size, opt);
  Document whole, viewed;
  CHECK(forced ? OpenDocument(d, size, whole, e, page) : OpenDocument(d, size, whole, page));
  CHECK(forced ? OpenDocument(ViewedBytes(views.cache), viewed, e, page)
               : OpenDocument(ViewedBytes(views.cache), viewed, page));
  // Part of the index first, which the views cut into more pieces.
  ExtendIndex(whole, 1 + opt);
  ExtendIndex(viewed, 1 + opt);
  CHECK(whole.lines.count == viewed.lines.count && whole.scan.scanned == viewed.scan.scanned);
  LineCount(whole);
  LineCount(viewed);
  CHECK(whole.encoding == viewed.encoding && whole.bom == viewed.bom && whole.settled == viewed.settled);
  CHECK(whole.lines.count == viewed.lines.count);
  CHECK(memcmp(whole.lines.starts, viewed.lines.starts, (size_t(whole.lines.count) + 1) * sizeof(uint32_t)) == 0);
  CHECK(whole.lines.longest == viewed.lines.longest && whole.lines.widest == viewed.lines.widest);
  CHECK(whole.lines.firstHigh == viewed.lines.firstHigh);
  // The same bytes just below 4 GiB and past it: every start moved by as
  // much, whichever side of 2^32 it falls on.
  FileOffset base = (FileOffset(1) << 32) - 1 - opt;
  Views past(d, size, opt, base);
  Document shifted;
  CHECK(OpenDocumentFrom(ViewedBytes(past.cache), base + whole.bom, shifted, whole.encoding, page));
  LineCount(shifted);
  CHECK(shifted.lines.count == whole.lines.count);
  for (uint32_t i = 0; i <= whole.lines.count && i < 64; ++i)
    CHECK(LineStart(shifted, i) == LineStart(whole, i) + base);
  for (uint32_t k = uint32_t(whole.bom); k <= size && k < 256; ++k)
    CHECK(LineOfOffset(shifted, base + k) == LineOfOffset(whole, k));
  CloseDocument(shifted);
  uint32_t reach = ViewedBytes(views.cache).reach;
  for (uint32_t i = 0; i < whole.lines.count && i < 64; ++i) {
    Line w = LineAt(whole, i, page), v = LineAt(viewed, i, page);
    uint32_t raw = whole.lines.starts[i + 1] - whole.lines.starts[i];
    CHECK(v.size <= w.size && (v.size == 0 || memcmp(v.bytes, w.bytes, v.size) == 0));
    if (raw <= reach) CHECK(v.size == w.size);
  }
  // Lines longer than a view, with marks every few bytes and without.
  PartMarks marks;
  marks.step = 5 + opt % 24;
  for (uint32_t i = 0; i < whole.lines.count && i < 16; ++i)
    if (whole.lines.starts[i + 1] - whole.lines.starts[i] > reach)
      checkLongLine(whole, viewed, i, page, opt & 1 ? &marks : nullptr, reach, uint8_t(opt + i));
  FreePartMarks(marks);
  // A selection's text, from any byte to the end and to a byte before it.
  uint32_t from = whole.bom + (size > whole.bom ? opt % (size - whole.bom + 1) : 0);
  for (uint32_t to : {size, from + (size - from) / 2}) {
    std::vector<char16_t> a(2 * size_t(size) + 2), b(2 * size_t(size) + 2);
    uint32_t n = SelectionText(whole, from, to, page, a.data());
    CHECK(SelectionText(viewed, from, to, page, b.data()) == n &&
          memcmp(a.data(), b.data(), n * sizeof(char16_t)) == 0);
  }
  const uint32_t per = HexBytesPerRow(HexRowWidth(kHexRowBytes) - (opt % 3) * 20);
  char16_t a[kHexRowWidth], b[kHexRowWidth];
  for (uint32_t r = 0; r < HexRowCount(size, per) && r < 64; ++r) {
    uint32_t n = HexRow(d, size, r, a, per);
    CHECK(HexRow(viewed.bytes, r, b, per) == n && memcmp(a, b, n * sizeof(char16_t)) == 0);
  }
  CloseDocument(whole);
  CloseDocument(viewed);
}

// An index given room for a few entries only thins itself and answers as
// the whole one: the lines known and the open one after a part, then every
// line's start and bytes, the line of an offset and the widths, in one
// piece or through views that cut it into pieces.
void checkThinned(const uint8_t* d, uint32_t size, uint8_t opt, const CodePage* page, bool viewed) {
  Views views(d, size, opt);
  Document whole, thin;
  thin.scan.maxEntries = 2 + opt % 7;
  CHECK(OpenDocument(d, size, whole, page));
  CHECK(viewed ? OpenDocument(ViewedBytes(views.cache), thin, page) : OpenDocument(d, size, thin, page));
  uint32_t reach = viewed ? ViewedBytes(views.cache).reach : size;
  auto sameLine = [&](Line w, Line t, uint32_t i) {
    uint32_t raw = whole.lines.starts[i + 1] - whole.lines.starts[i];
    CHECK(t.size <= w.size && (t.size == 0 || memcmp(t.bytes, w.bytes, t.size) == 0));
    if (raw <= reach) CHECK(t.size == w.size);
  };
  CHECK(thin.lines.count == whole.lines.count && thin.scan.scanned == whole.scan.scanned);
  CHECK(LineStart(thin, thin.lines.count) == whole.lines.starts[whole.lines.count]);
  Line wo = OpenLine(whole, page), to = OpenLine(thin, page);
  CHECK(to.size <= wo.size && (to.size == 0 || memcmp(to.bytes, wo.bytes, to.size) == 0));
  CHECK(LineCount(thin) == LineCount(whole));
  const LineIndex &w = whole.lines, &t = thin.lines;
  CHECK(t.kept <= thin.scan.maxEntries && t.longest == w.longest && t.widest == w.widest);
  CHECK(KnownWidth(thin) == KnownWidth(whole));
  // The first lines, the last ones and a stretch from a point the input
  // picks: a line far from a kept start is found over many lines.
  uint32_t mid = w.count ? (opt * 131u) % w.count : 0;
  for (uint32_t i = 0; i <= w.count; ++i) {
    if (i >= 64 && i + 64 < w.count && (i < mid || i >= mid + 64)) continue;
    CHECK(LineStart(thin, i) == w.starts[i]);
    if (i < w.count) sameLine(LineAt(whole, i, page), LineAt(thin, i, page), i);
  }
  for (uint32_t k = 0; k < 64; ++k) {
    uint32_t at = size ? uint32_t((uint64_t(k) * 2654435761u + opt) % (size + 1)) : 0;
    CHECK(LineOfOffset(thin, at) == LineOfOffset(whole, at));
  }
  CloseDocument(whole);
  CloseDocument(thin);
}

void checkSelection(const Document& doc, uint8_t opt, const CodePage* page) {
  if (doc.lines.count < 2) return;
  uint32_t from = doc.bom, to = doc.size;
  uint32_t mid = doc.lines.starts[1 + opt % (doc.lines.count - 1)];
  auto text = [&](uint32_t a, uint32_t b) {
    uint32_t n = SelectionText(doc, a, b, page, nullptr);
    std::vector<char16_t> out(2 * size_t(b - a) + 1);
    CHECK(n <= 2 * (b - a));
    CHECK(SelectionText(doc, a, b, page, out.data()) == n);
    out.resize(n);
    for (char16_t u : out) CHECK(u != 0 && (u == '\t' || u == '\r' || u == '\n' || !badUnit(u)));
    return out;
  };
  std::vector<char16_t> all = text(from, to), head = text(from, mid), tail = text(mid, to);
  head.insert(head.end(), tail.begin(), tail.end());
  CHECK(all == head);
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
  CHECK(doc.bytes.whole == d && doc.size == size);
  LineCount(doc);
  CHECK(IndexComplete(doc) && doc.settled);
  std::vector<RefLine> ref = referenceSplit(d, size, doc.bom, doc.encoding);
  CHECK(ref.size() == doc.lines.count);
  const CodePage* page = opt & 0x08 ? &gDoubleByte.page : &gAnsi.page;
  for (uint32_t i = 0; i < doc.lines.count && i < 64; ++i) checkLine(doc, i, ref[i], uint8_t(opt + i), page);
  if (doc.lines.count > 64) checkLine(doc, doc.lines.count - 1, ref.back(), opt, page);
  if (!gFold) gFold = new Folding;
  checkSearch(doc, in, insize, opt);
  if ((opt & 0x87) == 0x80) checkNearMisses(in, insize, opt);
  for (uint32_t i = 0; i < doc.lines.count && i < 16; ++i) checkWrap(LineAt(doc, i, page), 1 + (opt + i) % 20);
  checkSelection(doc, opt, page);
  CloseDocument(doc);

  static const Encoding kForced[] = {Encoding::Ansi, Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE};
  Encoding forced = kForced[(opt >> 2) & 3];
  CHECK(OpenDocument(d, size, doc, forced));
  CHECK(doc.encoding == forced && doc.bom <= bom.size);
  ref = referenceSplit(d, size, doc.bom, doc.encoding);
  CHECK(ref.size() == doc.lines.count);
  for (uint32_t i = 0; i < doc.lines.count && i < 16; ++i) checkLine(doc, i, ref[i], uint8_t(opt + i), page);
  CloseDocument(doc);

  checkHex(d, size, opt);
  checkViewed(d, size, opt, page, false, forced);
  checkViewed(d, size, uint8_t(opt * 7 + 3), page, true, forced);
  checkThinned(d, size, opt, page, false);
  checkThinned(d, size, uint8_t(opt * 5 + 1), page, true);
  free(d);
  return 0;
}
