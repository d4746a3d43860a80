// The line index: one pass over the bytes, vectorised where the processor
// allows, with the plain loop it must agree with.
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Columns.h"
#include "LineIndex.h"
#include "Units.h"

namespace pell::viewer {

namespace {

size_t BytesOf(uint32_t entries) { return size_t(entries) * sizeof(uint32_t); }

void FreeStarts(const StartsMemory* memory, uint32_t* starts, uint32_t reserved) {
  if (reserved)
    memory->release(memory->context, starts);
  else
    std::free(starts);
}

// A reservation of `span` entries with the first `used` committed; null
// when either cannot be had.
uint32_t* Reserve(const StartsMemory& m, uint32_t span, uint32_t used) {
  void* p = m.reserve(m.context, BytesOf(span));
  if (p && m.commit(m.context, p, BytesOf(used))) return static_cast<uint32_t*>(p);
  if (p) m.release(m.context, p);
  return nullptr;
}

// Line starts are collected here; every line end found by either scan goes
// through `end` (a CR LF the vector scan finds whole through `endPair`, which
// is `end` of both), so the two scans cannot disagree on what a line is. The
// state lives in locals during a piece and in an IndexScan between pieces.
struct Builder {
  const uint8_t* data;
  uint32_t size;
  uint32_t unit;  // 1 for byte text, 2 for UTF-16
  Encoding encoding;
  uint32_t* starts = nullptr;
  uint32_t count = 0;  // starts found; line i's is kept when i & mask is 0, as entry i >> shift
  uint32_t cap = 0;
  const StartsMemory* memory;
  uint32_t reserved;  // as in LineIndex
  uint32_t shift = 0, mask = 0;
  uint32_t limit = 0;  // entries the hot path writes before it asks for room: at most cap
  uint32_t maxEntries;
  uint32_t last = 0;                        // start of the line being scanned
  uint32_t afterCr = kNone;                 // the start that the latest CR made
  bool open = false;                        // a line has started that no line end closed yet
  uint32_t longest = 0;                     // bytes of the longest line not decoded
  uint32_t longestCounted = 0, widest = 0;  // bytes and cells of the lines decoded
  uint32_t lastSpecial = kNone;
  uint32_t openStart = kNone;
  Cursor openAt;
  const CodePage* page;
  FileOffset begin, origin;               // as in IndexScan
  uint32_t low;                           // origin's low 32 bits, which an entry keeps
  uint32_t lastIn, afterCrIn, specialIn;  // as the piece found them
  bool ok = true;

  Builder(const uint8_t* d, uint32_t n, Encoding e, const LineIndex& lines, const IndexScan& s,
          const CodePage* p = nullptr)
      : data(d),
        size(n),
        unit(IsWide(e) ? 2u : 1u),
        encoding(e),
        starts(lines.starts),
        count(s.pushed),
        cap(s.cap),
        memory(lines.memory),
        reserved(lines.reserved),
        shift(lines.shift),
        mask(KeptMask(lines.shift)),
        maxEntries(s.maxEntries),
        last(uint32_t(s.last)),
        afterCr(s.afterCr == s.scanned ? uint32_t(s.scanned) : kNone),
        open(s.open),
        longest(s.longest),
        longestCounted(s.longestCounted),
        widest(s.widest),
        lastSpecial(InLine(s, s.lastSpecial) ? uint32_t(s.lastSpecial) : uint32_t(s.last) - 1),
        openStart(s.openStart == s.last ? uint32_t(s.last) : uint32_t(s.last) - 1),
        openAt(s.openAt),
        page(p ? p : BytePage()),
        begin(s.begin),
        origin(s.origin),
        low(uint32_t(s.origin)),
        lastIn(last),
        afterCrIn(afterCr),
        specialIn(lastSpecial),
        ok(s.ok) {
    setLimit();
  }

  // The scan's offsets count from the piece's start (they may lie before
  // it, as the open line's start may); here they are 32 bits, a piece being
  // less than 4 GiB. Only what bears on the piece is narrowed: the CR just
  // before it, the open line's latest special unit (distances from its start
  // stay right mod 2^32), whether the open line's count is kept.
  static bool InLine(const IndexScan& s, FileOffset at) { return at - s.last < s.scanned - s.last; }

  // The hot path asks for room once the entries reach `limit`: the cap, or
  // fewer where the lines would pass kMaxLines before the entries do.
  void setLimit() {
    uint32_t lines = (kMaxLines >> shift) + 1;
    limit = cap < lines ? cap : lines;
  }

  // Counts the cells of line [last, contentEnd), from where an earlier
  // piece left its count; only the bytes from there are read, as a piece
  // may start after the line does.
  PELL_COLD void countLine(uint32_t contentEnd) {
    Cursor from = openStart == last ? openAt : Cursor{};
    uint32_t at = last + from.offset;
    Line line{data + at, contentEnd - at, encoding, page};
    uint32_t cells = SeekOffset(line, line.size, Cursor{0, from.column}).column;
    if (cells > widest) widest = cells;
    if (contentEnd - last > longestCounted) longestCounted = contentEnd - last;
  }

  // Whether the line being scanned holds a special unit before `end`.
  // Offsets are compared by their distance from the line's start, which
  // stays the same whatever offset a piece counts from.
  PELL_HOT bool special(uint32_t end) const { return lastSpecial - last < end - last; }

  // More of the reservation committed; else a large block takes a
  // reservation with room for a density that changes (where the owner
  // gives one), any other the heap's.
  PELL_COLD bool resize(uint32_t grown) {
    if (grown > maxEntries) grown = maxEntries;
    if (grown <= cap || uint64_t(grown) * sizeof(uint32_t) > ~size_t(0)) return false;
    if (reserved >= grown) {
      if (!memory->commit(memory->context, starts + cap, BytesOf(grown - cap))) return false;
      cap = grown;
      setLimit();
      return true;
    }
    uint32_t* p = nullptr;
    uint32_t span = 0;
    if (memory && grown >= kReservedFrom) {
      uint64_t roomy = uint64_t(grown) + grown / 8;
      if (roomy > maxEntries) roomy = maxEntries;
      if (roomy * sizeof(uint32_t) <= ~size_t(0)) p = Reserve(*memory, span = uint32_t(roomy), grown);
      if (!p) p = Reserve(*memory, span = grown, grown);
      if (!p) span = 0;
    }
    if (!p && !reserved) {
      p = static_cast<uint32_t*>(std::realloc(starts, BytesOf(grown)));
      if (!p) return false;
    } else {
      if (!p) p = static_cast<uint32_t*>(std::malloc(BytesOf(grown)));
      if (!p) return false;
      if (cap) std::memcpy(p, starts, BytesOf(cap));
      FreeStarts(memory, starts, reserved);
    }
    starts = p;
    cap = grown;
    reserved = span;
    setLimit();
    return true;
  }

  // Room for the lines that the rest of the data holds at the density met so
  // far, and a little more: a big file's index is copied a few times, not at
  // each doubling. When that much cannot be had, it doubles as before.
  // Offsets from the data's start, whatever offset the piece counts from.
  PELL_COLD bool grow(uint32_t at) {
    FileOffset here = at + origin, end = size + origin;
    uint64_t projected = 0;
    if (count >= 16 && here > begin) {
      projected = uint64_t(count) * (end - begin) / (here - begin);
      projected += projected / 16 + 16;
      if (projected > uint64_t(cap) * 2 && projected <= 0xFFFFFFFFu && projected <= (~size_t(0) >> 2) &&
          resize(uint32_t(projected)))
        return true;
    }
    // What the reservation still holds is committed before the starts move.
    if (reserved > cap && resize(projected > cap && projected < reserved ? uint32_t(projected) : reserved)) return true;
    return resize(cap < 16 ? 16 : cap > 0x3FFFFFFFu ? 0xFFFFFFFFu : cap * 2);
  }

  // Entries held: one for each start kept so far.
  uint32_t held() const { return EntriesFor(count, shift); }

  // Every other entry given up, in place: the index goes on in the memory
  // it has rather than end where a larger block cannot be had.
  PELL_COLD bool thin() {
    if (cap < 2 || shift == 31) return false;
    uint32_t n = held();
    for (uint32_t j = 0; 2 * j < n; ++j) starts[j] = starts[2 * j];
    ++shift;
    mask = mask * 2 + 1;
    setLimit();
    return true;
  }

  // Room for one more entry, grown or thinned; false when neither can give it.
  PELL_COLD bool room(uint32_t at) {
    if (count >= kMaxLines) return ok = false;
    while (held() >= cap)
      if (!grow(at) && !thin()) return ok = false;
    return true;
  }

  // A start found where no entry is free: it is kept only if the index,
  // thinned to make room, still keeps its line.
  PELL_COLD void pushFull(uint32_t at) {
    if (!room(at)) return;
    if ((count & mask) == 0) starts[count >> shift] = at + low;
    ++count;
  }

  // Entries hold offsets from the data's start, whatever the piece's origin.
  PELL_HOT void push(uint32_t at) {
    if ((count & mask) == 0) {
      if ((count >> shift) == limit) return pushFull(at);
      starts[count >> shift] = at + low;
    }
    ++count;
  }

  // The end of the data, which is kept whatever line it falls to.
  void pushSentinel() {
    if (held() == cap && !room(size)) return;
    starts[held()] = size + low;
    ++count;
  }

  // A line without a special unit takes a cell a unit: only its length is
  // kept on the hot path.
  PELL_HOT void closeLine(uint32_t contentEnd) {
    if (special(contentEnd))
      countLine(contentEnd);
    else if (contentEnd - last > longest)
      longest = contentEnd - last;
  }

  PELL_HOT void startLine(uint32_t at) {
    open = at < size;
    if (open) {
      push(at);
      last = at;
    }
  }

  // A CR or LF unit at byte offset `at`.
  PELL_HOT void end(uint32_t at, bool lf) {
    if (!ok) return;
    if (lf && afterCr == at) {
      // The LF of a CR LF: the line the CR started is no line yet (its
      // entry, if it was kept, is written again).
      --count;
      startLine(at + unit);
      return;
    }
    closeLine(at);
    if (!lf) afterCr = at + unit;
    startLine(at + unit);
  }

  // A CR LF in one: what `end` makes of its CR and then its LF, with no
  // start pushed for the LF to take back.
  PELL_HOT void endPair(uint32_t at) {
    if (!ok) return;
    closeLine(at);
    afterCr = at + unit;
    startLine(at + 2 * unit);
  }

  // The entries to the exact count: a lazily grown index must not keep
  // twice its size for as long as the file is shown. A reservation gives
  // back its tail in place, unless it spans more than twice the entries:
  // then its address space goes back too, in a copy.
  void trim(uint32_t kept) {
    if (cap == kept || kept == 0) return;
    if (reserved && kept >= reserved / 2) {
      memory->decommit(memory->context, starts + kept, BytesOf(cap - kept));
      cap = kept;
      return;
    }
    void* p = std::malloc(BytesOf(kept));
    if (!p) return;
    std::memcpy(p, starts, BytesOf(kept));
    FreeStarts(memory, starts, reserved);
    starts = static_cast<uint32_t*>(p);
    cap = kept;
    reserved = 0;
  }

  void save(LineIndex& lines, IndexScan& s, uint32_t scanned) {
    s.scanned = scanned;
    if (ok && scanned == size) {
      if (open) closeLine(size);
      open = false;
      pushSentinel();
    } else if (open && special(scanned)) {
      // The open line's count goes on from here in the next piece. A
      // character the piece's end cuts is not counted yet: no character
      // takes more than four bytes.
      uint32_t n = scanned - last, safe = n > 4 ? n - 4 : 0;
      Cursor from = openStart == last ? openAt : Cursor{};
      if (from.offset <= safe) {
        uint32_t at = last + from.offset;
        Line line{data + at, scanned - at, encoding, page};
        Cursor c = SeekOffset(line, safe - from.offset, Cursor{0, from.column});
        openAt = Cursor{c.offset + from.offset, c.column};
      }
      openStart = last;
    } else if (open) {
      // Up to here a cell a unit: the next piece, which may not hold the
      // line's start, counts on from here should the line need counting.
      uint32_t plain = (scanned - last) / unit;
      openAt = Cursor{plain * unit, plain};
      openStart = last;
    }
    if (!ok) {
      // What is known for sure: lines up to the last start written whose
      // own start is final.
      s.done = true;
      lines.count = count >= 2 ? count - 2 : 0;
    } else if (scanned == size) {
      s.done = true;
      lines.count = count - 1;
      trim(EntriesFor(lines.count, shift) + 1);  // the lines' and the sentinel
    } else {
      lines.count = count - 1 - (afterCr == scanned ? 1 : 0);
    }
    if (s.done && count == 0) {
      // An index without lines still holds its sentinel.
      FreeStarts(memory, starts, reserved);
      reserved = 0;
      starts = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t)));
      if (starts) starts[0] = size + low;
      cap = starts ? 1 : 0;
      count = cap;
      if (!starts) ok = false;
    }
    lines.starts = starts;
    lines.reserved = reserved;
    lines.shift = shift;
    lines.kept = s.done && ok && count ? EntriesFor(count - 1, shift) + 1 : held();
    uint32_t plain = unit == 1 ? longest : (longest + 1) / 2;
    uint32_t bytes = longest > longestCounted ? longest : longestCounted;
    lines.longest = unit == 1 ? bytes : (bytes + 1) / 2;
    lines.widest = widest > plain ? widest : plain;
    s.pushed = count;
    s.cap = cap;
    // What this piece found lies in it, at or past its start; what it did
    // not change keeps its 64 bits (a start before the piece, say).
    if (last != lastIn) s.last = last;
    if (afterCr != afterCrIn) s.afterCr = afterCr;
    s.open = open;
    s.longest = longest;
    s.longestCounted = longestCounted;
    s.widest = widest;
    if (lastSpecial != specialIn) s.lastSpecial = lastSpecial;
    if (openStart == last) s.openStart = s.last;
    s.openAt = openAt;
    s.ok = ok;
  }
};

// Returns where it stopped: `until`, or with `stop` the first byte past
// ASCII.
PELL_HOT uint32_t ScanBytes(Builder& b, uint32_t from, uint32_t until, uint32_t& firstHigh, bool stop) {
  const uint8_t* d = b.data;
  for (uint32_t p = from; p < until; ++p) {
    uint8_t c = d[p];
    if (c <= '\r') {
      if (c == '\n' || c == '\r')
        b.end(p, c == '\n');
      else
        b.lastSpecial = p;
    } else if (c >= 0x80) {
      if (firstHigh == kNone) {
        firstHigh = p;
        if (stop) return p;
      }
      b.lastSpecial = p;
    }
  }
  return until;
}

PELL_HOT void ScanUnits(Builder& b, uint32_t from, uint32_t stop) {
  for (uint32_t p = from; p < stop; p += 2) {
    uint32_t u = Unit16(b.data + p, b.encoding);
    if (u == '\n' || u == '\r') b.end(p, u == '\n');
    // Below the first combining mark every character but a tab takes one cell.
    if (u == '\t' || u >= 0x300) b.lastSpecial = p;
  }
}

// The latest special unit before bit `bit` of a block at `p`, given the
// block's mask of them; `before` when there is none in the block.
PELL_HOT uint32_t LastSpecialBefore(uint32_t p, unsigned mask, uint32_t bit, uint32_t before) {
  unsigned below = mask & ((1u << bit) - 1);
  return below ? p + 31 - uint32_t(__builtin_clz(below)) : before;
}

#if defined(__SSE2__)
// Stops at the end of the last whole block, or with `stop` at the block that
// holds the first byte past ASCII. One test finds the blocks with a byte up
// to CR: only those can end a line or hold a tab, and any such byte but a
// line end marks its line to be counted (a control other than a tab takes
// one cell, as the count then finds).
PELL_HOT uint32_t VectorBytes(Builder& b, uint32_t p, uint32_t until, uint32_t& firstHigh, bool stop) {
  const uint8_t* data = b.data;
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  for (; until - p >= 16; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p));
    unsigned special = unsigned(_mm_movemask_epi8(v));
    if (special && firstHigh == kNone) {
      firstHigh = p + uint32_t(__builtin_ctz(special));
      if (stop) return p;
    }
    unsigned low = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, cr), v)));
    if (low) {
      unsigned lfs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
      unsigned crs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
      unsigned pairs = crs & (lfs >> 1);
      special |= low & ~(lfs | crs);
      for (unsigned m = (lfs | crs) & ~(pairs << 1); m; m &= m - 1) {
        uint32_t bit = uint32_t(__builtin_ctz(m));
        if (special) b.lastSpecial = LastSpecialBefore(p, special, bit, b.lastSpecial);
        if ((pairs >> bit) & 1)
          b.endPair(p + bit);
        else
          b.end(p + bit, (lfs >> bit) & 1);
      }
    }
    if (special) b.lastSpecial = p + 31 - uint32_t(__builtin_clz(special));
  }
  return p;
}

PELL_HOT uint32_t VectorUnits(Builder& b, uint32_t p, uint32_t stop) {
  const uint8_t* data = b.data;
  bool be = b.encoding == Encoding::Utf16BE;
  const __m128i lf = _mm_set1_epi16(short(be ? 0x0A00 : 0x000A));
  const __m128i cr = _mm_set1_epi16(short(be ? 0x0D00 : 0x000D));
  const __m128i tab = _mm_set1_epi16(short(be ? 0x0900 : 0x0009));
  const __m128i two = _mm_set1_epi8(2), zero = _mm_setzero_si128();
  for (; stop - p >= 16; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p));
    // A unit at or past U+0300 has a high byte past 2; each unit is marked
    // at its first byte's bit.
    unsigned low = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(v, two), zero))) ^ 0xFFFFu;
    unsigned special = ((be ? low : low >> 1) | unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, tab)))) & 0x5555u;
    __m128i eqLf = _mm_cmpeq_epi16(v, lf);
    unsigned m = unsigned(_mm_movemask_epi8(_mm_or_si128(eqLf, _mm_cmpeq_epi16(v, cr)))) & 0x5555u;
    unsigned mLf = m ? unsigned(_mm_movemask_epi8(eqLf)) : 0;
    while (m) {
      uint32_t bit = uint32_t(__builtin_ctz(m));
      m &= m - 1;
      if (special) b.lastSpecial = LastSpecialBefore(p, special, bit, b.lastSpecial);
      b.end(p + bit, (mLf >> bit) & 1);
    }
    if (special) b.lastSpecial = p + 31 - uint32_t(__builtin_clz(special));
  }
  return p;
}
#endif

bool Continue(const uint8_t* data, uint32_t size, Encoding encoding, uint32_t until, LineIndex& lines, IndexScan& s,
              bool vector, const CodePage* page, bool stopAtHigh) {
  if (s.done) return s.ok;
  if (until > size) until = size;
  if (until < s.scanned) until = uint32_t(s.scanned);
  // Where this piece's starts are noted from: the CR just before it made a
  // start at its first byte, which its LF may move on.
  uint32_t firstLine = s.pushed - (s.afterCr == s.scanned && s.pushed ? 1 : 0);
  FileOffset ref = s.origin + s.scanned;
  // All in locals, which no store into the starts can alias.
  Builder b(data, size, encoding, lines, s, page);
  uint32_t p = uint32_t(s.scanned);
  uint32_t high = lines.firstHigh == kNoOffset ? kNone : uint32_t(lines.firstHigh);
  if (b.unit == 1) {
    bool stop = stopAtHigh && high == kNone;
#if defined(__SSE2__)
    if (vector) p = VectorBytes(b, p, until, high, stop);
#endif
    until = stop && high != kNone ? p : ScanBytes(b, p, until, high, stop);
    if (lines.firstHigh == kNoOffset && high != kNone) lines.firstHigh = high;
  } else {
    // Whole units only; an odd byte at the data's end is no unit.
    uint32_t stop = until - ((until - p) & 1);
#if defined(__SSE2__)
    if (vector) p = VectorUnits(b, p, stop);
#endif
    ScanUnits(b, p, stop);
    if (until != size) until = stop;
  }
  (void)vector;
  b.save(lines, s, until);
  uint32_t from = EntriesFor(firstLine, lines.shift);
  if (!NoteHighParts(lines, from, lines.kept, ref)) {
    // Only the starts before these are whole: the index ends before them.
    uint32_t whole = from > 1 ? (from - 1) << lines.shift : 0;
    if (whole < lines.count) lines.count = whole;
    lines.kept = from;
    s.ok = false;
    s.done = true;
  }
  return s.ok;
}

bool Build(const uint8_t* data, uint32_t size, uint32_t begin, Encoding encoding, LineIndex& out, bool vector,
           const CodePage* page) {
  LineIndex lines;
  IndexScan scan;
  if (!BeginLineIndex(size, begin, EstimateLines(size - begin), lines, scan) ||
      !Continue(data, size, encoding, size, lines, scan, vector, page, false)) {
    FreeLineIndex(lines);
    return false;
  }
  out = lines;
  return true;
}

}  // namespace

bool BeginLineIndex(FileOffset size, FileOffset begin, uint32_t estimate, LineIndex& lines, IndexScan& scan) {
  uint32_t maxEntries = scan.maxEntries;
  const StartsMemory* memory = lines.memory;
  lines = LineIndex{};
  lines.memory = memory;
  scan = IndexScan{};
  scan.maxEntries = maxEntries;
  // The data's size bears only on the first start, which is 64 bits here.
  Builder b(nullptr, size > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(size), Encoding::Ansi, lines, scan);
  if (estimate) b.resize(estimate);
  b.last = uint32_t(begin);
  b.open = begin < size;
  if (b.open) b.push(uint32_t(begin));
  if (!b.ok) {
    FreeStarts(memory, b.starts, b.reserved);
    return false;
  }
  lines.starts = b.starts;
  lines.reserved = b.reserved;
  lines.kept = b.held();
  lines.shift = b.shift;
  scan.pushed = b.count;
  scan.cap = b.cap;
  scan.last = begin;
  scan.open = b.open;
  scan.scanned = begin;
  scan.begin = begin;
  if (NoteHighParts(lines, 0, lines.kept, begin)) return true;
  FreeLineIndex(lines);
  return false;
}

bool ContinueLineIndex(const uint8_t* data, uint32_t size, Encoding encoding, uint32_t until, LineIndex& lines,
                       IndexScan& scan, const CodePage* page, bool stopAtHigh) {
  return Continue(data, size, encoding, until, lines, scan, true, page, stopAtHigh);
}

uint32_t OpenLineCells(const IndexScan& scan, Encoding encoding) {
  if (scan.done || !scan.open) return 0;
  if (scan.lastSpecial + 1 > scan.last) return scan.openStart == scan.last ? scan.openAt.column : 0;
  FileOffset cells = (scan.scanned - scan.last) / (IsWide(encoding) ? 2 : 1);
  return cells < kNone ? uint32_t(cells) : kNone - 1;
}

bool BuildLineIndexScalar(const uint8_t* data, uint32_t size, uint32_t begin, Encoding encoding, LineIndex& out,
                          const CodePage* page) {
  return Build(data, size, begin, encoding, out, false, page);
}

bool BuildLineIndex(const uint8_t* data, uint32_t size, uint32_t begin, Encoding encoding, LineIndex& out,
                    const CodePage* page) {
  return Build(data, size, begin, encoding, out, true, page);
}

void FreeLineIndex(LineIndex& index) {
  FreeStarts(index.memory, index.starts, index.reserved);
  std::free(index.highs);
  index = LineIndex{};
}

bool NoteHighParts(LineIndex& x, uint32_t from, uint32_t to, FileOffset ref) {
  if (from >= to) return true;
  uint32_t refLow = uint32_t(ref);
  auto full = [&](uint32_t j) { return ref + uint32_t(x.starts[j] - refLow); };
  // A stretch past 4 GiB without a start kept steps up more than once at
  // the same line.
  for (FileOffset next = FileOffset(x.highCount + 1) << 32; full(to - 1) >= next; next += FileOffset(1) << 32) {
    uint32_t lo = from, hi = to - 1;  // the first entry at or past `next` lies in [lo, hi]
    while (lo < hi) {
      uint32_t mid = lo + (hi - lo) / 2;
      if (full(mid) >= next)
        hi = mid;
      else
        lo = mid + 1;
    }
    void* p = std::realloc(x.highs, (size_t(x.highCount) + 1) * sizeof(uint32_t));
    if (!p) return false;
    x.highs = static_cast<uint32_t*>(p);
    uint64_t line = uint64_t(lo) << x.shift;
    x.highs[x.highCount++] = line > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(line);
  }
  return true;
}

}  // namespace pell::viewer
