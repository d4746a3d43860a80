// Drives a real PellLoader.exe from a fresh folder of its own: installs a
// probe plug-in, starts the exe with an exact command line, finds and answers
// its windows and message boxes, and reads the probe's log.
//
// Environment: PELL_HOST_EXE (a Windows path) tests another build of the
// exe; PELL_KEEP_TEMP keeps each test's folder under the temp folder.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "probe_protocol.h"

namespace pelltest {

// Long enough for a cold Wine start, short enough that a hang fails fast.
inline constexpr DWORD kTimeoutMs = 15000;

enum class Plugin {
  None,        // no Pell2.wlx at all
  Full,        // probe with every export
  NoClose,     // probe without ListCloseWindow
  NoOpen,      // probe without ListOpnFile
  NoLoad,      // probe without ListLoad
  Folder,      // a folder named Pell2.wlx
  NotLibrary,  // a text file named Pell2.wlx
  Viewer,      // the built-in viewer of this build
};

enum class IconKind { None, Error, Question, Warning, Information, Unknown };
const char* ToString(IconKind kind);

struct Button {
  int id;
  std::string text;
};

struct MessageBoxInfo {
  HWND hwnd = nullptr;
  std::string caption;
  std::string text;  // bytes of the box's text control, CRs kept
  HWND owner = nullptr;
  std::vector<Button> buttons;  // visible buttons, in z-order
};

// One line of probe.log: "event key=value key="quoted \x0D value" ...".
struct LogLine {
  std::string event;
  std::map<std::string, std::string> fields;  // quoted values unescaped
  std::string raw;
  bool Has(const std::string& key) const { return fields.count(key) != 0; }
  std::string Get(const std::string& key) const;
  long long Int(const std::string& key) const;  // decimal or 0x hex
};
std::vector<LogLine> ParseLog(const std::string& text);

// A handle as the probe logs it (%p), for comparison with a log field.
std::string HandleText(HWND w);

// Polls cond with short waits until it holds or ms pass.
bool WaitUntil(const std::function<bool()>& cond, DWORD ms = kTimeoutMs);

// Reads which standard icon a message box shows by comparing its icon's
// pixels on screen with the system icons drawn on the same background.
IconKind ReadIconKind(HWND box);

// Visible top-level dialog boxes of a process, and what a box shows.
std::vector<HWND> MessageBoxesOf(DWORD pid);
MessageBoxInfo ReadMessageBox(HWND box);
void AnswerMessageBox(HWND box, int id);

std::string WindowText(HWND w);
std::string ClassName(HWND w);
RECT ClientRect(HWND w);
// Outer rectangle of child in its parent's client coordinates.
RECT RectInParent(HWND child);

// The folder of the running test exe (beside it: PellLoader.exe, probes\).
std::string BinFolder();

// The Unix path Wine maps a Windows path to; empty when there is none.
std::string UnixPath(const std::string& windowsPath);

// What a Linux command run through Wine printed and returned.
struct UnixRun {
  int code = -1;
  std::string output;  // stdout and stderr together
};

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The test's own folder, holding PellLoader.exe; ends with a backslash.
  const std::string& Dir() const { return dir_; }
  std::string ExePath() const { return dir_ + "PellLoader.exe"; }
  std::string PluginPath() const { return dir_ + "Pell2.wlx"; }

  void InstallPlugin(Plugin plugin);
  // probe.cfg beside the plug-in, one key=value per line.
  void WriteConfig(const std::string& lines);
  void WriteFile(const std::string& name, const std::string& bytes);
  bool FileExists(const std::string& name) const;
  std::string ReadFile(const std::string& name) const;

  // Starts the exe in Dir() with this exact command-line text; the current
  // folder is Dir() unless one is given.
  void Start(const std::string& commandLine, const std::string& currentDir = "");
  DWORD Pid() const { return pi_.dwProcessId; }
  bool Running() const;

  // Top-level PellForm window of the process; null on timeout.
  HWND WaitMainWindow(DWORD ms = kTimeoutMs);
  // A visible top-level dialog box of the process.
  std::optional<MessageBoxInfo> WaitMessageBox(DWORD ms = kTimeoutMs);
  // Every visible top-level dialog box of the process right now.
  std::vector<HWND> MessageBoxes() const;
  void Answer(const MessageBoxInfo& box, int id);

  // The paths of the next drop that the probe builds (kProbeDrop).
  void WriteDropList(const std::vector<std::string>& paths);

  // Runs a shell script on the Linux side (Wine starts Unix binaries but
  // gives no handle for them, so completion is seen through a file in Dir());
  // nothing when it did not finish within ms.
  std::optional<UnixRun> RunUnix(const std::string& script, DWORD ms = kTimeoutMs);

  // The probe's window inside the main window; null on timeout.
  HWND WaitProbeWindow(HWND main, DWORD ms = kTimeoutMs);
  // Sends a driver message to the probe window; true when it acknowledged.
  bool SendProbe(HWND probe, UINT message);

  void Close(HWND main) { PostMessageA(main, WM_CLOSE, 0, 0); }
  // The exit code, or -1 when the process did not end in time.
  long WaitExit(DWORD ms = kTimeoutMs);

  std::vector<LogLine> Log() const;
  std::vector<LogLine> Log(const std::string& event) const;
  // Waits until the log holds a line of this event.
  std::optional<LogLine> WaitLog(const std::string& event, DWORD ms = kTimeoutMs) const;

 private:
  std::string dir_;
  PROCESS_INFORMATION pi_{};
};

}  // namespace pelltest
