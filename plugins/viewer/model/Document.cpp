// A document: its encoding, detected from a byte order mark or a sample,
// and its line index, built as far as it is needed.
#include "Document.h"

#include <cstdlib>

#include "Units.h"

namespace pell::viewer {

namespace {
constexpr uint32_t kUtf8Sample = 64 * 1024;
// The longest line indexed: its offsets within it take 32 bits.
constexpr FileOffset kMaxLineBytes = 0xFFFFFFFFu - 16;

uint32_t Clamp32(FileOffset n) { return n < 0xFFFFFFFFu ? uint32_t(n) : 0xFFFFFFFFu; }
// What the open indexes: a first screen of all but very long lines, for a
// fraction of what showing it costs.
constexpr uint32_t kFirstPart = 256 * 1024;

// The encoding is decided once the index meets the first byte that the two
// 8-bit readings could show otherwise; no line shown before holds one.
void Settle(Document& doc) {
  if (doc.settled) return;
  if (doc.lines.firstHigh != kNoOffset) {
    FileOffset from = doc.lines.firstHigh;
    uint32_t n = doc.size - from < kUtf8Sample ? uint32_t(doc.size - from) : kUtf8Sample;
    Span s = SpanAt(doc.bytes, from, n);
    if (s.size >= n) {
      if (LooksLikeUtf8(s.bytes, n)) doc.encoding = Encoding::Utf8;
    } else if (auto* copy = static_cast<uint8_t*>(std::malloc(n))) {
      // The sample across views' edges.
      if (CopyBytes(doc.bytes, from, n, copy) && LooksLikeUtf8(copy, n)) doc.encoding = Encoding::Utf8;
      std::free(copy);
    }
    doc.settled = true;
  } else if (doc.scan.done) {
    doc.settled = true;
  }
}

// The scan's offsets moved by `by` (subtracted); the starts it keeps count
// from the data's start. Distances, which the scan compares, stay as they
// are, and kNoOffset comes back as itself.
void Shift(Document& doc, FileOffset by) {
  IndexScan& s = doc.scan;
  s.origin += by;
  s.scanned -= by;
  s.last -= by;
  s.afterCr -= by;
  s.lastSpecial -= by;
  s.openStart -= by;
}

// The scan a span at a time, each in the span's own offsets, so that only
// its bytes are addressed. A span starts where the scan reads again: the
// open line's count goes on a few bytes before the scan's end.
void Scan(Document& doc, FileOffset until, bool stopAtHigh) {
  const ByteSource& src = doc.bytes;
  IndexScan& s = doc.scan;
  if (src.whole) {
    ContinueLineIndex(src.whole, uint32_t(doc.size), doc.encoding, uint32_t(until), doc.lines, s, doc.page, stopAtHigh);
    return;
  }
  uint32_t unit = IsWide(doc.encoding) ? 2 : 1;
  if (until > doc.size) until = doc.size;
  // At the end the scan finishes even with nothing left to read.
  while (!s.done && (s.scanned < until || until == doc.size) && !(stopAtHigh && doc.lines.firstHigh != kNoOffset)) {
    if (s.open && s.scanned - s.last >= kMaxLineBytes) {
      // A line of 4 GiB: its offsets would not fit a line's 32 bits. The
      // index ends before it, as where memory runs out.
      s.ok = false;
      s.done = true;
      return;
    }
    FileOffset from = !s.open ? s.scanned : s.openStart == s.last ? s.last + s.openAt.offset : s.last;
    if (from > s.scanned) from = s.scanned;
    Span span = PassAt(src, from, Clamp32(until - from));
    uint32_t needed = uint32_t((until - s.scanned < unit ? until : s.scanned + unit) - from);
    if (span.size < needed && from < s.scanned && s.openStart != s.last) {
      // A line reopened longer than a view: its count starts where the
      // scan is, as if what came before took a cell a unit.
      uint32_t plain = uint32_t((s.scanned - s.last) / unit);
      s.openAt = Cursor{plain * unit, plain};
      s.openStart = s.last;
      continue;
    }
    if (span.size < needed) {
      s.ok = false;  // the bytes could not be read: the index ends here
      s.done = true;
      return;
    }
    FileOffset end = span.size < until - from ? from + span.size : until;
    FileOffset before = s.scanned;
    bool high = doc.lines.firstHigh != kNoOffset;
    Shift(doc, from);
    // A piece's end past 4 GiB from its start is not reached in it: the
    // piece ends with its span.
    ContinueLineIndex(span.bytes, Clamp32(doc.size - from), doc.encoding, uint32_t(end - from), doc.lines, s, doc.page,
                      stopAtHigh);
    Shift(doc, 0 - from);
    if (!high && doc.lines.firstHigh != kNoOffset) doc.lines.firstHigh += from;
    if (s.scanned == before && !s.done) return;
  }
}

// Until the encoding is settled the scan stops at the first byte past
// ASCII, so that every line's cells are counted in the reading it is shown in.
void IndexUntil(Document& doc, FileOffset until) {
  bool settled = doc.settled;
  Scan(doc, until, !settled);
  Settle(doc);
  if (!settled && !doc.scan.done && doc.scan.scanned < until) Scan(doc, until, false);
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
    if (!st.ok) return st.truncated && multi;
    multi = true;
    i += st.len;
  }
  return multi;
}

namespace {

// The first part indexed; the rest on demand.
bool IndexFirstPart(Document& doc) {
  uint32_t first = doc.size - doc.bom < kFirstPart ? uint32_t(doc.size - doc.bom) : kFirstPart;
  if (!BeginLineIndex(doc.size, doc.bom, EstimateLines(first), doc.lines, doc.scan)) return false;
  IndexUntil(doc, doc.bom + first);
  if (doc.scan.ok) return true;
  FreeLineIndex(doc.lines);
  return false;
}

}  // namespace

bool OpenDocument(const uint8_t* data, uint32_t size, Document& out, const CodePage* page) {
  return OpenDocument(WholeBytes(data, size), out, page);
}

bool OpenDocument(const uint8_t* data, uint32_t size, Document& out, Encoding forced, const CodePage* page) {
  return OpenDocument(WholeBytes(data, size), out, forced, page);
}

bool OpenDocument(const ByteSource& bytes, Document& out, const CodePage* page) {
  Document doc;
  doc.scan.maxEntries = out.scan.maxEntries;
  doc.lines.memory = out.lines.memory;
  doc.bytes = bytes;
  doc.size = bytes.size;
  doc.page = page;
  Span head = SpanAt(bytes, 0, 3);
  Bom bom = SniffBom(head.bytes, head.size);
  doc.bom = bom.size;
  doc.encoding = bom.encoding;
  doc.settled = bom.size != 0;
  if (!IndexFirstPart(doc)) return false;
  out = doc;
  return true;
}

bool OpenDocument(const ByteSource& bytes, Document& out, Encoding forced, const CodePage* page) {
  Span head = SpanAt(bytes, 0, 3);
  Bom bom = SniffBom(head.bytes, head.size);
  return OpenDocumentFrom(bytes, bom.size && bom.encoding == forced ? bom.size : 0, out, forced, page);
}

bool OpenDocumentFrom(const ByteSource& bytes, FileOffset begin, Document& out, Encoding encoding,
                      const CodePage* page) {
  Document doc;
  doc.scan.maxEntries = out.scan.maxEntries;
  doc.lines.memory = out.lines.memory;
  doc.bytes = bytes;
  doc.size = bytes.size;
  doc.page = page;
  doc.encoding = encoding;
  doc.settled = true;
  doc.bom = begin < bytes.size ? begin : bytes.size;
  if (!IndexFirstPart(doc)) return false;
  out = doc;
  return true;
}

void CloseDocument(Document& doc) {
  FreeLineIndex(doc.lines);
  doc = Document{};
}

bool GrowDocument(Document& doc, const uint8_t* data, uint32_t size) {
  return GrowDocument(doc, WholeBytes(data, size));
}

bool GrowDocument(Document& doc, const ByteSource& bytes) {
  FileOffset old = doc.size, size = bytes.size;
  uint32_t unit = IsWide(doc.encoding) ? 2 : 1;
  if (size < old || old < 4 || ((old - doc.bom) & (unit - 1)) || !doc.scan.ok) return false;
  doc.bytes = bytes;
  doc.size = size;
  if (size == old || !doc.scan.done) return true;
  // The finished index ends in a sentinel at the old end: that becomes the
  // start of the line the new bytes open, or the old last line, which no
  // line end closed, is open again (its cells are counted again from its
  // start when it closes).
  IndexScan& s = doc.scan;
  LineIndex& lines = doc.lines;
  Span tail = SpanAt(bytes, old - unit, unit);
  if (tail.size < unit) return false;
  uint32_t endUnit = unit == 2 ? Unit16(tail.bytes, doc.encoding) : tail.bytes[0];
  bool closed = old == doc.bom || endUnit == '\n' || endUnit == '\r' || s.pushed < 2;
  // The sentinel given up; a start at the old end is kept if its line is.
  --s.pushed;
  if (closed) {
    uint32_t j = s.pushed >> lines.shift;
    if ((s.pushed & KeptMask(lines.shift)) == 0) {
      lines.starts[j] = uint32_t(old);
      if (!NoteHighParts(lines, j, j + 1, old)) return false;
    }
    ++s.pushed;
    s.last = old;
  }
  lines.kept = EntriesFor(s.pushed, lines.shift);
  s.openStart = kNoOffset;
  s.open = true;
  s.done = false;
  lines.count = s.pushed - 1 - (s.afterCr == old ? 1 : 0);
  return true;
}

bool IndexComplete(const Document& doc) { return doc.scan.done; }

void ExtendIndex(Document& doc, FileOffset bytes) {
  if (doc.scan.done) return;
  FileOffset at = doc.scan.scanned;
  IndexUntil(doc, doc.size - at < bytes ? doc.size : at + bytes);
}

bool EnsureLine(Document& doc, uint32_t i) {
  ExtendIndexWhile(doc, [&] { return i >= doc.lines.count; });
  return i < doc.lines.count;
}

uint32_t LineCount(Document& doc) {
  ExtendIndex(doc, doc.size);
  return doc.lines.count;
}

namespace {

// The start `skip` line ends after the line start `at`, by the index's
// rules (LF, CR, CR LF, in the document's units); `limit`, a start the index
// keeps or where it stopped, when fewer lie before it. The bytes are read
// span by span, as lines may cross views' edges.
FileOffset SkipLines(const Document& doc, FileOffset at, uint32_t skip, FileOffset limit) {
  bool wide = IsWide(doc.encoding);
  uint32_t unit = wide ? 2 : 1;
  bool cr = false;  // the unit before was a CR, whose line end a LF may still join
  while (at < limit && limit - at >= unit) {
    Span s = SpanAt(doc.bytes, at, Clamp32(limit - at));
    uint32_t n = s.size < limit - at ? s.size : uint32_t(limit - at);
    uint8_t copy[2];
    if (n < unit) {
      // A unit across views' edges.
      if (!CopyBytes(doc.bytes, at, unit, copy)) return limit;
      s.bytes = copy;
      n = unit;
    }
    n &= ~(unit - 1);
    for (uint32_t k = 0; k < n; k += unit) {
      uint32_t u = wide ? Unit16(s.bytes + k, doc.encoding) : s.bytes[k];
      if (cr && u != '\n' && --skip == 0) return at + k;
      cr = u == '\r';
      if (u == '\n' && --skip == 0) return at + k + unit;
    }
    at += n;
  }
  // A CR the last whole unit: the start it makes lies before an odd byte
  // at the end.
  return cr && skip == 1 ? at : limit;
}

// Where the lines after entry j's end: the next entry, or where the scan is.
FileOffset EntryLimit(const Document& doc, uint32_t j) {
  return j + 1 < doc.lines.kept ? EntryStart(doc.lines, j + 1) : doc.scan.scanned;
}

// The start of line i + 1, line i's being `start`: a walk over lines finds
// each from the one before.
FileOffset NextStart(const Document& doc, uint32_t i, FileOffset start) {
  uint32_t next = i + 1, j = next >> doc.lines.shift;
  if ((next & KeptMask(doc.lines.shift)) == 0) return EntryStart(doc.lines, j);
  return SkipLines(doc, start, 1, EntryLimit(doc, j));
}

// The last of entries [0, n) kept at or before `offset` (0 when none is).
// Past 4 GiB only the entries of the offset's high part are searched, by
// their low 32 bits.
uint32_t EntryAtOrBefore(const LineIndex& x, uint32_t n, FileOffset offset) {
  if (!n) return 0;
  if (!x.highCount) return offset > 0xFFFFFFFFu ? n - 1 : LastAtOrBefore(x.starts, n, uint32_t(offset));
  FileOffset high = offset >> 32;
  if (high > x.highCount) return n - 1;
  auto entry = [&](uint32_t line) { return EntriesFor(line, x.shift) < n ? EntriesFor(line, x.shift) : n; };
  uint32_t from = high ? entry(x.highs[high - 1]) : 0;
  uint32_t to = high < x.highCount ? entry(x.highs[high]) : n;
  uint32_t low = uint32_t(offset);
  if (from == to || x.starts[from] > low) return from ? from - 1 : 0;
  return from + LastAtOrBefore(x.starts + from, to - from, low);
}

}  // namespace

FileOffset LineStart(const Document& doc, uint32_t i) {
  uint32_t j = i >> doc.lines.shift, skip = i & KeptMask(doc.lines.shift);
  if (!skip) return EntryStart(doc.lines, j);
  FileOffset from = EntryStart(doc.lines, j);
  if (doc.foundLine <= i && doc.foundLine >> doc.lines.shift == j && doc.foundLine < doc.lines.count) {
    from = doc.foundStart;
    skip = i - doc.foundLine;
  }
  FileOffset start = skip ? SkipLines(doc, from, skip, EntryLimit(doc, j)) : from;
  if (i < doc.lines.count) {
    doc.foundLine = i;
    doc.foundStart = start;
  }
  return start;
}

namespace {

// Line i's bytes without its line end, i below the count of known lines.
LineExtent KnownExtent(const Document& doc, uint32_t i) {
  FileOffset start = LineStart(doc, i);
  uint32_t n = Clamp32(NextStart(doc, i, start) - start);
  bool wide = IsWide(doc.encoding);
  // The line end first: the line's own span is then the latest handed out.
  uint8_t copy[4];
  uint32_t tail = n < (wide ? 4u : 2u) ? n : wide ? 4 : 2;
  const uint8_t* end = doc.bytes.whole ? doc.bytes.whole + size_t(start + n - tail) : copy;
  if (tail && !doc.bytes.whole && !CopyBytes(doc.bytes, start + n - tail, tail, copy)) return {i, start, 0};
  if (wide) {
    if ((n & 1) == 0) {
      if (n && tail >= 2 && Unit16(end + tail - 2, doc.encoding) == '\n') n -= 2, tail -= 2;
      if (n && tail >= 2 && Unit16(end + tail - 2, doc.encoding) == '\r') n -= 2;
    }
  } else {
    if (n && end[tail - 1] == '\n') --n, --tail;
    if (n && tail && end[tail - 1] == '\r') --n;
  }
  return {i, start, n};
}

}  // namespace

namespace {
constexpr uint32_t kPartWant = 64 * 1024;
}  // namespace

LineExtent ExtentOf(const Document& doc, uint32_t i) {
  if (i < doc.lines.count) return KnownExtent(doc, i);
  if (i > doc.lines.count || doc.scan.done) return {};
  FileOffset start = LineStart(doc, doc.lines.count), end = doc.scan.scanned;
  // A CR that waits for its LF ends the line: it is no part of it.
  if (doc.scan.afterCr == end) end -= IsWide(doc.encoding) ? 2 : 1;
  return {i, start, Clamp32(end - start)};
}

Line LinePart(const Document& doc, const LineExtent& line, uint32_t at, const CodePage* codePage) {
  uint32_t n = line.size - at;
  // Past what a span holds from any byte, a part need not be the largest:
  // a view that holds a good stretch from the byte serves.
  uint32_t want = n <= doc.bytes.reach || n <= kPartWant ? n : kPartWant;
  Span s = SpanAt(doc.bytes, line.lineStart + at, want);
  // A part cut by the span's end ends on a whole unit.
  if (s.size < n) n = s.size - (IsWide(doc.encoding) ? s.size & 1 : 0);
  return {s.bytes, n, doc.encoding, codePage};
}

Line LineAt(const Document& doc, uint32_t i, const CodePage* codePage) {
  return LinePart(doc, KnownExtent(doc, i), 0, codePage);
}

uint32_t LineOfOffset(const Document& doc, FileOffset offset) {
  const LineIndex& x = doc.lines;
  if (!x.shift) return EntryAtOrBefore(x, x.count, offset);
  // The nearest kept start, then the lines up to the next one.
  uint32_t mask = KeptMask(x.shift);
  uint32_t j = EntryAtOrBefore(x, EntriesFor(x.count, x.shift), offset);
  uint32_t line = j << x.shift;
  FileOffset start = EntryStart(x, j);
  while (line + 1 < x.count && ((line + 1) & mask) != 0) {
    FileOffset next = NextStart(doc, line, start);
    if (next > offset) break;
    ++line;
    start = next;
  }
  return line;
}

Line OpenLine(const Document& doc, const CodePage* codePage) {
  if (doc.scan.done) return {nullptr, 0, doc.encoding, codePage};
  return LinePart(doc, ExtentOf(doc, doc.lines.count), 0, codePage);
}

uint32_t KnownWidth(const Document& doc) {
  uint32_t open = OpenLineCells(doc.scan, doc.encoding);
  return open > doc.lines.widest ? open : doc.lines.widest;
}

}  // namespace pell::viewer
