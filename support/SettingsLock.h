#pragma once
// One settings file read or written by one process at a time. Each write
// of a private-profile call rewrites the whole file from what it read: two
// copies closing at once lose each other's lines and tear each other's
// values. A named mutex stands for the file across processes.
#include <windows.h>

namespace support {

// Room for a lock's name, its end included.
inline constexpr int kSettingsLockNameSize = 32;

// The mutex's name for the settings file `file` in `folder` (the path is
// the two texts one after the other): the same for every spelling of the
// path that differs only in the case of its letters, and without
// backslashes, which a mutex name may not hold outside its prefix.
void SettingsLockName(const wchar_t* folder, const wchar_t* file, wchar_t (&name)[kSettingsLockNameSize]);

// Waits a few seconds at most for the file's lock; a lock whose owner died
// is taken over. Null when it was not got: the caller goes on without it,
// a hung copy must not cost the user the settings of this one.
HANDLE LockSettings(const wchar_t* folder, const wchar_t* file);
void UnlockSettings(HANDLE lock);

}  // namespace support
