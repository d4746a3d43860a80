// Finding text on the window's side: the system's case and word rules as
// tables for the text model, the pattern in the file's encoding, and the
// match selected and shown.
#include "Lister.h"
#include "Search.h"
#include "View.h"

namespace pell::viewer {

namespace {

// The 8-bit half for the ANSI and for the OEM code page.
struct Tables {
  char16_t fold16[65536];
  // One bit per UTF-16 unit, 8192 bytes in all.
  uint8_t word16[65536 / 8];
  uint8_t fold8[2][256];
  uint8_t word8[2][256];
  // These point into the arrays above, so a Tables must stay where it was built.
  SearchTables view[2];
};

// Built by the first search, then shared by all views until FreeSearchTables.
Tables* gTables;

// For 'A', 0x41, this reads bit 1 of byte 8.
bool IsWord(const Tables& t, uint32_t c) { return (t.word16[c >> 3] >> (c & 7)) & 1; }

void Build(Tables& t) {
  HANDLE heap = GetProcessHeap();
  WORD* types = static_cast<WORD*>(HeapAlloc(heap, 0, 65536 * sizeof(WORD)));
  // The identity table serves as input to GetStringTypeW and is then uppercased in place, so the
  // types must be read before CharUpperBuffW runs.
  for (uint32_t c = 0; c < 65536; ++c) t.fold16[c] = char16_t(c);
  // Without this memory word16 stays zero and no character counts as part of a word; case folding
  // still works.
  if (types) {
    GetStringTypeW(CT_CTYPE1, reinterpret_cast<const wchar_t*>(t.fold16), 65536, types);
    for (uint32_t c = 0; c < 65536; ++c)
      if ((types[c] & (C1_ALPHA | C1_DIGIT)) || c == '_') t.word16[c >> 3] |= uint8_t(1u << (c & 7));
    HeapFree(heap, 0, types);
  }
  CharUpperBuffW(reinterpret_cast<wchar_t*>(t.fold16), 65536);
  // Neighbouring surrogates in the table are no pairs of the text.
  for (uint32_t c = 0xD800; c <= 0xDFFF; ++c) t.fold16[c] = char16_t(c);
  for (int page = 0; page < 2; ++page) {
    UINT id = page ? CP_OEMCP : CP_ACP;
    for (int b = 0; b < 256; ++b) {
      char in = char(b), out = 0;
      wchar_t w = 0;
      // Defaults for a byte that is no character by itself, such as a lead byte of a double-byte
      // code page: it folds to itself and is no word character.
      t.fold8[page][b] = uint8_t(b);
      t.word8[page][b] = 0;
      if (MultiByteToWideChar(id, MB_ERR_INVALID_CHARS, &in, 1, &w, 1) != 1) continue;
      t.word8[page][b] = IsWord(t, w);
      wchar_t upper = wchar_t(t.fold16[uint16_t(w)]);
      BOOL lossy = FALSE;
      // When the page has no single byte for the uppercase form, the byte keeps folding to itself.
      if (WideCharToMultiByte(id, WC_NO_BEST_FIT_CHARS, &upper, 1, &out, 1, nullptr, &lossy) == 1 && !lossy)
        t.fold8[page][b] = uint8_t(out);
    }
    t.view[page] = {t.fold8[page], t.word8[page], t.fold16, t.word16};
  }
}

}  // namespace

// Null when memory runs out.
const SearchTables* TheSearchTables(const View& v) {
  if (!gTables) {
    Tables* t = static_cast<Tables*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Tables)));
    if (!t) return nullptr;
    Build(*t);
    // Stored only once built, so a failed allocation leaves null and the next search tries again.
    gTables = t;
  }
  return &gTables->view[v.charset == Charset::Oem ? 1 : 0];
}

void FreeSearchTables() {
  if (gTables) HeapFree(GetProcessHeap(), 0, gTables);
  gTables = nullptr;
}

int SearchView(View& v, const wchar_t* text, int flags) {
  FinishIndex(v);
  const Document& doc = v.file.doc;
  int units = text ? lstrlenW(text) : 0;
  if (units <= 0 || doc.size <= doc.bom) return LISTPLUGIN_ERROR;
  HANDLE heap = GetProcessHeap();
  // A UTF-16 unit needs at most three bytes in UTF-8, and a surrogate pair four for its two units.
  // Five units get 19 bytes.
  uint8_t* bytes = static_cast<uint8_t*>(HeapAlloc(heap, 0, size_t(units) * 3 + 4));
  if (!bytes) return LISTPLUGIN_ERROR;
  uint32_t size = 0;
  if (doc.encoding == Encoding::Ansi) {
    // A character the code page lacks is nowhere in the file.
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(CodePageTable(v)->id, WC_NO_BEST_FIT_CHARS, text, units, reinterpret_cast<char*>(bytes),
                                units * 3, nullptr, &lossy);
    // Size 0 marks text that cannot be converted; the search below is then skipped and reports an
    // error.
    size = n > 0 && !lossy ? uint32_t(n) : 0;
  } else {
    size = EncodeText(reinterpret_cast<const char16_t*>(text), uint32_t(units), doc.encoding, bytes);
  }
  bool backwards = flags & lcs_backwards;
  uint32_t from = backwards ? doc.size : doc.bom;
  if (!(flags & lcs_findfirst)) {
    uint32_t start = v.sel.anchor < v.sel.caret ? v.sel.anchor : v.sel.caret;
    bool selected = v.sel.anchor != v.sel.caret;
    // With 10 to 14 selected, a forward search starts at 11, so it does not find the same match
    // again, and a backward one at 10. A bare caret is itself the start.
    from = backwards ? start : selected ? start + 1 : start;
  }
  const SearchTables* tables = TheSearchTables(v);
  if (!tables) {
    HeapFree(heap, 0, bytes);
    return LISTPLUGIN_ERROR;
  }
  SearchPattern p{bytes, size, (flags & lcs_matchcase) != 0, (flags & lcs_wholewords) != 0, tables,
                  CodePageTable(v)};
  Match m;
  bool found = size && FindMatch(doc, p, from, backwards, m);
  // The pattern only borrows these bytes, so they are freed after FindMatch; the match is kept as
  // offsets into the document.
  HeapFree(heap, 0, bytes);
  if (!found) return LISTPLUGIN_ERROR;
  // The selection is also the search's memory: the next call without lcs_findfirst goes on from
  // it.
  Select(v, m.start, m.end);
  RevealRange(v, m.start, m.end);
  return LISTPLUGIN_OK;
}

}  // namespace pell::viewer
