// A long task's progress on the status line, for the tasks that hold the
// window's thread: shown once the task has taken longer than a user waits
// unawares, and Escape typed meanwhile stops the tasks that can stop.
#pragma once

#include "View.h"

namespace pell::viewer {

struct Progress {
  View* view;
  const wchar_t* what;  // "Searching", "Indexing": the word before the percentage
  DWORD quietMs;        // no word for a task shorter than this
  bool stoppable;
  DWORD began;
  int shown;  // the percentage on the status line, -1 for none
  bool looked;
  DWORD lookedAt;
  DWORD shownAt;
};

Progress BeginProgress(View& v, const wchar_t* what, DWORD quietMs, bool stoppable);
// False once Escape was typed, for a stoppable task: the key is taken, as
// it would otherwise close the host's window.
bool StepProgress(Progress& p, uint64_t done, uint64_t total);
// Clears the word, if one was shown.
void EndProgress(Progress& p);
// A pure task's reports (`context`: the Progress) shown as the steps above.
bool ReportProgress(void* context, uint32_t done, uint32_t total);

}  // namespace pell::viewer
