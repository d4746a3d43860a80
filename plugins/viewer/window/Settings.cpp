// The viewer's section of the host's settings file. The file is the
// user's and may hold anything: a value that is not a small number in its
// range reads as the default.
#include "Settings.h"

#include <windows.h>

#include "SettingsLock.h"
#include "Zoom.h"

namespace pell::viewer {

namespace {

const wchar_t kSection[] = L"Pell2";
constexpr int kMaxDigits = 9;  // no overflow of an int

wchar_t g_ini[MAX_PATH];  // empty: no settings file

void KeyName(const char* key, wchar_t (&out)[32]) {
  int i = 0;
  for (; key[i] && i < 31; ++i) out[i] = wchar_t(static_cast<unsigned char>(key[i]));
  out[i] = 0;
}

// The setting as a number from lo to hi, else `fallback`.
int ReadInt(const char* key, int lo, int hi, int fallback) {
  wchar_t name[32];
  KeyName(key, name);
  wchar_t text[kMaxDigits + 2];
  DWORD n = GetPrivateProfileStringW(kSection, name, L"", text, kMaxDigits + 2, g_ini);
  if (n == 0 || n > kMaxDigits) return fallback;
  int value = 0;
  for (DWORD i = 0; i < n; ++i) {
    if (text[i] < L'0' || text[i] > L'9') return fallback;
    value = value * 10 + (text[i] - L'0');
  }
  return value >= lo && value <= hi ? value : fallback;
}

// The host's other copies share the file; its lock goes by the folder and
// the name in it.
HANDLE Lock() {
  int split = 0;
  for (int i = 0; g_ini[i]; ++i)
    if (g_ini[i] == L'\\' || g_ini[i] == L'/') split = i + 1;
  wchar_t folder[MAX_PATH];
  lstrcpynW(folder, g_ini, split + 1);
  return support::LockSettings(folder, g_ini + split);
}

}  // namespace

void SetSettingsFile(const char* name, size_t room) {
  g_ini[0] = 0;
  if (!name) return;
  size_t length = 0;
  while (length < room && name[length]) ++length;
  if (length == 0 || length >= MAX_PATH) return;
  int n = MultiByteToWideChar(CP_ACP, 0, name, int(length), g_ini, MAX_PATH - 1);
  g_ini[n > 0 ? n : 0] = 0;
}

ViewerSettings LoadSettings() {
  ViewerSettings s;
  if (!g_ini[0]) return s;
  // Another copy may be rewriting the file this moment.
  HANDLE lock = Lock();
  s.wrap = ReadInt(kWrapSetting, 0, 1, 0) == 1;
  s.hex = ReadInt(kModeSetting, 0, 1, 0) == 1;
  s.statusLine = ReadInt(kStatusSetting, 0, 1, 1) == 1;
  s.gutter = ReadInt(kGutterSetting, 0, 1, 0) == 1;
  s.points = ReadInt(kZoomSetting, kMinPoints, kMaxPoints, kDefaultPoints);
  support::UnlockSettings(lock);
  return s;
}

void SaveSetting(const char* key, int value) {
  if (!g_ini[0]) return;
  wchar_t name[32];
  KeyName(key, name);
  wchar_t text[16];
  wsprintfW(text, L"%d", value);
  HANDLE lock = Lock();
  WritePrivateProfileStringW(kSection, name, text, g_ini);
  support::UnlockSettings(lock);
}

}  // namespace pell::viewer
