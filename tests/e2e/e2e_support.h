// What the file-check and placement tests need beyond the driver: boxes that
// follow one another, large sparse files, Pell.ini as text, and rectangles
// seen from outside and from inside the host.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pell_driver.h"

namespace pelltest {

// One key=value line of a section, key and value as written.
using IniEntry = std::pair<std::string, std::string>;

// The entries of one section in file order (names matched without case);
// lines without "=" (comments) are left out.
std::vector<IniEntry> SectionEntries(const std::string& text, const std::string& section);
// The value of one key in a section, or nothing when the key is absent.
std::optional<std::string> IniValue(const std::string& text, const std::string& section,
                                    const std::string& key);
std::vector<std::string> Lines(const std::string& text);  // CRLF or LF ends, ends dropped

RECT WindowRect(HWND w);
// Work area and bounds of the monitor nearest to the rectangle.
MONITORINFO MonitorOf(const RECT& r);
std::string Describe(const RECT& r);

class E2eHost : public HostFixture {
 protected:
  // The next box, once the previous one is gone.
  std::optional<MessageBoxInfo> WaitNextBox(HWND previous);
  static std::vector<int> ButtonIds(const MessageBoxInfo& box);

  // A file of this size in Dir(), sparse, so a 4 GiB file costs nothing.
  void MakeSizedFile(const std::string& name, int64_t size);
  // -1 when missing.
  int64_t FileSize(const std::string& name) const;

  // The main window's normal rectangle as GetWindowPlacement reports it
  // inside the host, turned from workspace into screen coordinates.
  std::optional<RECT> NormalRectFromInside(HWND probe);

  // Starts with the full probe, waits until the plug-in window exists (the
  // show handler, placement and file checks included, is over).
  HWND StartShown(const std::string& commandLine = "\"PellLoader.exe\"", const std::string& currentDir = "");
  // Closes the main window and expects a clean end.
  void CloseAndExpectExitZero(HWND main);

  HWND probe_ = nullptr;
};

}  // namespace pelltest
