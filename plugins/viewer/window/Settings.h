// The viewer's section of the host's settings file.
#pragma once

#include <cstddef>

namespace pell::viewer {

struct ViewerSettings {
  bool wrap = false;
  bool hex = false;
  bool statusLine = true, gutter = false;
  int points = 10;  // the font's size
};
inline constexpr char kWrapSetting[] = "Wrap";           // 0 or 1
inline constexpr char kModeSetting[] = "Mode";           // 0 text, 1 hex
inline constexpr char kStatusSetting[] = "StatusLine";   // 0 or 1
inline constexpr char kGutterSetting[] = "LineNumbers";  // 0 or 1
// The file's name in the ANSI code page, at most `room` bytes, not
// necessarily ended; empty or null: no settings file.
void SetSettingsFile(const char* name, size_t room);
// The settings as the file has them now; defaults without a file.
ViewerSettings LoadSettings();
// Writes one setting at once; nothing without a file.
void SaveSetting(const char* key, int value);

}  // namespace pell::viewer
