// The window kept in step with its layout: the damage shown, the scroll
// bars set, the geometry measured, and the index grown on the window's
// timer.
#pragma once

#include "Progress.h"
#include "View.h"

namespace pell::viewer {

// Shows what the layout changed since the last call: rows invalidated or
// scrolled, scroll bars set. `frameRepaints`: the frame, bars included, is
// drawn anyway. `barsLater`: a move taken right after sets the bars, once.
void TakeDamage(View& v, bool frameRepaints = false, bool barsLater = false);
// Moves the view's top row and left column, and shows the move.
void ScrollView(View& v, int64_t top, int64_t left);
// The client's size in whole cells, given to the layout.
void Resize(View& v, bool frameRepaints = false);

// Completes the index now, for what needs every line (the far ends, a
// search, the selection's keys and its text, wrapped rows), and shows what
// it found; an index that takes longer than kIndexQuietMs shows its
// progress on the status line. With `scrollFollows` the scroll bars wait
// for the ScrollView that comes next.
inline constexpr DWORD kIndexQuietMs = 100;
void IndexWholeFile(View& v, bool scrollFollows = false);

// Runs a change of the layout that may wrap every line, showing its
// progress when that takes as long.
template <typename Change>
void WithWrapProgress(View& v, Change change) {
  Progress p = BeginProgress(v, L"Wrapping", kIndexQuietMs, false);
  TaskProgress told{ReportProgress, &p};
  v.layout.progress = &told;
  change();
  v.layout.progress = nullptr;
  EndProgress(p);
}

// The rest of the index in slices of bounded steps, started by the window's
// timer, which comes only when no input and no paint waits, and chained by
// a message of the window's own while nothing else waits.
inline constexpr UINT_PTR kIndexTimer = 1;
inline constexpr UINT kIndexMore = WM_USER + 0x1D0;
inline constexpr LONGLONG kIndexSliceMs = 12;
inline constexpr DWORD kIndexBarsMs = 250;
void StartIndexing(View& v);
void OnIndexTimer(View& v);

}  // namespace pell::viewer
