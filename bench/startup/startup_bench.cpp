// Starts the host and the bare baseline in turn, many times, from fresh
// folders of their own, and prints the medians and the ratio host/baseline
// of each start-up, close and memory figure.
// Usage: startup_bench [pairs [host.exe [baseline.exe]]]
// The exes default to the ones built beside the driver; naming others
// compares a changed host (or any two builds) the same way.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BuildNames.h"
#include "ModulePath.h"

extern "C" {
#include "stamp.h"
}

namespace {

constexpr DWORD kStepTimeoutMs = 15000;
// Teardown of a Wine process (its desktop windows, the server's bookkeeping)
// trails the handle signalling; starts this far apart do not overlap it.
constexpr DWORD kSettleMs = 100;
constexpr double kTarget = 1.05;

double g_ticksPerMs = 0;

double Ms(LONGLONG ticks) { return double(ticks) / g_ticksPerMs; }

LONGLONG Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "startup_bench: %s (error %lu)\n", what.c_str(), GetLastError());
  std::fflush(stderr);
  ExitProcess(1);
}

std::string OwnFolder() {
  std::string folder = ExeFolderOf();
  if (folder.empty()) Die("own path");
  return folder;
}

void Copy(const std::string& from, const std::string& to) {
  if (!CopyFileA(from.c_str(), to.c_str(), FALSE)) Die("cannot copy " + from + " to " + to);
}

void WriteText(const std::string& path, const std::string& text) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) Die("cannot write " + path);
  DWORD put = 0;
  WriteFile(h, text.data(), DWORD(text.size()), &put, nullptr);
  CloseHandle(h);
}

LONGLONG FileBytes(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) Die("no file " + path);
  return (LONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

struct Program {
  const char* name;
  std::string folder;
  std::string exe;
  std::vector<double> toListLoad, toIdle, closeToExit, peakWorkingSet, privateBytes;
};

// A folder nobody else uses, holding the program as the user would have it:
// the exe, the plug-in under the name of its width, a file to show, no
// settings yet.
void Lay(Program& p, const std::string& root, const std::string& exe, const std::string& plugin) {
  p.folder = root + p.name + "\\";
  CreateDirectoryA(root.c_str(), nullptr);
  CreateDirectoryA(p.folder.c_str(), nullptr);
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((p.folder + "*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        DeleteFileA((p.folder + found.cFileName).c_str());
      }
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  p.exe = p.folder + exe.substr(exe.find_last_of("\\/") + 1);
  Copy(exe, p.exe);
  Copy(plugin, p.folder + PELL_PLUGIN_FILE);
  WriteText(p.folder + "sample.txt", "A few lines for the plug-in.\r\nSecond line.\r\n");
}

struct Search {
  DWORD pid;
  HWND found;
};

BOOL CALLBACK TakeVisible(HWND hwnd, LPARAM lParam) {
  Search* s = reinterpret_cast<Search*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == s->pid && IsWindowVisible(hwnd)) {
    s->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND VisibleWindowOf(DWORD pid) {
  Search s{pid, nullptr};
  EnumWindows(TakeVisible, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// Wine reports another process's counters from its kernel's view of it and
// leaves PrivateUsage at 0; PagefileUsage is the same commit figure there
// (anonymous resident memory) as on Windows.
bool Memory(HANDLE process, double& peakWorkingSet, double& privateBytes) {
  PROCESS_MEMORY_COUNTERS_EX pmc{};
  pmc.cb = sizeof pmc;
  if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc)) {
    return false;
  }
  peakWorkingSet = double(pmc.PeakWorkingSetSize) / 1024.0;
  SIZE_T priv = pmc.PrivateUsage != 0 ? pmc.PrivateUsage : pmc.PagefileUsage;
  privateBytes = double(priv) / 1024.0;
  return true;
}

void RunOnce(Program& p, PellStamp* stamp, bool keep) {
  stamp->listLoad = 0;
  stamp->calls = 0;
  std::string line = "\"" + p.exe + "\" \"" + p.folder + "sample.txt\"";
  std::vector<char> cmd(line.begin(), line.end());
  cmd.push_back('\0');
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};

  LONGLONG start = Now();
  if (!CreateProcessA(p.exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, p.folder.c_str(), &si, &pi)) {
    Die("cannot start " + p.exe);
  }
  // The window is created visible and the plug-in loaded before the loop's
  // first wait, so idle means shown; the round trip proves the loop serves.
  DWORD idle = WaitForInputIdle(pi.hProcess, kStepTimeoutMs);
  if (idle != 0) Die(std::string(p.name) + ": no input idle");
  HWND window = VisibleWindowOf(pi.dwProcessId);
  for (LONGLONG giveUp = start + LONGLONG(g_ticksPerMs * kStepTimeoutMs); window == nullptr;
       window = VisibleWindowOf(pi.dwProcessId)) {
    if (Now() > giveUp || WaitForSingleObject(pi.hProcess, 1) == WAIT_OBJECT_0) {
      Die(std::string(p.name) + ": no visible window");
    }
  }
  DWORD_PTR ignored = 0;
  if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kStepTimeoutMs, &ignored)) {
    Die(std::string(p.name) + ": window does not answer");
  }
  LONGLONG shown = Now();

  if (stamp->calls != 1) Die(std::string(p.name) + ": ListLoad not stamped once");
  double peak = 0, priv = 0;
  bool haveMemory = Memory(pi.hProcess, peak, priv);

  LONGLONG closing = Now();
  PostMessageA(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(pi.hProcess, kStepTimeoutMs) != WAIT_OBJECT_0) {
    Die(std::string(p.name) + ": does not exit after WM_CLOSE");
  }
  LONGLONG exited = Now();
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (code != 0) Die(std::string(p.name) + ": exit code " + std::to_string(code));

  if (keep) {
    p.toListLoad.push_back(Ms(stamp->listLoad - start));
    p.toIdle.push_back(Ms(shown - start));
    p.closeToExit.push_back(Ms(exited - closing));
    if (haveMemory) {
      p.peakWorkingSet.push_back(peak);
      p.privateBytes.push_back(priv);
    }
  }
  Sleep(kSettleMs);
}

double Quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  double at = q * double(v.size() - 1);
  size_t low = size_t(at);
  size_t high = std::min(low + 1, v.size() - 1);
  return v[low] + (v[high] - v[low]) * (at - double(low));
}

double Median(const std::vector<double>& v) { return Quantile(v, 0.5); }

// The ratio is the median of the pairs' own ratios: the two starts of a pair
// run back to back, so a load that comes and goes on the machine hits both.
bool Line(const char* metric, const std::vector<double>& host, const std::vector<double>& base, const char* unit) {
  if (host.empty() || host.size() != base.size() || Median(base) <= 0) {
    std::printf("%-18s unavailable under this system\n", metric);
    return false;
  }
  std::vector<double> ratios;
  for (size_t i = 0; i < host.size(); ++i) ratios.push_back(host[i] / base[i]);
  double ratio = Median(ratios);
  std::printf(
      "%-18s host %.1f %s  baseline %.1f %s  ratio %.3f  (target <= %.2f)%s"
      "  [middle half of pairs %.3f..%.3f]\n",
      metric, Median(host), unit, Median(base), unit, ratio, kTarget, ratio <= kTarget ? "" : "  OVER",
      Quantile(ratios, 0.25), Quantile(ratios, 0.75));
  return ratio <= kTarget;
}

}  // namespace

int main(int argc, char** argv) {
  int pairs = argc > 1 ? std::atoi(argv[1]) : 30;
  if (pairs < 1) Die("pairs must be at least 1");
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  g_ticksPerMs = double(f.QuadPart) / 1000.0;

  HANDLE mapping =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(PellStamp), PELL_STAMP_NAME);
  if (mapping == nullptr) Die("cannot create the stamp block");
  auto* stamp = static_cast<PellStamp*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(PellStamp)));
  if (stamp == nullptr) Die("cannot map the stamp block");

  std::string bin = OwnFolder();
  std::string root = bin + "startup-bench-run\\";
  std::string plugin = bin + "PellBenchStamp" PELL_PLUGIN_SUFFIX;
  Program host{"host", {}, {}, {}, {}, {}, {}, {}};
  Program base{"baseline", {}, {}, {}, {}, {}, {}, {}};
  Lay(host, root, argc > 2 ? argv[2] : bin + PELL_HOST_FILE, plugin);
  Lay(base, root, argc > 3 ? argv[3] : bin + "pell_baseline.exe", plugin);

  // One discarded pair first: the first start of each exe pays for reading
  // it from disk and for creating its settings file.
  RunOnce(host, stamp, false);
  RunOnce(base, stamp, false);
  for (int i = 0; i < pairs; ++i) {
    // Who goes first swaps each pair, so neither always follows the other.
    Program& first = i % 2 == 0 ? host : base;
    Program& second = i % 2 == 0 ? base : host;
    RunOnce(first, stamp, true);
    RunOnce(second, stamp, true);
  }

  std::printf("pairs %d: medians of each program, median of the pairs' ratios\n", pairs);
  bool ok = true;
  ok &= Line("start_to_listload", host.toListLoad, base.toListLoad, "ms");
  ok &= Line("start_to_idle", host.toIdle, base.toIdle, "ms");
  ok &= Line("close_to_exit", host.closeToExit, base.closeToExit, "ms");
  ok &= Line("peak_working_set", host.peakWorkingSet, base.peakWorkingSet, "KiB");
  ok &= Line("private_bytes", host.privateBytes, base.privateBytes, "KiB");
  std::printf("exe size           host %lld bytes  baseline %lld bytes\n", FileBytes(host.exe), FileBytes(base.exe));
  std::printf("%s\n", ok ? "all ratios within target" : "some ratios over target");
  std::fflush(stdout);
  return ok ? 0 : 2;
}
