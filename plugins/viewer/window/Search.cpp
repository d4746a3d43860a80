// Searching a view: the pattern in the file's encoding, the match found
// from the selection on, then selected and shown.
#include "Search.h"

#include "Highlight.h"
#include "Lister.h"
#include "Matcher.h"
#include "Progress.h"
#include "Scoped.h"
#include "FindDodge.h"
#include "Selection.h"
#include "Sync.h"
#include "SystemText.h"

namespace pell::viewer {

namespace {

constexpr uint32_t kMatchContext = 3;  // rows
constexpr DWORD kQuietMs = 200;        // a search shorter than this shows no progress

}  // namespace

int SearchView(View& v, const wchar_t* text, int flags) {
  IndexWholeFile(v);
  const Document& doc = v.file.doc;
  int units = text ? lstrlenW(text) : 0;
  if (units <= 0 || doc.size <= doc.bom) return LISTPLUGIN_ERROR;
  scoped::HeapBuffer<uint8_t> buffer(size_t(units) * 3 + 4);
  uint8_t* bytes = buffer.get();
  if (!bytes) return LISTPLUGIN_ERROR;
  uint32_t size = PatternBytes(v, text, units, bytes);
  bool backwards = flags & lcs_backwards;
  FileOffset from = backwards ? doc.size : doc.bom;
  if (!(flags & lcs_findfirst)) {
    FileOffset start = v.sel.From();
    bool selected = v.sel.anchor != v.sel.caret;
    from = backwards ? start : selected ? start + 1 : start;
  }
  const SearchTables* tables = SearchTablesOf(v.PageId());
  if (!tables) return LISTPLUGIN_ERROR;
  SearchPattern p{bytes, size, (flags & lcs_matchcase) != 0, (flags & lcs_wholewords) != 0, tables, v.layout.page};
  Match m;
  RememberSearch(v, text, p.matchCase, p.wholeWords);
  Progress watch = BeginProgress(v, L"Searching", kQuietMs, true);
  SearchProgress progress{ReportProgress, &watch};
  bool found = size && FindMatch(doc, p, from, backwards, m, &progress);
  EndProgress(watch);
  if (!found) return LISTPLUGIN_ERROR;
  Select(v, m.start, m.end);
  // A match is read with the lines around it, never on the window's edge.
  Reveal(v, m.start, m.end, kMatchContext);
  MoveFinderOffMatch(v, m.start, m.end);
  return LISTPLUGIN_OK;
}

}  // namespace pell::viewer
