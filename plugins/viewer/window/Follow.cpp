// A file cut under the view, grown, truncated, replaced or deleted.
#include "Follow.h"

#include "Modes.h"
#include "Notice.h"
#include "Relayout.h"
#include "Rows.h"
#include "Scrolling.h"
#include "Sync.h"
#include "WrapRows.h"

namespace pell::viewer {

namespace {

const wchar_t kCutNotice[] = L"The file changed: shown up to where it could be read";
const wchar_t kTruncatedNotice[] = L"The file was truncated: shown again";
const wchar_t kReplacedNotice[] = L"The file was replaced: shown again";
const wchar_t kDeletedNotice[] = L"The file was deleted: shown as it was";

// Old bytes compared with the new ones where a file that was only appended
// to has them unchanged: its start, and the last bytes before its old end.
constexpr uint32_t kSample = 4096;

bool Readable(const MappedFile& f, FileOffset at) {
  volatile uint8_t sink = 0;
  bool held = false;
  bool ok = GuardedRead(GuardFrom(f), GuardSize(f), [&] {
    Span s = SpanAt(FileBytes(f), at, 1);
    held = s.size != 0;
    if (held) sink = s.bytes[0];
  });
  (void)sink;
  return ok && held;
}

// The pages are read from the start up to the file's new end: the first
// that faults, found by halving, ends what can be read.
FileOffset ReadableSize(const MappedFile& f) {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const uint32_t page = system.dwPageSize;
  FileOffset lo = 0, hi = (f.size + page - 1) / page;  // pages [0, lo) read, page hi does not
  if (hi && Readable(f, f.size - 1)) return f.size;
  while (hi - lo > 1) {
    FileOffset mid = lo + (hi - lo) / 2;
    if (Readable(f, mid * page))
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < hi && Readable(f, lo * page)) ++lo;
  FileOffset n = lo * page;
  // The last page reads as zeros past the file's end.
  FileState now = f.path ? StatFile(f.path) : FileState{};
  if (now.exists && now.id == f.id && now.size < n) n = now.size;
  return n < f.size ? n : f.size;
}

// The first byte the top row shows; the start when that cannot be read.
FileOffset TopOffset(View& v) {
  FileOffset at = 0;
  if (!GuardedRead(GuardFrom(v.file), GuardSize(v.file), [&] { at = TopByte(v.layout); })) at = 0;
  return at;
}

bool SameBytes(const MappedFile& a, const MappedFile& b, FileOffset from, uint32_t n) {
  uint8_t x[kSample], y[kSample];
  bool read = false;
  bool ok = GuardedRead(GuardFrom(a), GuardSize(a), [&] { read = CopyBytes(FileBytes(a), from, n, x); });
  return ok && read && CopyBytes(FileBytes(b), from, n, y) && memcmp(x, y, n) == 0;
}

// Whether `now` holds the shown bytes first, unchanged where it is likely
// to differ had the file been written again.
bool OnlyAppended(const MappedFile& shown, const MappedFile& now) {
  FileOffset n = shown.size;
  uint32_t head = n < kSample ? uint32_t(n) : kSample;
  return SameBytes(shown, now, 0, head) && SameBytes(shown, now, n - head, head);
}

// The file as it is now, shown from its new content.
void ShowAnew(View& v, const wchar_t* notice) {
  MappedFile f;
  if (!MapFile(v.file.path, f)) return;
  if (!ShowAgain(v, f, TopOffset(v))) {
    FreeFile(f);
    return;
  }
  SetNotice(v, notice);
}

bool AtEnd(Layout& l) { return IndexComplete(*l.doc) && l.top >= MaxTop(l); }

// The bytes appended are indexed from where the index ended; a view at the
// end stays there.
void ShowAppended(View& v) {
  MappedFile f;
  if (!MapFile(v.file.path, f)) return;
  if (f.size <= v.file.size || !(f.id == v.file.id)) {
    FreeFile(f);
    return;
  }
  if (!OnlyAppended(v.file, f)) {
    if (ShowAgain(v, f, TopOffset(v)))
      SetNotice(v, kReplacedNotice);
    else
      FreeFile(f);
    return;
  }
  Layout& l = v.layout;
  bool atEnd = AtEnd(l);
  FileOffset top = TopOffset(v);
  if (!GrowDocument(v.file.doc, FileBytes(f))) {
    if (!ShowAgain(v, f, top)) FreeFile(f);
    return;
  }
  f.doc = v.file.doc;
  FreeMapping(v.file);
  v.file = f;
  if (l.wrap.on && !l.hex) {
    FreeWrapRows(l.wrap);
    Rewrap(l);
    l.top = RowOfOffset(l, top);
  }
  l.damage.bars |= kBoth;
  l.damage.fromRow = 0;
  if (atEnd) {
    CompleteIndex(l);
    ScrollTo(l, MaxTop(l), l.left);
  }
  TakeDamage(v);
  StartIndexing(v);
}

}  // namespace

void ShowReadablePart(View& v) {
  FileOffset top = TopOffset(v);
  // Reading the part again may meet a page that went since.
  for (int tries = 0; tries < 3; ++tries) {
    MappedFile cut = v.file;
    cut.doc = Document{};
    cut.size = ReadableSize(v.file);
    bool shown = false;
    if (GuardedRead(GuardFrom(cut), GuardSize(cut), [&] { shown = ShowAgain(v, cut, top); })) {
      if (shown) SetNotice(v, kCutNotice);
      return;
    }
  }
}

void StartFollowing(View& v) {
  if (v.file.path) SetTimer(v.wnd, kFollowTimer, kFollowTick, nullptr);
}

void OnFollowTimer(View& v) {
  MappedFile& f = v.file;
  if (!f.path) return;
  FileState now = StatFile(f.path);
  if (!now.exists) {
    if (now.missing && !f.gone) {
      f.gone = true;
      SetNotice(v, kDeletedNotice);
    }
    return;
  }
  f.gone = false;
  if (!(now.id == f.id))
    ShowAnew(v, kReplacedNotice);
  else if (now.size < f.size)
    ShowAnew(v, kTruncatedNotice);
  else if (now.size > f.size)
    ShowAppended(v);
}

}  // namespace pell::viewer
