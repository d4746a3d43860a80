// The viewer against references, in pairs: each pair's two sides alternate
// in one process (machine noise under Wine is large) and their medians are
// compared with the pair's target ratio; the 20 MiB pairs of a few
// milliseconds are judged on the median of each sample's ratio to the
// other side's next.
//   first paint: ListLoad to the end of the first paint of 20 MiB (short
//     lines, one line) against 1 KiB, and 1 KiB against a bare window of
//     this program's own that draws the same rows, one ExtTextOutW each, in
//     the viewer's font, and reads the file, shows the viewer's bars and
//     takes the focus as the viewer must;
//   full index of 20 MiB (the viewer's text model on the mapped file)
//     against one plain read of it;
//   the first paint of 1 KiB with the status line and the gutter against
//     neither;
//   a full repaint and a resize against the bare window's;
//   the index's memory per line, and what else grows with the file;
//   a search for an absent string against a plain scan of the same bytes,
//     once the viewer exports ListSearchTextW;
//   the worst patterns (a long run of "a" then "b", in lines of "a")
//     against an ordinary absent string in the same file;
//   with --scale (or --size), at 100 MiB, 1 GiB and 3 GiB where the disk
//     and the address space allow: the index forced (Ctrl+End) against a
//     memchr line count of the same bytes in a view mapped anew, the
//     background index against the forced one (both from the first paint
//     on), searches against a memchr scan, the memory per line.
// Prints medians in milliseconds, each ratio with its target, "missed" when
// one is missed; exits with 2 when any target is missed, 1 when it cannot
// measure. Usage: viewer_bench [repetitions, 11 at least] [--scale]
//   [--size=MiB] [--shape=short|long]   (lines of about 40 or 1000 bytes)
#include <windows.h>

#include <emmintrin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BuildNames.h"
#include "Lister.h"
#include "ModulePath.h"
#include "Cells.h"
#include "Hex.h"

namespace {

constexpr DWORD kSize = 20u << 20;
constexpr DWORD kSmall = 1024;

template <typename Fn>
Fn Export(HMODULE m, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

double Now() {
  static LARGE_INTEGER freq = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) * 1000.0 / double(freq.QuadPart);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool WriteAll(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  BOOL ok = WriteFile(h, bytes.data(), DWORD(bytes.size()), &put, nullptr);
  CloseHandle(h);
  return ok && put == bytes.size();
}

// Whatever waits for this thread, handled outside the timings.
void Drain() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

// The reference: the whole file into fresh memory, as any program must.
double TimeRead(const std::string& path) {
  double t0 = Now();
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                         nullptr);
  LARGE_INTEGER size;
  GetFileSizeEx(h, &size);
  void* p = VirtualAlloc(nullptr, SIZE_T(size.QuadPart), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  DWORD got = 0;
  ReadFile(h, p, DWORD(size.QuadPart), &got, nullptr);
  CloseHandle(h);
  double t = Now() - t0;
  VirtualFree(p, 0, MEM_RELEASE);
  if (got != size.QuadPart) std::fprintf(stderr, "short read\n");
  return t;
}

// The viewer's whole index of the file, mapped as the viewer maps it.
struct Indexed {
  double ms = 0;
  uint32_t lines = 0;
};

Indexed TimeIndex(const std::string& path) {
  using namespace pell::viewer;
  Indexed r;
  double t0 = Now();
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  LARGE_INTEGER size;
  GetFileSizeEx(h, &size);
  HANDLE m = CreateFileMappingA(h, nullptr, PAGE_READONLY, 0, 0, nullptr);
  void* view = m ? MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0) : nullptr;
  if (m) CloseHandle(m);
  CloseHandle(h);
  Document doc;
  if (view && OpenDocument(static_cast<const uint8_t*>(view), uint32_t(size.QuadPart), doc)) {
    r.lines = LineCount(doc);
    r.ms = Now() - t0;
    CloseDocument(doc);
  } else {
    std::fprintf(stderr, "cannot index %s\n", path.c_str());
  }
  if (view) UnmapViewOfFile(view);
  return r;
}

// Committed private memory of the process: heaps and whatever else the
// viewer allocates, not the mapped file.
double PrivateBytes() {
  double total = 0;
  MEMORY_BASIC_INFORMATION mbi;
  for (char* p = nullptr; VirtualQuery(p, &mbi, sizeof mbi) == sizeof mbi;) {
    if (mbi.State == MEM_COMMIT && mbi.Type == MEM_PRIVATE) total += double(mbi.RegionSize);
    char* next = static_cast<char*>(mbi.BaseAddress) + mbi.RegionSize;
    if (next <= p) break;
    p = next;
  }
  return total;
}

// The bare window: the rows in the given font, one ExtTextOutW each, the
// same styles and colours as the viewer, nothing else.
struct Bare {
  std::vector<std::wstring> rows;
  HFONT font = nullptr;
  int cellHeight = 16;
  // The scroll bars as the viewer's window on the same file shows them,
  // set before the window is first drawn, as the viewer sets its own.
  bool bars = false;
  SCROLLINFO vert{}, horz{};
} g_bare;

// A viewer window's bars, for the bare window to show the same frame.
void CopyBars(HWND viewer) {
  for (SCROLLINFO* si : {&g_bare.vert, &g_bare.horz}) {
    *si = SCROLLINFO{};
    si->cbSize = sizeof *si;
    si->fMask = SIF_ALL;
    GetScrollInfo(viewer, si == &g_bare.vert ? SB_VERT : SB_HORZ, si);
    si->fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  }
  g_bare.bars = true;
}

LRESULT CALLBACK BareProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) return 1;
  if (msg == WM_CREATE && g_bare.bars) {
    SetScrollInfo(w, SB_VERT, &g_bare.vert, FALSE);
    SetScrollInfo(w, SB_HORZ, &g_bare.horz, FALSE);
    return 0;
  }
  if (msg != WM_PAINT) return DefWindowProcW(w, msg, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  HGDIOBJ old = SelectObject(dc, g_bare.font);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  RECT rc;
  GetClientRect(w, &rc);
  int first = ps.rcPaint.top / g_bare.cellHeight;
  int last = (ps.rcPaint.bottom + g_bare.cellHeight - 1) / g_bare.cellHeight;
  for (int r = first < 0 ? 0 : first; r < last; ++r) {
    RECT row{rc.left, r * g_bare.cellHeight, rc.right, (r + 1) * g_bare.cellHeight};
    const std::wstring* text = size_t(r) < g_bare.rows.size() ? &g_bare.rows[size_t(r)] : nullptr;
    ExtTextOutW(dc, 0, row.top, ETO_OPAQUE | ETO_CLIPPED, &row, text ? text->c_str() : L"",
                text ? UINT(text->size()) : 0, nullptr);
  }
  SelectObject(dc, old);
  EndPaint(w, &ps);
  return 0;
}

HWND CreateBare(HWND parent) {
  RECT rc;
  GetClientRect(parent, &rc);
  return CreateWindowExW(0, L"PellBenchBare", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_CLIPSIBLINGS, 0,
                         0, rc.right, rc.bottom, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The first lines of the text, as the viewer shows plain ASCII.
std::vector<std::wstring> FirstRows(const std::string& text, size_t n) {
  std::vector<std::wstring> rows;
  size_t at = 0;
  while (rows.size() < n && at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    size_t content = end > at && text[end - 1] == '\r' ? end - 1 : end;
    rows.emplace_back(text.begin() + long(at), text.begin() + long(content));
    at = end + 1;
  }
  return rows;
}

// The reference of the search: a memchr-style pass over the bytes for the
// first letter in either case.
__attribute__((target("sse2"))) size_t ScanFor(const uint8_t* p, size_t n, uint8_t lower) {
  const __m128i a = _mm_set1_epi8(char(lower)), b = _mm_set1_epi8(char(lower - 32));
  size_t i = 0;
  for (; n - i >= 16; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)))) break;
  }
  for (; i < n; ++i)
    if (p[i] == lower || p[i] == lower - 32) return i;
  return n;
}

// A memchr that any C library has, with SSE2 as the processor allows.
__attribute__((target("sse2"))) const uint8_t* FindByte(const uint8_t* p, size_t n, uint8_t c) {
  const __m128i v = _mm_set1_epi8(char(c));
  size_t i = 0;
  for (; n - i >= 16 && n >= 16; i += 16) {
    unsigned m =
        unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), v)));
    if (m) return p + i + unsigned(__builtin_ctz(m));
  }
  for (; i < n; ++i)
    if (p[i] == c) return p + i;
  return nullptr;
}

// The line ends, counted as a loop of memchr calls finds them.
uint32_t CountLineEnds(const uint8_t* p, size_t n) {
  uint32_t ends = 0;
  for (const uint8_t *at = p, *end = p + n; at < end; ++ends) {
    const uint8_t* lf = FindByte(at, size_t(end - at), '\n');
    if (!lf) break;
    at = lf + 1;
  }
  return ends;
}

struct Pair {
  const char* name;
  const char* sideA;
  const char* sideB;
  double target;
};

bool g_met = true;

// The sides' medians and the ratio judged against the pair's target.
void Report(const Pair& p, double ma, double mb, double ratio) {
  std::printf("%-34s %-16s %9.3f  %-16s %9.3f  ratio %6.3f", p.name, p.sideA, ma, p.sideB, mb, ratio);
  if (p.target > 0) {
    bool met = ratio <= p.target;
    if (!met) g_met = false;
    std::printf("  target <= %g %s\n", p.target, met ? "met" : "missed");
  } else {
    std::printf("  (no target)\n");
  }
  std::fflush(stdout);
}

// Alternates the two sides, each round in the other order, and compares
// their medians.
void Compare(const Pair& p, int reps, const std::function<double()>& a, const std::function<double()>& b) {
  std::vector<double> as, bs;
  for (int r = 0; r < reps; ++r) {
    if (r % 2) {
      bs.push_back(b());
      Drain();
      as.push_back(a());
    } else {
      as.push_back(a());
      Drain();
      bs.push_back(b());
    }
    Drain();
  }
  Report(p, Median(as), Median(bs), Median(as) / Median(bs));
}

// The pairs whose sides differ by a millisecond or less: the sides take
// turns sample by sample, each sample after one of the other side, and the
// pair is judged on the median of each A's ratio to the B right after it,
// so that the machine's pace, which other processes change from one moment
// to the next, is nearly the same for both halves of a ratio. (Rounds in
// turn first would put a side after itself every other round, and whatever
// a switch of sides costs, a window shown or a settings file read anew,
// would then split the ratios in two.) The first rounds warm both sides
// and are not counted.
void CompareRounds(const Pair& p, int rounds, const std::function<double()>& a, const std::function<double()>& b) {
  const int kWarm = 2;
  std::vector<double> as, bs, ratios;
  for (int r = 0; r < kWarm + rounds; ++r) {
    double ta = a();
    Drain();
    double tb = b();
    Drain();
    if (r < kWarm) continue;
    as.push_back(ta);
    bs.push_back(tb);
    ratios.push_back(ta / tb);
  }
  Report(p, Median(as), Median(bs), Median(ratios));
}

// ---- At scale ----------------------------------------------------------
struct Plugin {
  ListLoadProc* load;
  ListCloseWindowProc* close;
  ListSearchTextWProc* search;
  HWND parent;
};

// Short lines as in the 20 MiB file, or lines of about a KiB.
void AppendLines(std::string& out, unsigned& i, size_t upTo, bool longLines) {
  while (out.size() < upTo) {
    out += "line ";
    out += std::to_string(i);
    out.append(longLines ? 900 + i * 2654435761u % 200 : i * 2654435761u % 60, 'x');
    out += i % 3 ? "\r\n" : "\n";
    ++i;
  }
}

// Written in pieces: no 32-bit process holds a whole big file in memory.
bool WriteBig(const std::string& path, uint64_t size, bool longLines) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::string piece;
  unsigned i = 0;
  bool ok = true;
  // Lines are cut only at the file's end: the rest of a piece's last line
  // begins the next piece.
  for (uint64_t written = 0; ok && written < size;) {
    size_t want = size - written < (16u << 20) ? size_t(size - written) : (16u << 20);
    AppendLines(piece, i, want, longLines);
    DWORD put = 0;
    ok = WriteFile(h, piece.data(), DWORD(want), &put, nullptr) && put == want;
    piece.erase(0, want);
    written += want;
  }
  CloseHandle(h);
  return ok;
}

// The file in views of 256 MiB, mapped once and touched once, for the
// references: the same bytes the viewer maps, as warm as its view, in
// pieces that fit beside it. Views that find no room stay unmapped and are
// mapped for each use.
struct Views {
  HANDLE mapping = nullptr;
  std::vector<const uint8_t*> kept;
  std::vector<uint64_t> at;
  std::vector<size_t> size;
  ~Views() {
    for (const uint8_t* v : kept)
      if (v) UnmapViewOfFile(v);
    if (mapping) CloseHandle(mapping);
  }
  bool Open(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER total;
    GetFileSizeEx(h, &total);
    mapping = CreateFileMappingA(h, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(h);
    if (!mapping) return false;
    const uint64_t kView = 256u << 20;
    for (uint64_t a = 0; a < uint64_t(total.QuadPart); a += kView) {
      at.push_back(a);
      size.push_back(size_t(uint64_t(total.QuadPart) - a < kView ? uint64_t(total.QuadPart) - a : kView));
      kept.push_back(
          static_cast<const uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, DWORD(a >> 32), DWORD(a), size.back())));
    }
    return true;
  }
  // Each kept view mapped anew: the bytes stay in the system's cache, but
  // the next reader touches each page first, as the viewer does in a file
  // that ListLoad has just mapped.
  void Remap() {
    for (size_t i = 0; i < kept.size(); ++i) {
      if (!kept[i]) continue;
      UnmapViewOfFile(kept[i]);
      kept[i] =
          static_cast<const uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, DWORD(at[i] >> 32), DWORD(at[i]), size[i]));
    }
  }
  template <typename Use>
  void Each(Use use) const {
    for (size_t i = 0; i < at.size(); ++i) {
      const uint8_t* v = kept[i];
      bool own = !v;
      if (own)
        v = static_cast<const uint8_t*>(
            MapViewOfFile(mapping, FILE_MAP_READ, DWORD(at[i] >> 32), DWORD(at[i]), size[i]));
      if (!v) continue;
      use(v, size[i]);
      if (own) UnmapViewOfFile(v);
    }
  }
};

// Ctrl+End: the whole index, now.
void ForceIndex(HWND w) {
  BYTE keys[256] = {};
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  SendMessageA(w, WM_KEYDOWN, VK_END, 1);
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
}

int BarMax(HWND w) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE;
  GetScrollInfo(w, SB_VERT, &si);
  return si.nMax;
}

// Messages handled as a host's loop would, until the vertical range shows
// every line; false after a minute.
bool PumpUntilIndexed(HWND w, int lines) {
  DWORD until = GetTickCount() + 60000;
  MSG m;
  while (BarMax(w) != lines - 1) {
    if (int(GetTickCount() - until) > 0) return false;
    if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
  }
  return true;
}

void RunAtSize(const Plugin& pl, int reps, uint64_t size, bool longLines, const std::string& dir,
               const std::string& smallPath) {
  double mib = double(size) / double(1u << 20);
  std::string label = mib >= 1024 ? std::to_string(int(mib / 1024)) + " GiB" : std::to_string(int(mib)) + " MiB";
  label += longLines ? " long lines" : " short lines";
  ULARGE_INTEGER freeBytes{};
  GetDiskFreeSpaceExA(dir.c_str(), &freeBytes, nullptr, nullptr);
  if (freeBytes.QuadPart < size + (1ull << 30)) {
    std::printf("%s: skipped, %.1f GiB free on the disk\n", label.c_str(),
                double(freeBytes.QuadPart) / double(1u << 30));
    return;
  }
  if (size >= (4ull << 30)) {
    std::printf("%s: skipped, past the 32-bit offsets of the text model\n", label.c_str());
    return;
  }
  std::string path = dir + "pell-bench-big.txt";
  if (!WriteBig(path, size, longLines)) {
    std::printf("%s: skipped, the file could not be written\n", label.c_str());
    DeleteFileA(path.c_str());
    return;
  }
  Views views;
  views.Open(path);
  uint32_t lines = 0;
  uint8_t lastByte = '\n';
  views.Each([&](const uint8_t* p, size_t n) {  // warms the cache too
    lines += CountLineEnds(p, n);
    lastByte = p[n - 1];
  });
  if (lastByte != '\n') ++lines;
  HWND probe = pl.load(pl.parent, const_cast<char*>(path.c_str()), 16);
  if (probe) ForceIndex(probe);
  int shownLines = probe ? BarMax(probe) + 1 : 0;
  if (probe) pl.close(probe);
  if (shownLines != int(lines)) {
    std::printf("%s: skipped, the viewer %s (%d lines of %u)\n", label.c_str(),
                probe ? "shows another count"
                      : "did not open it: it maps a file in one view, 1 GiB at most,"
                        " and this 32-bit process may lack the room",
                shownLines, lines);
    DeleteFileA(path.c_str());
    return;
  }
  std::printf("%s: %u lines, %zu of %zu views of 256 MiB kept mapped for the references\n", label.c_str(), lines,
              size_t(std::count_if(views.kept.begin(), views.kept.end(), [](const uint8_t* v) { return v; })),
              views.kept.size());
  std::fflush(stdout);
  auto pair = [&](const char* what) {
    static std::string names[16];
    static int next;
    std::string& n = names[next++ & 15];
    n = std::string(what) + ", " + label;
    return n.c_str();
  };
  std::vector<uint8_t> chunk(64u << 20);
  double readMs = 0;
  {
    std::vector<double> t;
    for (int r = 0; r < 3; ++r) {
      double t0 = Now();
      HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
      DWORD got = 0;
      while (ReadFile(h, chunk.data(), DWORD(chunk.size()), &got, nullptr) && got) {
      }
      CloseHandle(h);
      t.push_back(Now() - t0);
    }
    readMs = Median(t);
  }
  std::printf("%-34s %9.3f ms  (warm, into a 64 MiB buffer)\n", pair("plain read"), readMs);
  auto loadPaint = [&](const std::string& file) {
    double t = Now();
    HWND w = pl.load(pl.parent, const_cast<char*>(file.c_str()), 16);
    UpdateWindow(w);
    t = Now() - t;
    pl.close(w);
    Drain();
    return t;
  };
  Compare(
      {pair("first paint"), "big", "1 KiB", 0}, reps, [&] { return loadPaint(path); },
      [&] { return loadPaint(smallPath); });
  auto forced = [&] {
    // No message handled before: the background index would run.
    HWND w = pl.load(pl.parent, const_cast<char*>(path.c_str()), 16);
    UpdateWindow(w);
    double t = Now();
    ForceIndex(w);
    t = Now() - t;
    pl.close(w);
    Drain();
    return t;
  };
  // The same bytes in the state the viewer meets them: cached, in a view
  // mapped anew (a warm view saves the count a fifth of its time).
  auto count = [&] {
    views.Remap();
    double t = Now();
    volatile uint32_t n = 0;
    views.Each([&](const uint8_t* p, size_t k) { n = n + CountLineEnds(p, k); });
    return Now() - t;
  };
  Compare({pair("index forced (Ctrl+End)"), "viewer", "memchr count", 2.0}, reps, forced, count);
  bool pumped = true;
  // From the first paint on, as the forced side: a host's loop paints a
  // new window before the timer that starts the index comes.
  auto background = [&] {
    HWND w = pl.load(pl.parent, const_cast<char*>(path.c_str()), 16);
    UpdateWindow(w);
    double t = Now();
    if (!PumpUntilIndexed(w, int(lines))) pumped = false;
    t = Now() - t;
    pl.close(w);
    Drain();
    return t;
  };
  Compare({pair("index in the background"), "idle loop", "forced", 1.3}, reps, background, forced);
  if (!pumped) {
    std::printf("the background index did not complete within a minute\n");
    g_met = false;
  }

  // Memory: what stays committed once the index is whole, beyond what a
  // window on the 1 KiB file keeps.
  {
    auto held = [&](const std::string& file) {
      Drain();
      double before = PrivateBytes();
      HWND w = pl.load(pl.parent, const_cast<char*>(file.c_str()), 16);
      ForceIndex(w);
      UpdateWindow(w);
      double grown = PrivateBytes() - before;
      pl.close(w);
      return grown;
    };
    std::vector<double> per;
    for (int r = 0; r < 3; ++r) per.push_back((held(path) - held(smallPath)) / double(lines));
    // What a window keeps beside its index, in heap blocks, is not quite
    // what it keeps on the small file: 64 KiB of tolerance.
    double perLine = Median(per), tolerance = 65536.0 / double(lines);
    bool met = perLine <= 4.0 + tolerance;
    if (!met) g_met = false;
    std::printf("%-34s %.3f bytes per line (%.1f MiB), target <= 4 %s\n", pair("memory after the index"), perLine,
                perLine * double(lines) / double(1u << 20), met ? "met" : "missed");
  }

  if (pl.search) {
    HWND viewer = pl.load(pl.parent, const_cast<char*>(path.c_str()), 16);
    ForceIndex(viewer);
    UpdateWindow(viewer);
    Drain();
    wchar_t absent[] = L"Qz absent";  // no q in the file, of either case
    auto search = [&](int flags) {
      return [&, flags] {
        double t = Now();
        pl.search(viewer, absent, flags);
        return Now() - t;
      };
    };
    auto scan = [&](bool anyCase) {
      return [&, anyCase] {
        double t = Now();
        volatile size_t at = 0;
        views.Each([&](const uint8_t* p, size_t n) {
          at = anyCase ? ScanFor(p, n, 'q') : size_t(FindByte(p, n, 'Q') ? 1 : 0);
        });
        (void)at;
        return Now() - t;
      };
    };
    Compare({pair("search absent, any case"), "ListSearchTextW", "memchr scan", 2.0}, reps, search(lcs_findfirst),
            scan(true));
    Compare({pair("search absent, any case, back"), "ListSearchTextW", "memchr scan", 2.0}, reps,
            search(lcs_findfirst | lcs_backwards), scan(true));
    Compare({pair("search absent, match case"), "ListSearchTextW", "memchr scan", 2.0}, reps,
            search(lcs_findfirst | lcs_matchcase), scan(false));
    pl.close(viewer);
    Drain();
  }
  DeleteFileA(path.c_str());
}

// The worst patterns against an ordinary absent one, in 20 MiB of lines of
// "a" (ANSI, then UTF-8 with its BOM): places that almost match everywhere.
void RunWorstPatterns(const Plugin& pl, int reps, const std::string& dir) {
  if (!pl.search) return;
  for (bool utf8 : {false, true}) {
    std::string path = dir + "pell-bench-aaa.txt";
    std::string text = utf8 ? "\xEF\xBB\xBF" : "";
    while (text.size() < kSize) text += std::string(300, 'a') + "\n";
    if (!WriteAll(path, text)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::exit(1);
    }
    HWND viewer = pl.load(pl.parent, const_cast<char*>(path.c_str()), 16);
    ForceIndex(viewer);
    UpdateWindow(viewer);
    Drain();
    std::wstring ordinary = L"Qz absent", p255 = std::wstring(254, L'a') + L"b", p1000 = std::wstring(999, L'a') + L"b";
    auto search = [&](std::wstring& text, int flags) {
      return [&, flags] {
        double t = Now();
        pl.search(viewer, text.data(), flags);
        return Now() - t;
      };
    };
    const char* enc = utf8 ? "UTF-8" : "ANSI";
    static char names[4][80];
    std::snprintf(names[0], 80, "worst 255, 20 MiB, %s any case", enc);
    std::snprintf(names[1], 80, "worst 1000, 20 MiB, %s any case", enc);
    std::snprintf(names[2], 80, "worst 255, 20 MiB, %s, back", enc);
    Compare({names[0], "a*254 b", "ordinary", 3.0}, reps, search(p255, lcs_findfirst), search(ordinary, lcs_findfirst));
    Compare({names[1], "a*999 b", "ordinary", 3.0}, reps, search(p1000, lcs_findfirst),
            search(ordinary, lcs_findfirst));
    Compare({names[2], "a*254 b", "ordinary", 3.0}, reps, search(p255, lcs_findfirst | lcs_backwards),
            search(ordinary, lcs_findfirst | lcs_backwards));
    pl.close(viewer);
    Drain();
    DeleteFileA(path.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Fewer would make the medians a matter of luck under Wine.
  int reps = 11;
  std::vector<uint64_t> sizes;
  bool longLines = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--scale") {
      sizes = {100ull << 20, 1ull << 30, 3ull << 30};
    } else if (a.rfind("--size=", 0) == 0) {
      sizes = {uint64_t(std::atoll(a.c_str() + 7)) << 20};
    } else if (a == "--shape=long") {
      longLines = true;
    } else if (a != "--shape=short") {
      reps = std::max(11, std::atoi(a.c_str()));
    }
  }
  std::string dir = ExeFolderOf();
  HMODULE m = LoadLibraryA((dir + PELL_PLUGIN_FILE).c_str());
  auto load = m ? Export<ListLoadProc*>(m, "ListLoad") : nullptr;
  auto close = m ? Export<ListCloseWindowProc*>(m, "ListCloseWindow") : nullptr;
  auto search = m ? Export<ListSearchTextWProc*>(m, "ListSearchTextW") : nullptr;
  if (!load || !close) {
    std::fprintf(stderr, PELL_PLUGIN_FILE " with ListLoad and ListCloseWindow not found in %s\n", dir.c_str());
    return 1;
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = BareProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = L"PellBenchBare";
  if (!RegisterClassW(&wc)) {
    std::fprintf(stderr, "cannot register the bare window's class\n");
    return 1;
  }
  HWND parent = CreateWindowExA(0, "STATIC", "viewer bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1024, 768, nullptr,
                                nullptr, nullptr, nullptr);

  char tmp[MAX_PATH];
  GetTempPathA(MAX_PATH, tmp);
  std::string shortPath = std::string(tmp) + "pell-bench-short.txt";
  std::string onePath = std::string(tmp) + "pell-bench-oneline.txt";
  std::string smallPath = std::string(tmp) + "pell-bench-small.txt";
  std::string halfPath = std::string(tmp) + "pell-bench-half.txt";
  std::string text;
  text.reserve(kSize + 128);
  for (unsigned i = 0; text.size() < kSize; ++i) {
    text += "line ";
    text += std::to_string(i);
    text.append(i * 2654435761u % 60, 'x');
    text += i % 3 ? "\r\n" : "\n";
  }
  text.resize(kSize);
  // The small file: the same first lines, cut after a line end.
  std::string small = text.substr(0, text.rfind('\n', kSmall) + 1);
  std::string half = text.substr(0, text.rfind('\n', kSize / 2) + 1);
  std::string one(kSize, 'y');
  if (!WriteAll(shortPath, text) || !WriteAll(onePath, one) || !WriteAll(smallPath, small) ||
      !WriteAll(halfPath, half)) {
    std::fprintf(stderr, "cannot write test files in %s\n", tmp);
    return 1;
  }
  one.clear();
  one.shrink_to_fit();

  // The process's first load also registers the class and realises the font.
  TimeRead(shortPath);
  TimeRead(onePath);
  double t0 = Now();
  HWND first = load(parent, const_cast<char*>(shortPath.c_str()), 16);
  if (first) UpdateWindow(first);
  double firstLoad = Now() - t0;
  if (!first) {
    std::fprintf(stderr, "ListLoad failed\n");
    return 1;
  }
  g_bare.font = reinterpret_cast<HFONT>(SendMessageW(first, WM_GETFONT, 0, 0));
  {
    HDC dc = GetDC(first);
    HGDIOBJ old = SelectObject(dc, g_bare.font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(first, dc);
    if (tm.tmHeight > 0) g_bare.cellHeight = tm.tmHeight;
  }
  close(first);
  if (HWND w = load(parent, const_cast<char*>(smallPath.c_str()), 16)) {
    CopyBars(w);
    close(w);
  }
  RECT client;
  GetClientRect(parent, &client);
  const size_t screenRows = size_t(client.bottom / g_bare.cellHeight + 1);
  g_bare.rows = FirstRows(small, screenRows);
  std::printf("first ListLoad+paint in the process (20 MiB, short lines): %.2f ms\n", firstLoad);
  std::printf("%d repetitions, medians in ms, the two sides alternated\n", reps);
  Drain();

  auto loadPaint = [&](const std::string& path) {
    double t = Now();
    HWND w = load(parent, const_cast<char*>(path.c_str()), 16);
    if (!w) {
      std::fprintf(stderr, "ListLoad failed\n");
      std::exit(1);
    }
    UpdateWindow(w);
    t = Now() - t;
    close(w);
    return t;
  };
  // The bare window does what the viewer must do besides its own work: it
  // reads the file, shows the bars as the viewer's window on it does and
  // takes the focus, as a lister's window does.
  auto barePaint = [&] {
    double t = Now();
    HANDLE h = CreateFileA(smallPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    char bytes[2 * kSmall];
    DWORD got = 0;
    ReadFile(h, bytes, sizeof bytes, &got, nullptr);
    CloseHandle(h);
    HWND w = CreateBare(parent);
    SetFocus(w);
    UpdateWindow(w);
    t = Now() - t;
    DestroyWindow(w);
    return t;
  };
  auto small1 = [&] { return loadPaint(smallPath); };
  // Most of a first paint under Wine is the frame's themed scroll bars, on
  // both sides of a pair, and it varies more than the viewer's own work
  // does: these pairs take three times the samples, and so do the repaints
  // and resizes of a few milliseconds, which vary with the display's work.
  // The 1 KiB pairs and the full repaint, whose sides differ by a few
  // percent and are nearest their targets, take twice as many again.
  const int paintReps = 3 * reps, closeReps = 2 * paintReps;
  std::printf("first paint, repaint and resize pairs: %d samples a side (1 KiB, margins, full repaint: %d)\n",
              paintReps, closeReps);
  CompareRounds(
      {"first paint, 20 MiB short lines", "20 MiB", "1 KiB", 1.2}, paintReps, [&] { return loadPaint(shortPath); },
      small1);
  CompareRounds(
      {"first paint, 20 MiB one line", "20 MiB", "1 KiB", 1.2}, paintReps, [&] { return loadPaint(onePath); }, small1);
  CompareRounds({"first paint, 1 KiB", "viewer", "bare window", 1.1}, closeReps, small1, barePaint);
  // The status line and the gutter, shown or not as the settings file says.
  if (auto setParams = Export<ListSetDefaultParamsProc*>(m, "ListSetDefaultParams")) {
    std::string ini = std::string(tmp) + "pell-bench.ini";
    auto margins = [&](bool on) {
      WritePrivateProfileStringA("Pell2", "StatusLine", on ? "1" : "0", ini.c_str());
      WritePrivateProfileStringA("Pell2", "LineNumbers", on ? "1" : "0", ini.c_str());
      ListDefaultParamStruct params{};
      params.size = sizeof params;
      lstrcpynA(params.DefaultIniName, ini.c_str(), sizeof params.DefaultIniName);
      setParams(&params);
      return loadPaint(smallPath);
    };
    CompareRounds(
        {"first paint, 1 KiB, margins", "status+gutter", "neither", 1.05}, closeReps, [&] { return margins(true); },
        [&] { return margins(false); });
    setParams(nullptr);
    DeleteFileA(ini.c_str());
  }

  uint32_t shortLines = 0;
  Compare(
      {"full index, 20 MiB short lines", "index", "read", 1.5}, reps,
      [&] {
        Indexed r = TimeIndex(shortPath);
        shortLines = r.lines;
        return r.ms;
      },
      [&] { return TimeRead(shortPath); });
  Compare(
      {"full index, 20 MiB one line", "index", "read", 1.5}, reps, [&] { return TimeIndex(onePath).ms; },
      [&] { return TimeRead(onePath); });

  {
    g_bare.rows = FirstRows(text.substr(0, 64 * 1024), screenRows);
    HWND viewer = load(parent, const_cast<char*>(shortPath.c_str()), 16);
    CopyBars(viewer);
    HWND bare = CreateBare(parent);
    UpdateWindow(viewer);
    UpdateWindow(bare);
    // Each in front while it paints, the other hidden.
    auto repaint = [&](HWND w, HWND other) {
      ShowWindow(other, SW_HIDE);
      ShowWindow(w, SW_SHOWNA);
      UpdateWindow(w);
      Drain();
      double t = Now();
      InvalidateRect(w, nullptr, FALSE);
      UpdateWindow(w);
      return Now() - t;
    };
    auto resize = [&](HWND w, HWND other) {
      ShowWindow(other, SW_HIDE);
      ShowWindow(w, SW_SHOWNA);
      UpdateWindow(w);
      Drain();
      RECT rc;
      GetClientRect(parent, &rc);
      static int step;
      int shrink = 8 * (1 + (step++ & 7));
      double t = Now();
      SetWindowPos(w, nullptr, 0, 0, rc.right - shrink, rc.bottom - shrink, SWP_NOZORDER | SWP_NOACTIVATE);
      UpdateWindow(w);
      t = Now() - t;
      SetWindowPos(w, nullptr, 0, 0, rc.right, rc.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
      UpdateWindow(w);
      return t;
    };
    CompareRounds(
        {"full repaint, 20 MiB short lines", "viewer", "bare window", 1.2}, closeReps,
        [&] { return repaint(viewer, bare); }, [&] { return repaint(bare, viewer); });
    CompareRounds(
        {"resize, 20 MiB short lines", "viewer", "bare window", 1.2}, paintReps, [&] { return resize(viewer, bare); },
        [&] { return resize(bare, viewer); });

    // ---- Search -------------------------------------------------------
    // An absent string through 20 MiB, case-insensitive, from the top
    // (lcs_findfirst), against a memchr-style scan of the same bytes in
    // memory. Measured as soon as Pell2.wlx exports ListSearchTextW; a
    // search that finds nothing only answers LISTPLUGIN_ERROR (the host
    // tells the user), so nothing here waits for a box.
    if (!search) {
      std::printf("search: not exported\n");
    } else {
      HANDLE h = CreateFileA(shortPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      std::vector<uint8_t> bytes(kSize);
      DWORD got = 0;
      ReadFile(h, bytes.data(), kSize, &got, nullptr);
      CloseHandle(h);
      wchar_t absent[] = L"Qz absent";  // no q in the file, of either case
      // A few milliseconds a side: ten times the samples.
      CompareRounds(
          {"search absent, 20 MiB, any case", "ListSearchTextW", "plain scan", 2.0}, 10 * reps,
          [&] {
            double t = Now();
            search(viewer, absent, lcs_findfirst);
            return Now() - t;
          },
          [&] {
            double t = Now();
            volatile size_t at = ScanFor(bytes.data(), got, 'q');
            (void)at;
            return Now() - t;
          });
    }
    close(viewer);
    DestroyWindow(bare);
    Drain();
  }

  {
    // Only the index may grow with the file, by 4 bytes a line at most:
    // the slope between 10 and 20 MiB of short lines, where what a window
    // costs and the slack of the index's growth cancel out (two pages of
    // tolerance for rounding); and 20 MiB in one line must cost what 1 KiB
    // does. The whole growth over the 1 KiB file is printed beside.
    uint32_t halfLines = TimeIndex(halfPath).lines;
    std::vector<double> perLine, overall, oneExtra;
    for (int r = 0; r < reps; ++r) {
      auto held = [&](const std::string& path) {
        Drain();
        double before = PrivateBytes();
        HWND w = load(parent, const_cast<char*>(path.c_str()), 16);
        BYTE keys[256] = {};
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        SendMessageA(w, WM_KEYDOWN, VK_END, 1);  // completes the index
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
        UpdateWindow(w);
        double grown = PrivateBytes() - before;
        close(w);
        return grown;
      };
      double s = held(smallPath), mid = held(halfPath), big = held(shortPath), oneLine = held(onePath);
      perLine.push_back((big - mid) / double(shortLines - halfLines));
      overall.push_back((big - s) / double(shortLines));
      oneExtra.push_back(oneLine - s);
    }
    double slope = Median(perLine), extra = Median(oneExtra);
    double tolerance = 2.0 * 4096 / double(shortLines - halfLines);
    bool slopeMet = slope <= 4.0 + tolerance, extraMet = extra <= 2.0 * 4096;
    if (!slopeMet || !extraMet) g_met = false;
    std::printf(
        "memory, short lines, 10 to 20 MiB (%u to %u lines): %.3f bytes per line, target <= 4 (+%.3f) %s;"
        " 20 MiB beyond 1 KiB: %.3f bytes per line\n",
        halfLines, shortLines, slope, tolerance, slopeMet ? "met" : "missed", Median(overall));
    std::printf("memory, 20 MiB one line beyond 1 KiB: %.0f bytes, target <= 8192 %s\n", extra,
                extraMet ? "met" : "missed");
  }

  {
    // Not a pair: Ctrl+End, End and the paint there right after ListLoad,
    // which complete the index on demand.
    std::vector<double> jumps;
    for (int r = 0; r < reps; ++r) {
      HWND w = load(parent, const_cast<char*>(shortPath.c_str()), 16);
      UpdateWindow(w);
      BYTE keys[256] = {};
      keys[VK_CONTROL] = 0x80;
      SetKeyboardState(keys);
      double t = Now();
      SendMessageA(w, WM_KEYDOWN, VK_END, 1);
      keys[VK_CONTROL] = 0;
      SetKeyboardState(keys);
      SendMessageA(w, WM_KEYDOWN, VK_END, 1);
      UpdateWindow(w);
      jumps.push_back(Now() - t);
      close(w);
      Drain();
    }
    std::printf("Ctrl+End+End+paint right after ListLoad, 20 MiB short lines: %.2f ms\n", Median(jumps));
  }

  Plugin pl{load, close, search, parent};
  RunWorstPatterns(pl, reps, tmp);
  if (!sizes.empty()) {
    // Its own address space, beyond 2 GiB, for the viewer's one view of the file.
    std::printf("at scale: this bench is large-address-aware; the viewer maps a file in one view\n");
    for (uint64_t size : sizes) RunAtSize(pl, reps, size, longLines, tmp, smallPath);
  }

  DestroyWindow(parent);
  DeleteFileA(shortPath.c_str());
  DeleteFileA(onePath.c_str());
  DeleteFileA(smallPath.c_str());
  DeleteFileA(halfPath.c_str());
  std::printf("targets: %s\n", g_met ? "all met" : "missed");
  std::fflush(stdout);
  return g_met ? 0 : 2;
}
