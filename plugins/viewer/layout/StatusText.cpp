// The status line's words.
#include "StatusText.h"

namespace pell::viewer {

namespace {

// Appends to a text of fixed room, cutting what does not fit.
struct Writer {
  wchar_t* out;
  uint32_t room, n = 0;
  void Put(wchar_t c) {
    if (n + 1 < room) out[n++] = c;
  }
  void Put(const wchar_t* s) {
    for (; s && *s; ++s) Put(*s);
  }
  void Number(uint64_t v) {
    wchar_t digits[kGroupedRoom];
    GroupedNumber(v, digits);
    Put(digits);
  }
  void Gap() {
    if (n) Put(L"   ");
  }
};

// Eight digits, more only past 4 GiB.
void Hex(Writer& w, uint64_t v) {
  wchar_t digits[17];
  int n = 8;
  while (n < 16 && v >> (4 * n)) ++n;
  for (int i = n - 1; i >= 0; --i, v >>= 4) digits[i] = L"0123456789ABCDEF"[v & 15];
  digits[n] = 0;
  w.Put(digits);
}

}  // namespace

uint32_t GroupedNumber(uint64_t n, wchar_t* out) {
  wchar_t back[kGroupedRoom];
  uint32_t k = 0;
  do {
    if (k % 4 == 3) back[k++] = L',';
    back[k++] = wchar_t(L'0' + n % 10);
    n /= 10;
  } while (n);
  for (uint32_t i = 0; i < k; ++i) out[i] = back[k - 1 - i];
  out[k] = 0;
  return k;
}

uint32_t StatusText(const StatusFacts& f, wchar_t* out, uint32_t room) {
  Writer w{out, room};
  if (f.notice && f.notice[0]) w.Put(f.notice);
  w.Gap();
  w.Put(f.name);
  w.Gap();
  if (f.hex) {
    w.Put(L"Offset ");
    Hex(w, f.offset);
  } else {
    w.Put(L"Ln ");
    w.Number(f.line);
    w.Put(L", Col ");
    w.Number(f.column);
  }
  w.Gap();
  uint64_t at = f.position < f.size ? f.position : f.size;
  // Past 2^57 bytes the size is cut to hundredths first, lest the product overflow.
  uint64_t percent = !f.size ? 100 : f.size >> 57 ? at / (f.size / 100) : at * 100 / f.size;
  w.Number(uint32_t(percent));
  w.Put(L'%');
  w.Gap();
  w.Put(f.encoding);
  w.Gap();
  w.Put(f.hex ? L"Hex" : f.wrap ? L"Text, wrap" : L"Text");
  w.Gap();
  if (f.hex) {
    w.Number(f.size);
    w.Put(f.size == 1 ? L" byte" : L" bytes");
  } else {
    w.Number(f.lines);
    if (!f.complete) w.Put(L'+');
    w.Put(f.lines == 1 && f.complete ? L" line" : L" lines");
  }
  out[w.n] = 0;
  return w.n;
}

uint32_t OpenFailureText(const wchar_t* path, const wchar_t* reason, wchar_t* out, uint32_t room) {
  const wchar_t* name = path;
  for (const wchar_t* p = path; *p; ++p)
    if (*p == L'\\' || *p == L'/' || *p == L':') name = p + 1;
  Writer w{out, room};
  w.Put(L"Could not open ");
  w.Put(name);
  // The system's messages end in a period and a line break, and some hold
  // more than one line: they are joined by spaces.
  uint32_t end = 0;
  while (reason && reason[end]) ++end;
  while (end &&
         (reason[end - 1] == L'\r' || reason[end - 1] == L'\n' || reason[end - 1] == L' ' || reason[end - 1] == L'.'))
    --end;
  if (end) w.Put(L": ");
  bool space = false;
  for (uint32_t i = 0; i < end; ++i) {
    bool blank = reason[i] == L'\r' || reason[i] == L'\n' || reason[i] == L' ' || reason[i] == L'\t';
    if (blank) {
      space = true;
      continue;
    }
    if (space) w.Put(L' ');
    space = false;
    w.Put(reason[i]);
  }
  out[w.n] = 0;
  return w.n;
}

}  // namespace pell::viewer
