// The system's text rules, read once into tables.
#include "SystemText.h"

#include <windows.h>

#include "Cells.h"

namespace pell::viewer {

namespace {

// The ANSI and the OEM code page first, then those the user chose.
constexpr int kMaxPages = 40;

struct Page {
  uint32_t id;
  CodePage table;
  bool searchReady;
  uint8_t fold8[256];
  uint8_t word8[256];
  SearchTables view;
};

Page g_pages[kMaxPages];
int g_pageCount;

// The 16-bit half, shared by every code page.
struct Tables {
  char16_t fold16[65536];
  uint8_t word16[65536 / 8];
};

Tables* g_tables;

// The character byte `b` alone stands for in code page `id`; false when it
// stands for none.
bool ByteChar(UINT id, int b, wchar_t& w) {
  char c = char(b);
  w = 0;
  return MultiByteToWideChar(id, MB_ERR_INVALID_CHARS, &c, 1, &w, 1) == 1;
}

char16_t PairOf(uint32_t id, uint8_t lead, uint8_t trail) {
  const char bytes[2] = {char(lead), char(trail)};
  wchar_t w = 0;
  return MultiByteToWideChar(id, MB_ERR_INVALID_CHARS, bytes, 2, &w, 1) == 1 ? char16_t(w) : kInvalid;
}

void BuildCodePage(uint32_t id, CodePage& page) {
  page.id = id;
  CPINFO info{};
  if (GetCPInfo(id, &info) && info.MaxCharSize == 2) {
    for (int r = 0; r + 1 < MAX_LEADBYTES && info.LeadByte[r]; r += 2)
      for (int b = info.LeadByte[r]; b <= info.LeadByte[r + 1]; ++b) page.lead[b] = true;
    page.pair = PairOf;
  }
  page.narrow = !page.pair;
  for (int b = 0; b < 256; ++b) {
    wchar_t w;
    bool one = !page.lead[b] && ByteChar(id, b, w);
    page.single[b] = one ? char16_t(w) : kInvalid;
    // Some single-byte code pages hold combining marks.
    if (one && w >= 0xA0 && CellsOf(w) != 1) page.narrow = false;
  }
}

bool IsWord(const Tables& t, uint32_t c) { return (t.word16[c >> 3] >> (c & 7)) & 1; }

void BuildTables(Tables& t) {
  HANDLE heap = GetProcessHeap();
  WORD* types = static_cast<WORD*>(HeapAlloc(heap, 0, 65536 * sizeof(WORD)));
  for (uint32_t c = 0; c < 65536; ++c) t.fold16[c] = char16_t(c);
  if (types) {
    GetStringTypeW(CT_CTYPE1, reinterpret_cast<const wchar_t*>(t.fold16), 65536, types);
    for (uint32_t c = 0; c < 65536; ++c)
      if ((types[c] & (C1_ALPHA | C1_DIGIT)) || c == '_') t.word16[c >> 3] |= uint8_t(1u << (c & 7));
    HeapFree(heap, 0, types);
  }
  CharUpperBuffW(reinterpret_cast<wchar_t*>(t.fold16), 65536);
  // Neighbouring surrogates in the table are no pairs of the text.
  for (uint32_t c = 0xD800; c <= 0xDFFF; ++c) t.fold16[c] = char16_t(c);
}

void BuildSearch(const Tables& t, Page& p) {
  UINT id = p.id;
  for (int b = 0; b < 256; ++b) {
    wchar_t w;
    char out = 0;
    p.fold8[b] = uint8_t(b);
    p.word8[b] = 0;
    if (!ByteChar(id, b, w)) continue;
    p.word8[b] = IsWord(t, w);
    wchar_t upper = wchar_t(t.fold16[uint16_t(w)]);
    BOOL lossy = FALSE;
    if (WideCharToMultiByte(id, WC_NO_BEST_FIT_CHARS, &upper, 1, &out, 1, nullptr, &lossy) == 1 && !lossy)
      p.fold8[b] = uint8_t(out);
  }
  p.view = {p.fold8, p.word8, t.fold16, t.word16};
  p.searchReady = true;
}

Page& PageOf(uint32_t id) {
  if (!g_pageCount) {
    // The two the viewer starts in keep their places.
    g_pages[0].id = CP_ACP;
    g_pages[1].id = CP_OEMCP;
    BuildCodePage(CP_ACP, g_pages[0].table);
    BuildCodePage(CP_OEMCP, g_pages[1].table);
    g_pageCount = 2;
  }
  for (int i = 0; i < g_pageCount; ++i)
    if (g_pages[i].id == id) return g_pages[i];
  if (g_pageCount == kMaxPages) return g_pages[0];
  Page& p = g_pages[g_pageCount++];
  p.id = id;
  BuildCodePage(id, p.table);
  return p;
}

}  // namespace

const CodePage* CodePageOf(uint32_t id) { return &PageOf(id).table; }

const SearchTables* SearchTablesOf(uint32_t id) {
  if (!g_tables) {
    Tables* t = static_cast<Tables*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Tables)));
    if (!t) return nullptr;
    BuildTables(*t);
    g_tables = t;
  }
  Page& p = PageOf(id);
  if (!p.searchReady) BuildSearch(*g_tables, p);
  return &p.view;
}

void FreeSearchTables() {
  if (g_tables) HeapFree(GetProcessHeap(), 0, g_tables);
  g_tables = nullptr;
  for (int i = 0; i < g_pageCount; ++i) g_pages[i].searchReady = false;
}

}  // namespace pell::viewer
