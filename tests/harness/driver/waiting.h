// Waiting on a condition, never on the clock alone.
#pragma once
#include <windows.h>

#include <functional>

namespace pelltest {

// Long enough for a cold Wine start, short enough that a hang fails fast.
inline constexpr DWORD kTimeoutMs = 15000;

// Polls cond with short waits until it holds or ms pass, in the time the
// waiter itself saw pass: a pause of the whole machine counts for little.
bool WaitUntil(const std::function<bool()>& cond, DWORD ms = kTimeoutMs);

}  // namespace pelltest
