// Forced into every GoogleTest build on mingw's win32 thread model, whose
// libstdc++ (GCC 12) has no std::mutex: gtest needs it only for its
// Notification, so supply that one class on a Win32 event.
#pragma once
#if defined(__cplusplus) && defined(__MINGW32__)
#include <bits/c++config.h>
#if !defined(_GLIBCXX_HAS_GTHREADS) && !defined(GTEST_HAS_NOTIFICATION_)
#include <windows.h>
#define GTEST_HAS_NOTIFICATION_ 1
namespace testing::internal {
class Notification {
 public:
  Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~Notification() { CloseHandle(event_); }
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;
  void Notify() { SetEvent(event_); }
  void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

 private:
  HANDLE event_;
};
}  // namespace testing::internal
#endif
#endif
