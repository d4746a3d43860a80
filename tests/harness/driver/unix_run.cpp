#include "unix_run.h"

#include <cstdlib>
#include <vector>

#include "test_files.h"

namespace pelltest {

std::string UnixPath(const std::string& windowsPath) {
  using ToUnix = char*(CDECL*)(LPCWSTR);
  auto toUnix = reinterpret_cast<ToUnix>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!toUnix) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, nullptr, 0);
  std::wstring wide(n, L'\0');
  MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide.data(), n);
  char* unix = toUnix(wide.c_str());
  if (!unix) return {};
  std::string out = unix;
  HeapFree(GetProcessHeap(), 0, unix);
  return out;
}

std::optional<UnixRun> RunUnix(const std::string& folder, const std::string& script, DWORD ms) {
  static unsigned serial;
  std::string base = "unix-" + std::to_string(++serial);
  std::string dirUnix = UnixPath(folder);
  if (dirUnix.empty()) return UnixRun{-1, "no Unix path for " + folder};
  // The exit code is written last, under another name first, so that a
  // code file that exists is complete.
  if (!WriteBytes(folder + base + ".sh", "( " + script + "\n) >'" + dirUnix + base + ".out' 2>&1\necho $? >'" +
                                             dirUnix + base + ".tmp'\nmv '" + dirUnix + base + ".tmp' '" + dirUnix +
                                             base + ".rc'\n"))
    return UnixRun{-1, "cannot write the script in " + folder};
  std::string cmd = "/bin/sh \"" + dirUnix + base + ".sh\"";
  std::vector<char> line(cmd.begin(), cmd.end());
  line.push_back('\0');
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA("Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return UnixRun{-1, "cannot start /bin/sh: " + std::to_string(GetLastError())};
  // What Wine leaves in `pi` for a Unix binary are no handles of it: closing
  // them would close whatever handles of this process bear those numbers
  // (its window station among them, and the clipboard with it).
  if (!WaitUntil([&] { return PathExists(folder + base + ".rc"); }, ms)) return std::nullopt;
  UnixRun run;
  run.code = atoi(ReadBytes(folder + base + ".rc").c_str());
  run.output = ReadBytes(folder + base + ".out");
  return run;
}

}  // namespace pelltest
