/*
 * Parses ini text, measures windows, makes files of a given size and brings the host to a known
 * state for the end-to-end tests. Lines feeds SectionEntries, which feeds IniValue; they work on
 * text alone, so the test reads the ini file first. NormalRectFromInside needs a live probe
 * window: it has the probe report the placement, then takes the newest such line from the log.
 * StartShown leaves a probe window in probe_.
 */
#include "e2e_support.h"

#include <winioctl.h>

#include <algorithm>
#include <cstdio>

namespace pelltest {
namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  // A string of blanks alone finds no first character and gives an empty result. For " Left " b is
  // 1 and e is 4, so 4 characters are kept.
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(),
                                                static_cast<int>(a.size()), b.data(),
                                                static_cast<int>(b.size())) == CSTR_EQUAL;
}

}  // namespace

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    // After a final line break start equals the size, so no extra empty line is added; blank lines
    // in between are kept.
    start = end + 1;
  }
  return out;
}

std::vector<IniEntry> SectionEntries(const std::string& text, const std::string& section) {
  std::vector<IniEntry> out;
  bool inside = false;
  for (const std::string& raw : Lines(text)) {
    std::string line = Trim(raw);
    if (!line.empty() && line.front() == '[') {
      size_t close = line.find(']');
      // A header without ] ends the section before it, and a second header of the same name adds
      // to the same result.
      inside = close != std::string::npos && SameName(Trim(line.substr(1, close - 1)), section);
      continue;
    }
    size_t eq = line.find('=');
    if (!inside || eq == std::string::npos || line[0] == ';') continue;
    out.emplace_back(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
  }
  return out;
}

std::optional<std::string> IniValue(const std::string& text, const std::string& section, const std::string& key) {
  for (const IniEntry& e : SectionEntries(text, section))
    if (SameName(e.first, key)) return e.second;
  return std::nullopt;
}

RECT WindowRect(HWND w) {
  RECT r{};
  GetWindowRect(w, &r);
  return r;
}

MONITORINFO MonitorOf(const RECT& r) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoA(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info);
  return info;
}

std::string Describe(const RECT& r) {
  char buf[96];
  snprintf(buf, sizeof buf, "(%ld,%ld)-(%ld,%ld) %ldx%ld", r.left, r.top, r.right, r.bottom, r.right - r.left,
           r.bottom - r.top);
  return buf;
}

std::optional<MessageBoxInfo> E2eHost::WaitNextBox(HWND previous) {
  // Without this wait the old box could be found again and taken for the new one. The end of the
  // host also ends the wait.
  if (!WaitUntil([&] { return !IsWindow(previous) || !Running(); })) return std::nullopt;
  return WaitMessageBox();
}

std::vector<int> E2eHost::ButtonIds(const MessageBoxInfo& box) {
  std::vector<int> ids;
  for (const Button& b : box.buttons) ids.push_back(b.id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

void E2eHost::MakeSizedFile(const std::string& name, int64_t size) {
  std::string path = Dir() + name;
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
  DWORD unused = 0;
  // Where the volume cannot do sparse files the length is still right, only slower.
  DeviceIoControl(f, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &unused, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = size;
  BOOL ok = SetFilePointerEx(f, end, nullptr, FILE_BEGIN) && SetEndOfFile(f);
  // Closed before the assertion below can return. The file was opened without sharing, so an open
  // handle would keep the host from reading it.
  CloseHandle(f);
  ASSERT_TRUE(ok) << "cannot size " << path << ": " << GetLastError();
  ASSERT_EQ(FileSize(name), size);
}

int64_t E2eHost::FileSize(const std::string& name) const {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA((Dir() + name).c_str(), GetFileExInfoStandard, &data)) return -1;
  // The high half is widened before the shift: 4 GiB + 16 arrives as high 1 and low 16 and gives
  // 4294967312.
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::optional<RECT> E2eHost::NormalRectFromInside(HWND probe) {
  if (!SendProbe(probe, kProbeReport)) return std::nullopt;
  auto reports = Log("placement");
  if (reports.empty() || reports.back().Get("ok") != "1") return std::nullopt;
  const LogLine& p = reports.back();
  RECT r{static_cast<LONG>(p.Int("left")), static_cast<LONG>(p.Int("top")), static_cast<LONG>(p.Int("right")),
         static_cast<LONG>(p.Int("bottom"))};
  MONITORINFO m = MonitorOf(r);
  // Workspace coordinates count from the corner of the work area. With a 40-pixel bar along the
  // top of the monitor the offset is 0,40, so a reported top of 100 becomes 140; a bar at the
  // bottom shifts nothing.
  OffsetRect(&r, m.rcWork.left - m.rcMonitor.left, m.rcWork.top - m.rcMonitor.top);
  return r;
}

HWND E2eHost::StartShown(const std::string& commandLine, const std::string& currentDir) {
  InstallPlugin(Plugin::Full);
  Start(commandLine, currentDir);
  HWND main = WaitMainWindow();
  if (main) probe_ = WaitProbeWindow(main);
  if (!main || !probe_) {
    ADD_FAILURE() << "host did not show the plug-in window";
    return nullptr;
  }
  return main;
}

void E2eHost::CloseAndExpectExitZero(HWND main) {
  Close(main);
  EXPECT_EQ(WaitExit(), 0);
}

}  // namespace pelltest
