/*
 * Drives a copy of the host exe from outside, through its files, windows and exit code. SetUp
 * makes a fresh folder and copies the exe in, the Install and Write methods add what the run
 * needs, and Start launches one process there. The waiting methods then poll through WaitUntil,
 * and messages that need a reply carry a timeout so that a hung host cannot block the test.
 * TearDown ends the process before it deletes the folder. The methods share dir_, which ends in a
 * backslash, and pi_, where a null process handle stands for no process.
 */
#include "pell_driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pelltest {
namespace {

std::string OwnFolder() {
  std::string path(1024, '\0');
  DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(n);
  // The separator is kept, so callers append a file name directly: "C:\t\driver.exe" gives
  // "C:\t\".
  return path.substr(0, path.find_last_of("\\/") + 1);
}

// Deletes the contents depth first, then the folder itself. `dir` must end in a backslash, because
// the pattern and the names are appended to it as they are.
bool RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = fd.cFileName;
      // Following these two entries would recurse into the same folder or climb to its parent.
      if (name == "." || name == "..") continue;
      std::string path = dir + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path + "\\");
      } else {
        // DeleteFileA refuses a read-only file, so the attributes are reset first.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(h, &fd));
    // The search handle keeps the folder in use, so it has to be closed before RemoveDirectoryA.
    FindClose(h);
  }
  // A file that could not be deleted leaves the folder non-empty and makes this fail, so the one
  // result covers the whole tree and TearDown can simply retry.
  return RemoveDirectoryA(dir.c_str()) != 0;
}

// Carries the filter into the EnumWindows callback and the matches back out, since the callback
// gets just one LPARAM.
struct Search {
  DWORD pid;
  const char* cls;
  bool visibleOnly;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND w, LPARAM lp) {
  Search* s = reinterpret_cast<Search*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  // ClassName returns a std::string, so this compares characters, not pointers, and is
  // case-sensitive.
  if (pid == s->pid && ClassName(w) == s->cls && (!s->visibleOnly || IsWindowVisible(w)))
    s->found.push_back(w);
  // Returning FALSE would stop the enumeration at this window.
  return TRUE;
}

std::vector<HWND> TopLevel(DWORD pid, const char* cls, bool visibleOnly) {
  Search s{pid, cls, visibleOnly, {}};
  // EnumWindows returns after the last callback, so passing the address of a local is fine.
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

BOOL CALLBACK CollectChildren(HWND w, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
  return TRUE;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> out;
  // EnumChildWindows also descends into children of children, so the list is not limited to direct
  // children.
  EnumChildWindows(parent, CollectChildren, reinterpret_cast<LPARAM>(&out));
  return out;
}

// Turns each \xHH back into its byte and copies everything else, including a backslash that starts
// no such group.
std::string Unescape(const std::string& quoted) {
  std::string out;
  for (size_t i = 0; i < quoted.size(); ++i) {
    // i + 3 must still be an index, so that both hex digits exist. In a\x0Db the backslash is at 1
    // and the D at 4: byte 13 is added, i moves to 4, and the loop goes on with b at 5.
    if (quoted[i] == '\\' && i + 3 < quoted.size() && quoted[i + 1] == 'x') {
      out += static_cast<char>(strtoul(quoted.substr(i + 2, 2).c_str(), nullptr, 16));
      i += 3;
    } else {
      out += quoted[i];
    }
  }
  return out;
}

std::string ProbeFile(Plugin plugin) {
  switch (plugin) {
    case Plugin::Full: return "probe_full.wlx";
    case Plugin::NoClose: return "probe_noclose.wlx";
    case Plugin::NoOpen: return "probe_noopen.wlx";
    case Plugin::NoLoad: return "probe_noload.wlx";
    // InstallPlugin handles the remaining kinds itself and does not ask for a probe file for them.
    default: return "";
  }
}

}  // namespace

std::string BinFolder() { return OwnFolder(); }

std::string UnixPath(const std::string& windowsPath) {
  using ToUnix = char*(CDECL*)(LPCWSTR);
  // Wine's kernel32 exports this function and Windows' does not, so it is looked up at run time;
  // without it the result is empty, which RunUnix reports as a failure.
  auto toUnix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) return {};
  // With length -1 the count includes the terminating null, so the buffer filled below is
  // terminated for toUnix.
  int n = MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, nullptr, 0);
  std::wstring wide(n, L'\0');
  MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide.data(), n);
  char* unix = toUnix(wide.c_str());
  if (!unix) return {};
  std::string out = unix;
  // Wine allocates the returned string on the process heap and leaves freeing it to the caller,
  // hence the copy first.
  HeapFree(GetProcessHeap(), 0, unix);
  return out;
}

const char* ToString(IconKind kind) {
  switch (kind) {
    case IconKind::None: return "none";
    case IconKind::Error: return "error";
    case IconKind::Question: return "question";
    case IconKind::Warning: return "warning";
    case IconKind::Information: return "information";
    default: return "unknown";
  }
}

std::string LogLine::Get(const std::string& key) const {
  auto it = fields.find(key);
  // A missing key and an empty value both give an empty string; Has tells them apart.
  return it == fields.end() ? std::string() : it->second;
}

// Base 0 lets the prefix choose: "16" and "0x10" both give 16, and a leading 0 means octal. A
// missing key gives 0.
long long LogLine::Int(const std::string& key) const { return strtoll(Get(key).c_str(), nullptr, 0); }

// Splits the text into lines and each line into an event and its fields. For load n=3 t="a b" the
// event ends at index 4, n takes "3" up to the space at 8, and t takes a b between the quotes at
// 11 and 15, which leaves i at 16, the end.
std::vector<LogLine> ParseLog(const std::string& text) {
  std::vector<LogLine> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline is parsed too, so a log read while it is being written can end
    // in a partial line.
    if (end == std::string::npos) end = text.size();
    LogLine line;
    line.raw = text.substr(start, end - start);
    start = end + 1;
    const std::string& r = line.raw;
    size_t i = r.find(' ');
    // With no space i is npos: the whole line is the event and the field loop is skipped.
    line.event = r.substr(0, i);
    while (i != std::string::npos && i < r.size()) {
      while (i < r.size() && r[i] == ' ') ++i;
      size_t eq = r.find('=', i);
      if (eq == std::string::npos) break;
      std::string key = r.substr(i, eq - i);
      std::string value;
      if (eq + 1 < r.size() && r[eq + 1] == '"') {
        size_t close = r.find('"', eq + 2);  // the probe escapes quotes, so the next one closes
        // Without a closing quote the value runs to the end of the line, and i then lies past the
        // end and stops the loop.
        if (close == std::string::npos) close = r.size();
        value = Unescape(r.substr(eq + 2, close - eq - 2));
        i = close + 1;
      } else {
        size_t sp = r.find(' ', eq);
        value = r.substr(eq + 1, sp == std::string::npos ? std::string::npos : sp - eq - 1);
        // After the last unquoted value sp is npos, which ends the loop.
        i = sp;
      }
      // When a key is repeated the last value wins.
      line.fields[key] = value;
    }
    if (!line.raw.empty()) lines.push_back(line);
  }
  return lines;
}

std::string HandleText(HWND w) {
  char buf[32];
  snprintf(buf, sizeof buf, "%p", static_cast<void*>(w));
  return buf;
}

// Tests cond before looking at the clock, so it runs at least once even with ms 0, and once more
// after the last sleep. A true result counts even if it comes late.
bool WaitUntil(const std::function<bool()>& cond, DWORD ms) {
  DWORD start = GetTickCount();
  for (;;) {
    if (cond()) return true;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 0x20,
    // or 32 ms.
    if (GetTickCount() - start > ms) return false;
    // Pumps nothing of ours; just yields between polls.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

std::string WindowText(HWND w) {
  DWORD_PTR len = 0;
  // GetWindowTextA cannot read a control in another process, so the text is fetched by message. A
  // window that does not answer gives an empty string.
  if (!SendMessageTimeoutA(w, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &len)) return {};
  std::string text(len + 1, '\0');
  DWORD_PTR got = 0;
  SendMessageTimeoutA(w, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 5000, &got);
  // The reported length may exceed the real text, so cut at the first null. If WM_GETTEXT failed,
  // the buffer is still all nulls and the result is empty.
  text.resize(strlen(text.c_str()));
  return text;
}

std::string ClassName(HWND w) {
  char name[256] = "";
  GetClassNameA(w, name, sizeof name);
  return name;
}

RECT ClientRect(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  return r;
}

RECT RectInParent(HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  // A RECT is laid out as two POINTs, so both corners are converted from screen to parent
  // coordinates in one call.
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Identifies the icon by comparing screen pixels with each standard icon drawn on the same
// background. None means no visible icon, Unknown that nothing matched in time.
IconKind ReadIconKind(HWND box) {
  HWND iconStatic = nullptr;
  for (HWND c : Children(box)) {
    if (ClassName(c) == "Static" && (GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
        IsWindowVisible(c))
      iconStatic = c;
  }
  DWORD_PTR shown = 0;
  // Only an answer of zero means that the control holds no icon; after a timeout the pixels still
  // get their chance.
  if (!iconStatic ||
      (SendMessageTimeoutA(iconStatic, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 5000, &shown) && !shown))
    return IconKind::None;
  RECT r;
  GetWindowRect(iconStatic, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0) return IconKind::Unknown;

  HDC screen = GetDC(nullptr);
  HDC shot = CreateCompatibleDC(screen);
  HBITMAP shotBmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ oldShot = SelectObject(shot, shotBmp);
  HDC ref = CreateCompatibleDC(screen);
  HBITMAP refBmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ oldRef = SelectObject(ref, refBmp);

  struct Candidate {
    IconKind kind;
    LPCSTR id;
  } candidates[] = {{IconKind::Error, IDI_HAND},
                    {IconKind::Question, IDI_QUESTION},
                    {IconKind::Warning, IDI_EXCLAMATION},
                    {IconKind::Information, IDI_ASTERISK}};
  IconKind result = IconKind::Unknown;
  // The box may not have painted yet: retry for a moment.
  WaitUntil(
      [&] {
        // This copies what the screen shows, so a window covering the icon spoils the match.
        BitBlt(shot, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
        // The corner pixel is taken as the background, which relies on the icon being transparent
        // there.
        COLORREF background = GetPixel(shot, 0, 0);
        for (const Candidate& c : candidates) {
          HBRUSH brush = CreateSolidBrush(background);
          RECT all{0, 0, w, h};
          FillRect(ref, &all, brush);
          DeleteObject(brush);
          // DrawIcon uses the system's icon size, so a match needs a control of that size.
          // LoadIconA returns a shared icon, which must not be destroyed.
          DrawIcon(ref, 0, 0, LoadIconA(nullptr, c.id));
          int same = 0;
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) same += GetPixel(shot, x, y) == GetPixel(ref, x, y);
          // Every pixel must agree: a 32 by 32 icon needs 1024 equal ones, so a half-painted box
          // is tried again.
          if (same == w * h) {
            result = c.kind;
            return true;
          }
        }
        return false;
      },
      2000);

  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(ref, oldRef);
  DeleteObject(refBmp);
  DeleteDC(ref);
  SelectObject(shot, oldShot);
  DeleteObject(shotBmp);
  DeleteDC(shot);
  ReleaseDC(nullptr, screen);
  return result;
}

void HostFixture::SetUp() {
  // Inherited by the host: a crash ends it at once instead of starting the
  // debugger and leaving it hanging until the timeout.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  char temp[MAX_PATH + 1];
  GetTempPathA(sizeof temp, temp);
  static unsigned serial;
  char name[128];
  // Process id, counter and tick count keep folders apart between parallel runs and between tests
  // of one run.
  snprintf(name, sizeof name, "pell-e2e-%lu-%u-%lu\\", GetCurrentProcessId(), ++serial, GetTickCount());
  dir_ = std::string(temp) + name;
  // CreateDirectoryA fails on an existing folder, so leftovers of another run are not picked up.
  ASSERT_TRUE(CreateDirectoryA(dir_.c_str(), nullptr)) << dir_;
  // PELL_HOST_EXE (a Windows path) tests another build of the exe.
  const char* other = getenv("PELL_HOST_EXE");
  // An empty variable counts as unset.
  std::string exe = other && *other ? other : OwnFolder() + "PellLoader.exe";
  ASSERT_TRUE(CopyFileA(exe.c_str(), ExePath().c_str(), FALSE)) << "cannot copy " << exe;
}

void HostFixture::TearDown() {
  if (pi_.hProcess) {
    // A zero timeout only asks whether the process has ended.
    if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
      ADD_FAILURE() << "host still running at the end of the test; terminated";
      TerminateProcess(pi_.hProcess, 99);
      // TerminateProcess returns before the process is gone, and its files stay in use until then.
      WaitForSingleObject(pi_.hProcess, 5000);
    }
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
    // Clearing the handles makes Running and WaitExit see no process instead of closed handles.
    pi_ = {};
  }
  if (!dir_.empty() && !getenv("PELL_KEEP_TEMP")) {
    // The exe's image can stay locked for a moment after the process ended.
    WaitUntil([&] { return RemoveTree(dir_); }, 3000);
  }
}

// Decides what the host finds as its plug-in: nothing, a folder, a text file, the built viewer or
// one of the probes. A failed ASSERT returns from this method only, not from the test that called
// it.
void HostFixture::InstallPlugin(Plugin plugin) {
  switch (plugin) {
    case Plugin::None:
      return;
    case Plugin::Folder:
      ASSERT_TRUE(CreateDirectoryA(PluginPath().c_str(), nullptr));
      return;
    case Plugin::NotLibrary:
      WriteFile("Pell2.wlx", "This is a text file, not a library.\r\n");
      return;
    case Plugin::Viewer: {
      std::string from = OwnFolder() + "Pell2.wlx";
      ASSERT_TRUE(CopyFileA(from.c_str(), PluginPath().c_str(), FALSE)) << "cannot copy " << from;
      return;
    }
    default: {
      std::string from = OwnFolder() + "probes\\" + ProbeFile(plugin);
      ASSERT_TRUE(CopyFileA(from.c_str(), PluginPath().c_str(), FALSE)) << "cannot copy " << from;
    }
  }
}

void HostFixture::WriteDropList(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& p : paths) text += p + "\n";
  WriteFile(kProbeDropList, text);
}

// Runs a shell script under Wine and returns its exit code and combined output. No value comes
// back if there is no Unix path, the shell does not start or ms runs out.
std::optional<UnixRun> HostFixture::RunUnix(const std::string& script, DWORD ms) {
  static unsigned serial;
  // A new number for each run keeps an earlier run's .rc file from passing for this one's.
  std::string base = "unix-" + std::to_string(++serial);
  std::string dirUnix = UnixPath(Dir());
  if (dirUnix.empty()) {
    ADD_FAILURE() << "no Unix path for " << Dir();
    return std::nullopt;
  }
  // The exit code is written last, under another name first, so that a
  // code file that exists is complete.
  WriteFile(base + ".sh", "( " + script + "\n) >'" + dirUnix + base + ".out' 2>&1\necho $? >'" + dirUnix + base +
                              ".tmp'\nmv '" + dirUnix + base + ".tmp' '" + dirUnix + base + ".rc'\n");
  // The script's own parentheses make a subshell, so an exit inside it still lets the lines that
  // record the code run.
  std::string cmd = "/bin/sh \"" + dirUnix + base + ".sh\"";
  std::vector<char> line(cmd.begin(), cmd.end());
  line.push_back('\0');
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA("Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start /bin/sh: " << GetLastError();
    return std::nullopt;
  }
  // The end of the script is seen from the .rc file, so the handles are not needed for waiting.
  if (pi.hProcess) CloseHandle(pi.hProcess);
  if (pi.hThread) CloseHandle(pi.hThread);
  if (!WaitUntil([&] { return FileExists(base + ".rc"); }, ms)) return std::nullopt;
  UnixRun run;
  run.code = atoi(ReadFile(base + ".rc").c_str());
  run.output = ReadFile(base + ".out");
  return run;
}

void HostFixture::WriteConfig(const std::string& lines) { WriteFile("probe.cfg", lines); }

void HostFixture::WriteFile(const std::string& name, const std::string& bytes) {
  std::string path = dir_ + name;
  // CREATE_ALWAYS replaces an existing file, and share mode 0 makes the open fail while another
  // handle to it is open for reading or writing.
  HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  // The leading :: selects the Win32 function, as the plain name is this method.
  BOOL ok = ::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  // Closed before the check, because a failing ASSERT returns at once.
  CloseHandle(f);
  ASSERT_TRUE(ok && written == bytes.size()) << path;
}

bool HostFixture::FileExists(const std::string& name) const {
  // True for a folder as well as for a file.
  return GetFileAttributesA((dir_ + name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string HostFixture::ReadFile(const std::string& name) const {
  std::string path = dir_ + name;
  // Full sharing lets the log be read while another process holds it open for writing.
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A missing file reads the same as an empty one; FileExists tells them apart.
  if (f == INVALID_HANDLE_VALUE) return {};
  std::string out;
  char buf[4096];
  DWORD got;
  while (::ReadFile(f, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
  CloseHandle(f);
  return out;
}

// The command line is passed on unchanged and the exe is named separately, so the caller supplies
// the program name as the first argument too. An empty currentDir means the test's folder.
void HostFixture::Start(const std::string& commandLine, const std::string& currentDir) {
  // A second start would overwrite the handles of the first, and TearDown could no longer close
  // them.
  ASSERT_EQ(pi_.hProcess, nullptr) << "one start per test";
  std::string exe = ExePath();
  std::string cwd = currentDir.empty() ? dir_ : currentDir;
  std::vector<char> cmd(commandLine.begin(), commandLine.end());
  cmd.push_back('\0');
  STARTUPINFOA si{};
  si.cb = sizeof si;
  ASSERT_TRUE(CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, cwd.c_str(), &si, &pi_))
      << "CreateProcess failed: " << GetLastError();
}

bool HostFixture::Running() const {
  // False before Start as well as after the process has ended.
  return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT;
}

HWND HostFixture::WaitMainWindow(DWORD ms) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        // Hidden windows count too, so the form is found before it is shown.
        auto all = TopLevel(Pid(), "PellForm", false);
        if (!all.empty()) found = all.front();
        // Stopping when the host has ended avoids sitting out the whole timeout; found is then
        // null.
        return found != nullptr || !Running();
      },
      ms);
  return found;
}

std::vector<HWND> HostFixture::MessageBoxes() const { return MessageBoxesOf(Pid()); }

MessageBoxInfo ReadMessageBox(HWND box) {
  MessageBoxInfo info;
  info.hwnd = box;
  info.caption = WindowText(box);
  info.owner = GetWindow(box, GW_OWNER);
  for (HWND c : Children(box)) {
    std::string cls = ClassName(c);
    if (cls == "Button" && IsWindowVisible(c)) {
      info.buttons.push_back({GetDlgCtrlID(c), WindowText(c)});
    } else if (cls == "Static" && (GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) != SS_ICON &&
               GetDlgCtrlID(c) == 0xFFFF) {
      info.text = WindowText(c);  // the text control of a standard message box
    }
  }
  return info;
}

// #32770 is the class of all standard dialogs, so any visible dialog of the process is listed, not
// just message boxes.
std::vector<HWND> MessageBoxesOf(DWORD pid) { return TopLevel(pid, "#32770", true); }

void AnswerMessageBox(HWND box, int id) {
  // Posts what a click on the button would send, so the call does not wait for the box to close.
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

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

void HostFixture::Answer(const MessageBoxInfo& box, int id) { AnswerMessageBox(box.hwnd, id); }

HWND HostFixture::WaitProbeWindow(HWND main, DWORD ms) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        // Looks at direct children of main only. A null main would make it search the top-level
        // windows instead.
        found = FindWindowExA(main, nullptr, kProbeClass, nullptr);
        return found != nullptr || !Running();
      },
      ms);
  return found;
}

// True only if the window replied in time and the reply was kProbeAck, so a window that ignores
// the message does not pass by merely answering.
bool HostFixture::SendProbe(HWND probe, UINT message) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(probe, message, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) &&
         static_cast<LRESULT>(result) == kProbeAck;
}

long HostFixture::WaitExit(DWORD ms) {
  // -1 means not started or still running after ms. Exit codes above 0x7FFFFFFF also come out
  // negative: 0xC0000005 becomes -1073741819.
  if (!pi_.hProcess || WaitForSingleObject(pi_.hProcess, ms) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(pi_.hProcess, &code);
  return static_cast<long>(code);
}

std::vector<LogLine> HostFixture::Log() const { return ParseLog(ReadFile("probe.log")); }

std::vector<LogLine> HostFixture::Log(const std::string& event) const {
  std::vector<LogLine> out;
  for (const LogLine& l : Log())
    if (l.event == event) out.push_back(l);
  return out;
}

// Rereads the whole log at each poll and returns the first line with this event, even one logged
// before the call. It does not watch the process, so a missing event takes the full ms.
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

}  // namespace pelltest
