#include "Progress.h"

#include "Notice.h"

namespace pell::viewer {

namespace {

// Looking for a key costs a trip to the system that can take longer than a
// few MiB of work: after the first look, one in kLookMs.
constexpr DWORD kLookMs = 50;
constexpr DWORD kShowMs = 150;  // between shows: each redraws the status line

bool EscapeTyped() {
  MSG m;
  if (!PeekMessageW(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) || m.wParam != VK_ESCAPE) return false;
  PeekMessageW(&m, m.hwnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
  return true;
}

}  // namespace

Progress BeginProgress(View& v, const wchar_t* what, DWORD quietMs, bool stoppable) {
  return Progress{&v, what, quietMs, stoppable, GetTickCount(), -1, false, 0, 0};
}

bool StepProgress(Progress& p, uint64_t done, uint64_t total) {
  DWORD now = GetTickCount();
  if (p.stoppable && (!p.looked || now - p.lookedAt >= kLookMs)) {
    p.looked = true;
    p.lookedAt = now;
    if (EscapeTyped()) return false;
  }
  if (now - p.began < p.quietMs) return true;
  int percent = total ? int(done * 100 / total) : 100;
  if (percent != p.shown && (p.shown < 0 || now - p.shownAt >= kShowMs)) {
    wchar_t text[48];
    wsprintfW(text, L"%s\x2026 %d %%", p.what, percent);
    ShowProgressNotice(*p.view, text);
    // No message is handled until the task ends.
    UpdateWindow(p.view->wnd);
    p.shown = percent;
    p.shownAt = now;
  }
  return true;
}

bool ReportProgress(void* context, uint32_t done, uint32_t total) {
  return StepProgress(*static_cast<Progress*>(context), done, total);
}

void EndProgress(Progress& p) {
  if (p.shown >= 0) ShowProgressNotice(*p.view, nullptr);
  p.shown = -1;
}

}  // namespace pell::viewer
