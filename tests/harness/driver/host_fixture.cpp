#include "host_fixture.h"

#include <dlgs.h>

#include <cstdio>
#include <cstdlib>

#include "ModulePath.h"
#include "test_files.h"
#include "unix_run.h"
#include "window_classes.h"
#include "window_query.h"

namespace pelltest {
namespace {

std::string ProbeFile(Plugin plugin) {
  switch (plugin) {
    case Plugin::Full: return "probe_full" PELL_PLUGIN_SUFFIX;
    case Plugin::NoClose: return "probe_noclose" PELL_PLUGIN_SUFFIX;
    case Plugin::NoOpen: return "probe_noopen" PELL_PLUGIN_SUFFIX;
    case Plugin::NoLoad: return "probe_noload" PELL_PLUGIN_SUFFIX;
    case Plugin::Lister: return "probe_lister" PELL_PLUGIN_SUFFIX;
    case Plugin::ListerAnsi: return "probe_lister_ansi" PELL_PLUGIN_SUFFIX;
    case Plugin::ListerDialog: return "probe_lister_dialog" PELL_PLUGIN_SUFFIX;
    case Plugin::ListerNoNext: return "probe_lister_nonext" PELL_PLUGIN_SUFFIX;
    case Plugin::NoOpenNoClose: return "probe_noopen_noclose" PELL_PLUGIN_SUFFIX;
    default: return "";
  }
}

// The class of the window the plug-in makes; null for one that makes none.
const char* WindowClassOf(Plugin plugin) {
  switch (plugin) {
    case Plugin::Full:
    case Plugin::NoClose:
    case Plugin::NoOpen:
    case Plugin::Lister:
    case Plugin::ListerAnsi:
    case Plugin::ListerDialog:
    case Plugin::ListerNoNext:
    case Plugin::NoOpenNoClose: return kProbeClass;
    case Plugin::Viewer: return kViewClass;
    default: return nullptr;
  }
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

void HostFixture::SetUp() {
  // Inherited by the host: a crash ends it at once instead of starting the
  // debugger and leaving it hanging until the timeout.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  char temp[MAX_PATH + 1];
  GetTempPathA(sizeof temp, temp);
  static unsigned serial;
  char name[128];
  snprintf(name, sizeof name, "pell-e2e-%lu-%u-%lu\\", GetCurrentProcessId(), ++serial, GetTickCount());
  dir_ = std::string(temp) + name;
  ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr)) << dir_;
  const char* other = getenv(sizeof(void*) == 8 ? "PELL_HOST_EXE64" : "PELL_HOST_EXE");
  std::string exe = other && *other ? other : ExeFolderOf() + PELL_HOST_FILE;
  ASSERT_TRUE(CopyFileA(exe.c_str(), ExePath().c_str(), FALSE)) << "cannot copy " << exe;
}

void HostFixture::TearDown() {
  agent_.reset();
  if (pi_.hProcess) {
    if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
      ADD_FAILURE() << "host still running at the end of the test; terminated";
      TerminateProcess(pi_.hProcess, 99);
      WaitForSingleObject(pi_.hProcess, 5000);
    }
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
    pi_ = {};
  }
  if (!dir_.empty() && !getenv("PELL_KEEP_TEMP")) {
    // The exe's image can stay locked for a moment after the process ended.
    WaitUntil([&] { return RemoveTree(dir_); }, 3000);
  }
}

std::string HostFixture::WithPaths(std::string text) const {
  ReplaceAll(text, "{plugin}", PluginPath());
  return text;
}

void HostFixture::InstallPlugin(Plugin plugin) {
  installed_ = plugin;
  switch (plugin) {
    case Plugin::None: return;
    case Plugin::Folder: ASSERT_TRUE(CreateDirectoryA(PluginPath().c_str(), nullptr)); return;
    case Plugin::NotLibrary: WriteFile(PELL_PLUGIN_FILE, "This is a text file, not a library.\r\n"); return;
    case Plugin::Viewer: {
      // Another build's exe is tested with that build's viewer, where it has one.
      const char* other = getenv(sizeof(void*) == 8 ? "PELL_HOST_EXE64" : "PELL_HOST_EXE");
      std::string otherViewer = other && *other ? std::string(other) : std::string();
      otherViewer = otherViewer.substr(0, otherViewer.find_last_of("\\/") + 1) + PELL_PLUGIN_FILE;
      bool fromOther = other && *other && GetFileAttributesA(otherViewer.c_str()) != INVALID_FILE_ATTRIBUTES;
      std::string from = fromOther ? otherViewer : ExeFolderOf() + PELL_PLUGIN_FILE;
      ASSERT_TRUE(CopyFileA(from.c_str(), PluginPath().c_str(), FALSE)) << "cannot copy " << from;
      return;
    }
    default: {
      std::string from = ExeFolderOf() + "probes\\" + ProbeFile(plugin);
      ASSERT_TRUE(CopyFileA(from.c_str(), PluginPath().c_str(), FALSE)) << "cannot copy " << from;
    }
  }
}

void HostFixture::WriteConfig(const std::string& lines) { WriteFile("probe.cfg", lines); }

void HostFixture::WriteFile(const std::string& name, const std::string& bytes) {
  ASSERT_TRUE(WriteBytes(dir_ + name, bytes)) << dir_ + name;
}

bool HostFixture::FileExists(const std::string& name) const { return PathExists(dir_ + name); }

std::string HostFixture::ReadFile(const std::string& name) const { return ReadBytes(dir_ + name); }

void HostFixture::MakeSizedFile(const std::string& name, int64_t size) {
  ASSERT_TRUE(pelltest::MakeSizedFile(dir_ + name, size)) << "cannot size " << dir_ + name << ": " << GetLastError();
  ASSERT_EQ(FileSize(name), size);
}

int64_t HostFixture::FileSize(const std::string& name) const { return SizeOf(dir_ + name); }

void HostFixture::WriteDropList(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& p : paths) text += p + "\n";
  WriteFile(kProbeDropList, text);
}

void HostFixture::Start(const std::string& commandLine, const std::string& currentDir) {
  ASSERT_EQ(pi_.hProcess, nullptr) << "one start per test";
  std::string exe = ExePath();
  std::string cwd = currentDir.empty() ? dir_ : currentDir;
  std::vector<char> cmd(commandLine.begin(), commandLine.end());
  cmd.push_back('\0');
  STARTUPINFOA si{};
  si.cb = sizeof si;
  // Wine now and then fails to create a 64-bit process with an internal
  // error on a busy machine; the next attempt starts it.
  bool started = false;
  DWORD error = 0;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    started = CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, cwd.c_str(), &si, &pi_);
    error = started ? 0 : GetLastError();
    if (error != ERROR_INTERNAL_ERROR) break;
  }
  ASSERT_TRUE(started) << "CreateProcess failed: " << error;
}

bool HostFixture::Running() const { return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }

HWND HostFixture::WaitMainWindow(DWORD ms) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        auto all = TopLevelWindows(Pid(), kFormClass, false);
        if (!all.empty()) found = all.front();
        return found != nullptr || !Running();
      },
      ms);
  main_ = found;
  return found;
}

HWND HostFixture::WaitPluginWindow(DWORD ms) {
  const char* cls = WindowClassOf(installed_);
  HWND found = nullptr;
  if (main_ && cls) {
    WaitUntil(
        [&] {
          found = FindWindowExA(main_, nullptr, cls, nullptr);
          return found != nullptr || !Running();
        },
        ms);
  }
  plugin_ = found;
  return found;
}

HWND HostFixture::StartToMainWindow(Plugin plugin, const std::string& commandLine, const std::string& currentDir) {
  InstallPlugin(plugin);
  Start(commandLine, currentDir);
  return WaitMainWindow();
}

HWND HostFixture::StartShown(Plugin plugin, const std::string& commandLine, const std::string& currentDir) {
  if (StartToMainWindow(plugin, commandLine, currentDir) && WaitPluginWindow()) return main_;
  std::string boxes;
  for (HWND box : MessageBoxes()) boxes += " \"" + ReadMessageBox(box).text + "\"";
  ADD_FAILURE() << "host did not show the plug-in window; main window " << (main_ ? "shown" : "missing")
                << ", running=" << Running() << ", boxes:" << (boxes.empty() ? " none" : boxes);
  return nullptr;
}

::testing::AssertionResult HostFixture::MoveTo(HWND main, const RECT& r) {
  SetWindowPos(main, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  if (WaitUntil([&] {
        RECT now = WindowRect(main);
        return EqualRect(&now, &r) != 0;
      }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "window not moved to " << Describe(r) << ": " << Describe(WindowRect(main));
}

void HostFixture::CloseAndExpectExitZero(HWND main) {
  Close(main);
  EXPECT_EQ(WaitExit(), 0);
}

long HostFixture::WaitExit(DWORD ms) {
  if (!pi_.hProcess || !WaitUntil([&] { return !Running(); }, ms)) return -1;
  DWORD code = 0;
  GetExitCodeProcess(pi_.hProcess, &code);
  return static_cast<long>(code);
}

std::vector<HWND> HostFixture::MessageBoxes() const { return MessageBoxesOf(Pid()); }

std::optional<MessageBoxInfo> HostFixture::WaitMessageBox(DWORD ms) {
  HWND box = nullptr;
  WaitUntil(
      [&] {
        auto all = MessageBoxes();
        if (!all.empty()) box = all.front();
        return box != nullptr || !Running();
      },
      ms);
  if (!box) return std::nullopt;
  return ReadMessageBox(box);
}

std::optional<MessageBoxInfo> HostFixture::ExpectBox(const ExpectedBox& expected, HWND previous) {
  if (previous && !WaitUntil([&] { return !IsWindow(previous) || !Running(); })) {
    ADD_FAILURE() << "the previous box stays open";
    return std::nullopt;
  }
  auto box = WaitMessageBox();
  if (!box) {
    ADD_FAILURE() << "no message box; running=" << Running();
    return std::nullopt;
  }
  const bool question = expected.kind == BoxKind::Question;
  EXPECT_EQ(box->caption, "Pell");
  EXPECT_EQ(box->text, expected.text);
  EXPECT_EQ(box->owner, expected.owner);
  const std::vector<int> buttons = question ? std::vector<int>{IDOK, IDCANCEL} : std::vector<int>{IDOK};
  EXPECT_EQ(ButtonIds(*box), buttons);
  const IconKind icon = question                                ? IconKind::Question
                        : expected.kind == BoxKind::Information ? IconKind::Information
                                                                : IconKind::Error;
  EXPECT_STREQ(ToString(ReadIconKind(box->hwnd)), ToString(icon)) << "box at " << Describe(WindowRect(box->hwnd));
  EXPECT_EQ(MessageBoxes().size(), 1u);
  return box;
}

std::optional<MessageBoxInfo> HostFixture::ExpectQuestion(const std::string& file, HWND previous) {
  return ExpectBox({BoxKind::Question, "File not found:\r" + file + "\r\rCreate it?", main_}, previous);
}

void HostFixture::ExpectErrorThenExit(const std::string& text, HWND owner, HWND previous) {
  auto box = ExpectBox({BoxKind::Error, text, owner}, previous);
  if (!box) return;
  Answer(*box, IDOK);
  EXPECT_EQ(WaitExit(), 1);
}

bool HostFixture::SendProbe(UINT message, WPARAM wParam, LPARAM lParam) {
  // The answer is awaited by WaitUntil, not by a timeout the server keeps,
  // which a pause of the whole machine can move past before the host can
  // answer; and as long as any other answer of the host, as a machine just
  // resumed runs as cold as a first start. A late answer is for a wait that
  // has ended.
  static ULONG_PTR s_sent = 0;
  static struct {
    ULONG_PTR serial;
    LRESULT result;
  } s_answer{};
  const ULONG_PTR serial = ++s_sent;
  SENDASYNCPROC onAnswer = [](HWND, UINT, ULONG_PTR answered, LRESULT result) CALLBACK -> void {
    s_answer = {answered, result};
  };
  if (!plugin_ || !SendMessageCallbackA(plugin_, message, wParam, lParam, onAnswer, serial)) return false;
  return WaitUntil([&] {
           // The callback runs inside a look at the queue, once the answer has come.
           MSG ignored;
           PeekMessageA(&ignored, nullptr, 0, 0, PM_NOREMOVE);
           return s_answer.serial == serial;
         }) &&
         s_answer.result == kProbeAck;
}

bool HostFixture::ReleasePump() {
  std::string name = kProbeReleaseEvent + std::to_string(Pid());
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
  if (release == nullptr) return false;
  // Kept open, so that the event outlives a probe that closes its handle.
  releaseEvent_.reset(release);
  return SetEvent(release) != 0;
}

void HostFixture::PressKeys(const std::string& keys) {
  // Keys go to the foreground window: one of the host's, before they are
  // typed, or they reach nothing of it.
  HWND foreground = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    DWORD pid = 0;
    foreground = GetForegroundWindow();
    return foreground && GetWindowThreadProcessId(foreground, &pid) && pid == Pid();
  })) << "no window of the host came to the foreground";
  // Typed with the X focus on that window's own X window: under load Wine
  // moves the X focus after the foreground, and keys typed to the focus
  // meanwhile go astray. They are typed to the focus, not sent to the
  // window, as the key that closes it or opens a dialog moves the focus
  // before its release. Until Wine has made that X window, the desktop's.
  const auto own = reinterpret_cast<UINT_PTR>(GetPropA(foreground, "__wine_x11_whole_window"));
  const std::string desktop = "$(xdotool search --name 'Wine desktop' | head -n 1)";
  const std::string window = own ? "$(xdotool getwindowname " + std::to_string(own) + " >/dev/null 2>&1 && echo " +
                                       std::to_string(own) + " || echo " + desktop + ")"
                                 : desktop;
  // A modifier whose release was lost (the focus moved between its press and
  // its release) would still be held: it is let go first.
  std::string held;
  const struct {
    int vk;
    const char* name;
  } modifiers[] = {{VK_SHIFT, "shift"}, {VK_CONTROL, "ctrl"}, {VK_MENU, "alt"}, {VK_LWIN, "super"}};
  for (const auto& m : modifiers)
    if (GetAsyncKeyState(m.vk) & 0x8000) held += std::string(" ") + m.name;
  std::string script = "id=" + window + " && test -n \"$id\" && xdotool windowfocus --sync \"$id\" && ";
  if (!held.empty()) script += "xdotool keyup" + held + " && ";
  auto run = RunUnix(Dir(), script + "xdotool key " + keys);
  ASSERT_TRUE(run) << "xdotool did not finish";
  ASSERT_EQ(run->code, 0) << run->output;
}

HWND HostFixture::WaitFindDialog() {
  HWND found = nullptr;
  WaitUntil([&] {
    for (HWND w : TopLevelWindows(Pid(), kDialogClass, true))
      if (WindowText(w) == "Find") found = w;
    return found != nullptr;
  });
  return found;
}

void HostFixture::FindNext(HWND dialog, const wchar_t* text) {
  ASSERT_TRUE(SetDlgItemTextW(dialog, edt1, text));
  DWORD_PTR ignored;
  ASSERT_TRUE(SendMessageTimeoutA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                                  reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)), SMTO_ABORTIFHUNG, kTimeoutMs,
                                  &ignored));
}

std::vector<LogLine> HostFixture::Log() const { return ParseLog(ReadFile("probe.log")); }

std::vector<LogLine> HostFixture::Log(const std::string& event) const {
  std::vector<LogLine> out;
  for (const LogLine& l : Log())
    if (l.event == event) out.push_back(l);
  return out;
}

std::optional<LogLine> HostFixture::WaitLog(const std::string& event, DWORD ms) const {
  std::optional<LogLine> found;
  WaitUntil(
      [&] {
        auto lines = Log(event);
        if (!lines.empty()) found = lines.front();
        return found.has_value();
      },
      ms);
  return found;
}

HostAgent* HostFixture::Agent() {
  if (!agent_) {
    auto agent = std::make_unique<HostAgent>();
    std::string failure = agent->LoadInto(Pid(), main_);
    if (!failure.empty()) {
      ADD_FAILURE() << failure;
      return nullptr;
    }
    agent_ = std::move(agent);
  }
  return agent_.get();
}

std::optional<ViewerRows> HostFixture::RowsOf(HWND view) {
  int height = ViewerRowHeight();
  if (height <= 0) {
    ADD_FAILURE() << "the view names no font it draws with";
    return std::nullopt;
  }
  return ViewerRows(view, height);
}

}  // namespace pelltest
