#include "waiting.h"

#include <algorithm>

namespace pelltest {

namespace {

// A poll takes about 10 ms. One that took longer than this is time in which
// the whole machine stood still (a virtual machine paused and resumed, its
// clock moved on by the pause): the process waited on could not run either,
// so that time is not counted against it.
constexpr DWORD kLongestStepMs = 1000;

}  // namespace

bool WaitUntil(const std::function<bool()>& cond, DWORD ms) {
  DWORD waited = 0, last = GetTickCount();
  for (;;) {
    if (cond()) return true;
    if (waited > ms) return false;
    // Pumps nothing of ours; just yields between polls.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    const DWORD now = GetTickCount();
    waited += std::min(now - last, kLongestStepMs);
    last = now;
  }
}

}  // namespace pelltest
