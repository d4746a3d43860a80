#include "host_agent.h"

#include <tlhelp32.h>

#include <cstdint>

#include "ModulePath.h"
#include "waiting.h"

namespace pelltest {
namespace {

constexpr SIZE_T kBlockSize = 4096;
// A remote call walks the host's handles or address space; on a loaded
// machine that takes far longer than a window needs to answer.
constexpr DWORD kCallTimeoutMs = 4 * kTimeoutMs;

std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }

#ifdef _WIN64
// Where the process loaded the module of this path. A thread's exit code,
// which names it on x86, holds only the low half of a 64-bit address.
BYTE* ModuleBase(DWORD pid, const std::string& path) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
  if (snapshot == INVALID_HANDLE_VALUE) return nullptr;
  MODULEENTRY32 module{};
  module.dwSize = sizeof module;
  BYTE* base = nullptr;
  for (BOOL more = Module32First(snapshot, &module); more && !base; more = Module32Next(snapshot, &module))
    if (lstrcmpiA(module.szExePath, path.c_str()) == 0) base = module.modBaseAddr;
  CloseHandle(snapshot);
  return base;
}
#endif

}  // namespace

HostAgent::~HostAgent() {
  if (process_) {
    if (block_) VirtualFreeEx(process_, block_, 0, MEM_RELEASE);  // fails once the host ended: nothing to free
    CloseHandle(process_);
  }
  if (local_) FreeLibrary(local_);
}

std::string HostAgent::LoadInto(DWORD pid, HWND window) {
  window_ = window;
  process_ = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
  if (!process_) return "cannot open the host: " + std::to_string(GetLastError());
  std::string dll = ExeFolderOf() + "host_agent.dll";
  local_ = LoadLibraryA(dll.c_str());
  if (!local_) return "cannot load " + dll;
  block_ = VirtualAllocEx(process_, nullptr, kBlockSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!block_ || dll.size() >= kBlockSize) return "no argument block in the host";
  if (!WriteProcessMemory(process_, block_, dll.c_str(), dll.size() + 1, nullptr)) return "cannot write into the host";
  // kernel32 lies at the same address in every process of a session.
  auto load = reinterpret_cast<LPTHREAD_START_ROUTINE>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "LoadLibraryA")));
  DWORD base = RunRemote(load);
  if (base == 0) return "agent not loaded into the host";
#ifdef _WIN64
  remote_ = ModuleBase(pid, dll);
  if (!remote_) return "agent loaded but not found in the host";
#else
  remote_ = reinterpret_cast<BYTE*>(static_cast<uintptr_t>(base));
#endif
  return {};
}

static bool PaintPending(HWND window) {
  if (GetUpdateRect(window, nullptr, FALSE)) return true;
  for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (PaintPending(c)) return true;
  return false;
}

// Under Wine a thread started in another process is made from a signal that
// interrupts whatever the host runs; if that is the C library's allocator
// (while painting, say), the new thread waits on a lock the interrupted code
// holds, and the host hangs. A host idle in its message loop is safe.
void HostAgent::WaitIdle() {
  if (!window_ || !IsWindow(window_)) return;
  DWORD_PTR ignored;
  SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &ignored);
  WaitUntil([&] { return !PaintPending(window_); });
  SendMessageTimeoutA(window_, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &ignored);
}

DWORD HostAgent::RunRemote(LPTHREAD_START_ROUTINE start) {
  WaitIdle();
  HANDLE t = CreateRemoteThread(process_, nullptr, 0, start, block_, 0, nullptr);
  if (!t) return 0;
  DWORD code = 0;
  if (WaitForSingleObject(t, kCallTimeoutMs) == WAIT_OBJECT_0) GetExitCodeThread(t, &code);
  CloseHandle(t);
  return code;
}

DWORD HostAgent::Call(const char* name, const std::string& arg) {
  if (!remote_ || arg.size() > kBlockSize) return 0;
  BYTE* local = reinterpret_cast<BYTE*>(reinterpret_cast<void*>(GetProcAddress(local_, name)));
  if (!local) return 0;
  if (!arg.empty() && !WriteProcessMemory(process_, block_, arg.data(), arg.size(), nullptr)) return 0;
  BYTE* remote = remote_ + (local - reinterpret_cast<BYTE*>(local_));
  return RunRemote(reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(remote)));
}

bool HostAgent::Drop(HWND target, const std::string& path) {
  return Call("AgentDrop", Bytes(&target, sizeof target) + path + '\0') == 1;
}

long HostAgent::Handles() {
  DWORD h = Call("AgentHandles", {});
  return h == 0xFFFFFFFFu ? -1 : static_cast<long>(h);
}

long HostAgent::PrivateKiB() {
  DWORD m = Call("AgentPrivateKiB", {});
  return m == 0xFFFFFFFFu ? -1 : static_cast<long>(m);
}

}  // namespace pelltest
