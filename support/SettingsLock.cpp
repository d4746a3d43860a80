#include "SettingsLock.h"

namespace support {

namespace {

const DWORD kWaitMs = 4000;
const char kPrefix[] = "PellSettings.";

}  // namespace

// FNV-1a over the upper-cased UTF-16 units, as 8 hexadecimal digits. Two
// files that share a name only wait for each other.
void SettingsLockName(const wchar_t* folder, const wchar_t* file, wchar_t (&name)[kSettingsLockNameSize]) {
  DWORD hash = 2166136261u;
  const wchar_t* parts[] = {folder, file};
  for (const wchar_t* p : parts) {
    for (; *p; ++p) {
      // A character as a pointer's value: upper-cased by itself.
      ULONG_PTR c = reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(*p))));
      hash = (hash ^ (c & 0xFFFF)) * 16777619u;
    }
  }
  int n = 0;
  for (; kPrefix[n]; ++n) name[n] = kPrefix[n];
  for (int shift = 28; shift >= 0; shift -= 4) name[n++] = "0123456789ABCDEF"[(hash >> shift) & 15];
  name[n] = 0;
}

HANDLE LockSettings(const wchar_t* folder, const wchar_t* file) {
  // The folder's long form: a caller given its short one names the same
  // lock. Every short name the system makes holds a tilde, and the long
  // form costs a look at each folder of the path: only such a path is
  // asked for it. One too long for it here goes as it is.
  bool shortName = false;
  for (const wchar_t* p = folder; *p; ++p) shortName = shortName || *p == L'~';
  wchar_t full[1024];
  DWORD n = shortName ? GetLongPathNameW(folder, full, 1024) : 0;
  wchar_t name[kSettingsLockNameSize];
  SettingsLockName(n != 0 && n < 1024 ? full : folder, file, name);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (mutex == nullptr) return nullptr;
  DWORD got = WaitForSingleObject(mutex, kWaitMs);
  if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED) return mutex;
  CloseHandle(mutex);
  return nullptr;
}

void UnlockSettings(HANDLE lock) {
  if (lock == nullptr) return;
  ReleaseMutex(lock);
  CloseHandle(lock);
}

}  // namespace support
