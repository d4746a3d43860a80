// Searching a view: the pattern in the file's encoding, the match found
// from the selection on, then selected and shown.
#include "Search.h"

#include "Highlight.h"
#include "Lister.h"
#include "Matcher.h"
#include "Notice.h"
#include "Scoped.h"
#include "FindDodge.h"
#include "Selection.h"
#include "Sync.h"
#include "SystemText.h"

namespace pell::viewer {

namespace {

constexpr uint32_t kMatchContext = 3;  // rows
constexpr DWORD kQuietMs = 200;        // a search shorter than this shows no progress

constexpr DWORD kLookMs = 50;   // between looks for Escape
constexpr DWORD kShowMs = 150;  // between shows of the progress: each repaints the view

struct Watch {
  View* view;
  DWORD began;
  int shown;  // the percentage on the status line, -1 for none
  bool looked;
  DWORD lookedAt;
  DWORD shownAt;
};

// Escape typed while the search runs stops it, and goes no further: it
// would close the host's window. Looking costs a trip to the system that
// can take longer than a few MiB of search: after the first look, one in
// kLookMs.
bool OnSearchProgress(void* context, uint32_t done, uint32_t total) {
  Watch& w = *static_cast<Watch*>(context);
  DWORD now = GetTickCount();
  if (!w.looked || now - w.lookedAt >= kLookMs) {
    w.looked = true;
    w.lookedAt = now;
    MSG m;
    if (PeekMessageW(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) && m.wParam == VK_ESCAPE) {
      PeekMessageW(&m, m.hwnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
      return false;
    }
  }
  if (now - w.began < kQuietMs) return true;
  int percent = total ? int(uint64_t(done) * 100 / total) : 100;
  if (percent != w.shown && (w.shown < 0 || now - w.shownAt >= kShowMs)) {
    wchar_t text[32];
    wsprintfW(text, L"Searching\x2026 %d %%", percent);
    SetNotice(*w.view, text);
    // No message is handled until the search ends.
    UpdateWindow(w.view->wnd);
    w.shown = percent;
    w.shownAt = now;
  }
  return true;
}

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
  uint32_t from = backwards ? doc.size : doc.bom;
  if (!(flags & lcs_findfirst)) {
    uint32_t start = v.sel.From();
    bool selected = v.sel.anchor != v.sel.caret;
    from = backwards ? start : selected ? start + 1 : start;
  }
  const SearchTables* tables = SearchTablesOf(v.PageId());
  if (!tables) return LISTPLUGIN_ERROR;
  SearchPattern p{bytes, size, (flags & lcs_matchcase) != 0, (flags & lcs_wholewords) != 0, tables, v.layout.page};
  Match m;
  RememberSearch(v, text, p.matchCase, p.wholeWords);
  Watch watch{&v, GetTickCount(), -1, false, 0, 0};
  SearchProgress progress{OnSearchProgress, &watch};
  bool found = size && FindMatch(doc, p, from, backwards, m, &progress);
  if (watch.shown >= 0) SetNotice(v, nullptr);
  if (!found) return LISTPLUGIN_ERROR;
  Select(v, m.start, m.end);
  // A match is read with the lines around it, never on the window's edge.
  Reveal(v, m.start, m.end, kMatchContext);
  MoveFinderOffMatch(v, m.start, m.end);
  return LISTPLUGIN_OK;
}

}  // namespace pell::viewer
