#include "waiting.h"

namespace pelltest {

bool WaitUntil(const std::function<bool()>& cond, DWORD ms) {
  DWORD start = GetTickCount();
  for (;;) {
    if (cond()) return true;
    if (GetTickCount() - start > ms) return false;
    // Pumps nothing of ours; just yields between polls.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

}  // namespace pelltest
