// The view follows its file: bytes read under a guard, so that a file cut
// under its mapped view is shown up to where it can still be read, and a
// look at the file on a timer that shows what was appended, or the file
// again once it was truncated or replaced, and says so.
#pragma once

#include "ReadGuard.h"
#include "View.h"

namespace pell::viewer {

// The file was cut under its view: it is shown up to where it can be read.
void ShowReadablePart(View& v);

// Runs `f`, which may read the view's bytes; when the file was cut under
// them, shows what can still be read and runs `f` once more on that. False
// when it faulted: `f` did not end.
template <typename F>
bool OnViewBytes(View& v, F&& f) {
  for (int tries = 0; tries < 2; ++tries) {
    if (GuardedRead(GuardFrom(v.file), GuardSize(v.file), f)) return true;
    ShowReadablePart(v);
  }
  return false;
}

inline constexpr UINT_PTR kFollowTimer = 24;
inline constexpr UINT kFollowTick = 500;  // ms
void StartFollowing(View& v);
void OnFollowTimer(View& v);

}  // namespace pell::viewer
