// Long runs of the real exe: many resizes and drops in one run, with the
// probe plug-in and with the built-in viewer. The process must end with the
// handles and private memory it had after warming up, within a small
// margin, and every drop must reach the plug-in in order.
//
// PELL_LONG_RUN="<resizes>,<drops>" sets the counts (default 300,100).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "viewer_screen.h"

using namespace pelltest;

namespace {

struct Counts {
  int resizes = 300;
  int drops = 100;
};

Counts RunCounts() {
  Counts c;
  if (const char* v = getenv("PELL_LONG_RUN")) sscanf(v, "%d,%d", &c.resizes, &c.drops);
  return c;
}

// A leak of one handle per resize or drop shows hundreds; a few come and
// go with the system's own caches.
constexpr long kHandleMargin = 8;
constexpr long kMemoryMarginKiB = 256;

struct Usage {
  long handles = -1;
  long privateKiB = -1;
};

std::string Own(const char* name) {
  char path[MAX_PATH];
  std::string self(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
  return self.substr(0, self.find_last_of("\\/:") + 1) + name;
}

class LongRun : public E2eHost {
 protected:
  void TearDown() override {
    if (process_) CloseHandle(process_);
    if (agentLocal_) FreeLibrary(agentLocal_);
    E2eHost::TearDown();
  }

  // Loads the agent into the host, so that its exports run there.
  void InjectAgent() {
    process_ = OpenProcess(PROCESS_ALL_ACCESS, FALSE, Pid());
    ASSERT_TRUE(process_) << GetLastError();
    std::string dll = Own("drop_agent.dll");
    agentLocal_ = LoadLibraryA(dll.c_str());
    ASSERT_TRUE(agentLocal_) << dll;
    block_ = VirtualAllocEx(process_, nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    ASSERT_TRUE(block_);
    ASSERT_TRUE(WriteProcessMemory(process_, block_, dll.c_str(), dll.size() + 1, nullptr));
    // kernel32 lies at the same address in every process of a session.
    auto load = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA")));
    DWORD base = RunRemote(load);
    ASSERT_NE(base, 0u) << "agent not loaded into the host";
    agentRemote_ = reinterpret_cast<BYTE*>(static_cast<uintptr_t>(base));
  }

  DWORD RunRemote(LPTHREAD_START_ROUTINE start) {
    HANDLE t = CreateRemoteThread(process_, nullptr, 0, start, block_, 0, nullptr);
    if (!t) return 0;
    DWORD code = 0;
    if (WaitForSingleObject(t, kTimeoutMs) == WAIT_OBJECT_0) GetExitCodeThread(t, &code);
    CloseHandle(t);
    return code;
  }

  DWORD CallAgent(const char* name) {
    BYTE* local = reinterpret_cast<BYTE*>(reinterpret_cast<void*>(GetProcAddress(agentLocal_, name)));
    if (!local) return 0;
    BYTE* remote = agentRemote_ + (local - reinterpret_cast<BYTE*>(agentLocal_));
    return RunRemote(reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(remote)));
  }

  // A drop of one file onto the main window, made inside the host.
  bool AgentDrop(HWND main, const std::string& path) {
    std::string arg(reinterpret_cast<const char*>(&main), sizeof main);
    arg += path;
    arg += '\0';
    return WriteProcessMemory(process_, block_, arg.data(), arg.size(), nullptr) && CallAgent("AgentDrop") == 1;
  }

  // Handles and private memory, counted inside the process: Wine reports
  // both as 0 through GetProcessHandleCount and GetProcessMemoryInfo.
  Usage Measure() {
    Usage u;
    DWORD h = CallAgent("AgentHandles"), m = CallAgent("AgentPrivateKiB");
    if (h != 0xFFFFFFFFu) u.handles = static_cast<long>(h);
    if (m != 0xFFFFFFFFu) u.privateKiB = static_cast<long>(m);
    return u;
  }

  void ExpectNoGrowth(const Usage& before, const Usage& after, const char* what) {
    printf("%s: handles %ld -> %ld, private memory %ld KiB -> %ld KiB\n", what, before.handles, after.handles,
           before.privateKiB, after.privateKiB);
    ASSERT_GT(before.handles, 0) << "handle count not available";
    ASSERT_GT(before.privateKiB, 0) << "private memory not available";
    EXPECT_LE(after.handles - before.handles, kHandleMargin) << what;
    EXPECT_LE(after.privateKiB - before.privateKiB, kMemoryMarginKiB) << what;
  }

  // Sizes that differ each time, all on the screen.
  static void Resize(HWND main, int i) {
    SetWindowPos(main, nullptr, 100 + i % 37, 80 + i % 23, 360 + (i * 7) % 400, 260 + (i * 13) % 300,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  static void Resizes(HWND main, HWND plugin, int from, int count) {
    for (int i = from; i < from + count; ++i) Resize(main, i);
    EXPECT_TRUE(WaitUntil([&] {
      RECT c = ClientRect(main), p = RectInParent(plugin);
      return c.right > 0 && p.left == 0 && p.top == 0 && p.right == c.right && p.bottom == c.bottom;
    })) << "plug-in window does not cover the client area after the resizes";
  }

  HANDLE process_ = nullptr;
  HMODULE agentLocal_ = nullptr;
  void* block_ = nullptr;
  BYTE* agentRemote_ = nullptr;
};

TEST_F(LongRun, ProbeKeepsItsHandlesAndMemoryAndGetsEveryDropInOrder) {
  const Counts n = RunCounts();
  HWND main = StartShown();
  ASSERT_TRUE(main);
  ASSERT_NO_FATAL_FAILURE(InjectAgent());

  auto drop = [&](int i) {
    WriteFile(kProbeDropList, Dir() + "drop " + std::to_string(i) + ".txt");
    return SendProbe(probe_, kProbeDrop);
  };
  auto opened = [&] { return Log("ListOpnFile").size(); };
  // Warming up: the first resizes and drops fill the system's caches.
  const int warm = 10;
  Resizes(main, probe_, 0, 50);
  for (int i = 0; i < warm; ++i) ASSERT_TRUE(drop(i));
  ASSERT_TRUE(WaitUntil([&] { return opened() == static_cast<size_t>(warm); }));
  Usage before = Measure();

  DWORD t0 = GetTickCount();
  Resizes(main, probe_, 50, n.resizes);
  DWORD t1 = GetTickCount();
  for (int i = warm; i < warm + n.drops; ++i) ASSERT_TRUE(drop(i)) << "drop " << i;
  const size_t all = static_cast<size_t>(warm + n.drops);
  EXPECT_TRUE(WaitUntil([&] { return opened() >= all; }, 4 * kTimeoutMs)) << opened() << " of " << all;
  EXPECT_TRUE(WaitUntil([&] { return Log("DragFinish").size() >= all; }));
  printf("probe: %d resizes in %lu ms, %d drops in %lu ms\n", n.resizes, t1 - t0, n.drops, GetTickCount() - t1);
  Usage after = Measure();
  ExpectNoGrowth(before, after, "probe");

  auto opens = Log("ListOpnFile");
  ASSERT_EQ(opens.size(), all);
  for (size_t i = 0; i < all; ++i) {
    ASSERT_EQ(opens[i].Get("file"), Dir() + "drop " + std::to_string(i) + ".txt") << "drop " << i;
    EXPECT_EQ(opens[i].Get("is_probe"), "1");
  }
  for (const LogLine& f : Log("DragFinish")) EXPECT_EQ(f.Get("freed"), "1") << f.raw;
  EXPECT_TRUE(MessageBoxes().empty());
  CloseAndExpectExitZero(main);
}

TEST_F(LongRun, ViewerKeepsItsHandlesAndMemoryAndShowsEveryDropInOrder) {
  const Counts n = RunCounts();
  InstallPlugin(Plugin::Viewer);
  // Files of one, two and three lines: each drop shows a count of its own.
  const std::vector<std::string> files = {"one.txt", "two.txt", "three.txt"};
  for (size_t k = 0; k < files.size(); ++k) {
    std::string text;
    for (size_t l = 0; l <= k; ++l) text += "line " + std::to_string(l + 1) + " of " + files[k] + "\r\n";
    WriteFile(files[k], text);
  }
  WriteFile("start.txt", "a\r\nb\r\nc\r\nd\r\n");
  Start("\"PellLoader.exe\" start.txt");
  HWND main = WaitMainWindow();
  ASSERT_TRUE(main);
  HWND view = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (view = FindWindowExA(main, nullptr, "PellTextView", nullptr)) != nullptr; }));
  ASSERT_NO_FATAL_FAILURE(InjectAgent());

  // After each drop, the view shows that file's lines before the next one.
  auto dropAndSee = [&](int i) {
    size_t k = static_cast<size_t>(i) % files.size();
    if (!AgentDrop(main, Dir() + files[k])) return false;
    return WaitUntil([&] { return InkedRows(view, 5) == static_cast<int>(k + 1) && InkInRow(view, 4) == 0; },
                     5000);
  };
  const int warm = 6;
  Resizes(main, view, 0, 50);
  for (int i = 0; i < warm; ++i) ASSERT_TRUE(dropAndSee(i)) << "warm-up drop " << i;
  Usage before = Measure();

  DWORD t0 = GetTickCount();
  Resizes(main, view, 50, n.resizes);
  DWORD t1 = GetTickCount();
  for (int i = warm; i < warm + n.drops; ++i) ASSERT_TRUE(dropAndSee(i)) << "drop " << i << " not shown";
  printf("viewer: %d resizes in %lu ms, %d drops in %lu ms\n", n.resizes, t1 - t0, n.drops, GetTickCount() - t1);
  Usage after = Measure();
  ExpectNoGrowth(before, after, "viewer");
  EXPECT_TRUE(MessageBoxes().empty());
  CloseAndExpectExitZero(main);
}

}  // namespace
