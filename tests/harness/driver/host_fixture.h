// Drives a real PellLoader.exe from a fresh folder of its own: installs a
// plug-in (a probe or the built-in viewer), starts the exe with an exact
// command line, finds and answers its windows and message boxes, and reads
// the probe's log.
//
// Environment: PELL_HOST_EXE (a Windows path; PELL_HOST_EXE64 for the 64-bit
// tests) tests another build of the exe; PELL_KEEP_TEMP keeps each test's
// folder under the temp folder.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BuildNames.h"
#include "case_name.h"
#include "host_agent.h"
#include "probe_log.h"
#include "probe_protocol.h"
#include "screen_pixels.h"
#include "waiting.h"
#include "window_query.h"

namespace pelltest {

enum class Plugin {
  None,           // no Pell2.wlx at all
  Full,           // probe with every export
  NoClose,        // probe without ListCloseWindow
  NoOpen,         // probe without ListOpnFile
  NoLoad,         // probe without ListLoad
  Lister,         // probe with the optional entry points of the interface, without ListOpnFile
  ListerAnsi,     // the same without ListSearchTextW
  ListerDialog,   // the same as Lister with ListSearchDialog
  ListerNoNext,   // the same as Lister without ListLoadNext
  NoOpenNoClose,  // probe without ListOpnFile and ListCloseWindow
  Folder,         // a folder named Pell2.wlx
  NotLibrary,     // a text file named Pell2.wlx
  Viewer,         // the built-in viewer of this build
};

// The command line of a start without a file.
inline const std::string kPlainStart = "\"PellLoader.exe\"";

// The host's kinds of box: an error (OK alone, error icon), the question
// whether to create a missing file (OK and Cancel, question icon), and a
// notice (OK alone, information icon).
enum class BoxKind { Error, Question, Information };

struct ExpectedBox {
  BoxKind kind;
  std::string text;  // exact bytes, CRs kept
  HWND owner;        // null for a box that holds the task
};

class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // --- The test's folder ---------------------------------------------------

  // Holds PellLoader.exe; ends with a backslash.
  const std::string& Dir() const { return dir_; }
  std::string ExePath() const { return dir_ + PELL_HOST_FILE; }
  std::string PluginPath() const { return dir_ + PELL_PLUGIN_FILE; }
  // The text with PluginPath() put in for "{plugin}", for tables of
  // expected texts.
  std::string WithPaths(std::string text) const;

  void InstallPlugin(Plugin plugin);
  // probe.cfg beside the plug-in, one key=value per line.
  void WriteConfig(const std::string& lines);
  void WriteFile(const std::string& name, const std::string& bytes);
  bool FileExists(const std::string& name) const;
  std::string ReadFile(const std::string& name) const;
  // A file of this size, sparse, so a 4 GiB file costs nothing.
  void MakeSizedFile(const std::string& name, int64_t size);
  int64_t FileSize(const std::string& name) const;  // -1 when missing
  // The paths of the next drop that the probe builds (kProbeDrop).
  void WriteDropList(const std::vector<std::string>& paths);
  // Has the probe drop this one file onto the main window.
  bool DropFile(const std::string& path) {
    WriteDropList({path});
    return SendProbe(kProbeDrop);
  }

  // --- The host --------------------------------------------------------------

  // Starts the exe in Dir() with this exact command-line text; the current
  // folder is Dir() unless one is given. One start per test.
  void Start(const std::string& commandLine, const std::string& currentDir = "");
  DWORD Pid() const { return pi_.dwProcessId; }
  bool Running() const;

  // Top-level PellForm window of the process, also kept as main_; null when
  // none came in time or the process ended.
  HWND WaitMainWindow(DWORD ms = kTimeoutMs);
  // The installed plug-in's window inside main_ (the probe's or the
  // viewer's), also kept as plugin_; null on timeout.
  HWND WaitPluginWindow(DWORD ms = kTimeoutMs);
  // Installs the plug-in, starts and waits for the main window, which
  // exists (hidden) while the first show checks the file and loads the
  // plug-in: the boxes of that show are owned by it.
  HWND StartToMainWindow(Plugin plugin, const std::string& commandLine, const std::string& currentDir = "");
  // Installs the plug-in, starts and waits until its window exists (the
  // first show, with placement, file checks and ListLoad, is over). Returns
  // the main window, null with a failure when the window did not come.
  HWND StartShown(Plugin plugin = Plugin::Full, const std::string& commandLine = kPlainStart,
                  const std::string& currentDir = "");
  // Moves and sizes the main window from outside, as a user dragging it,
  // and waits until it is there.
  ::testing::AssertionResult MoveTo(HWND main, const RECT& r);

  void Close(HWND main) { PostMessageA(main, WM_CLOSE, 0, 0); }
  // Closes the main window and expects a clean end.
  void CloseAndExpectExitZero(HWND main);
  // The exit code, or -1 when the process did not end in time.
  long WaitExit(DWORD ms = kTimeoutMs);

  // --- Message boxes -------------------------------------------------------

  // Every visible top-level dialog box of the process right now.
  std::vector<HWND> MessageBoxes() const;
  // A visible top-level dialog box of the process.
  std::optional<MessageBoxInfo> WaitMessageBox(DWORD ms = kTimeoutMs);
  // Waits for the next box (once `previous`, when given, is gone) and checks
  // all of it: caption "Pell", the exact text, the owner, the buttons, the
  // icon, and that no other box shows. Leaves it open; nothing (and a
  // failure) when no box came.
  std::optional<MessageBoxInfo> ExpectBox(const ExpectedBox& expected, HWND previous = nullptr);
  // The question whether to create the missing command-line file, owned by
  // the main window; checked like ExpectBox and left open.
  std::optional<MessageBoxInfo> ExpectQuestion(const std::string& file, HWND previous = nullptr);
  // The error box that ends a run: checked, answered with OK, exit code 1.
  void ExpectErrorThenExit(const std::string& text, HWND owner, HWND previous = nullptr);
  void Answer(const MessageBoxInfo& box, int id) { AnswerMessageBox(box.hwnd, id); }

  // --- Inside the host -----------------------------------------------------

  // Sends a driver message to the probe window; true when it acknowledged.
  bool SendProbe(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Lets a pumping entry point of the probe return, and every later one at once.
  bool ReleasePump();
  // Real keys (xdotool's names, e.g. "ctrl+f") to the focus of the host's
  // foreground window, once it has one; no modifier held before them.
  void PressKeys(const std::string& keys);
  // The host's Find dialog, once it shows; null after the wait.
  HWND WaitFindDialog();
  // Types the text into the dialog and presses Find Next, as the user does.
  void FindNext(HWND dialog, const wchar_t* text);
  std::vector<LogLine> Log() const;
  std::vector<LogLine> Log(const std::string& event) const;
  // Waits until the log holds a line of this event; the first one.
  std::optional<LogLine> WaitLog(const std::string& event, DWORD ms = kTimeoutMs) const;
  // The agent, loaded into the host at the first call; null with a failure
  // when it cannot be.
  HostAgent* Agent();
  // The viewer's rows, at the height of the font the view says it draws
  // with; nothing with a failure when it cannot be measured.
  std::optional<ViewerRows> RowsOf(HWND view);

  HWND main_ = nullptr;
  HWND plugin_ = nullptr;

 private:
  std::string dir_;
  Plugin installed_ = Plugin::None;
  PROCESS_INFORMATION pi_{};
  std::unique_ptr<HostAgent> agent_;
  struct HandleCloser {
    void operator()(HANDLE h) const { CloseHandle(h); }
  };
  std::unique_ptr<void, HandleCloser> releaseEvent_;
};

}  // namespace pelltest
