// Loaded into the host by the tests (a remote LoadLibraryA) to do what only
// code inside the process can: build a drop as the shell does and post it
// to the main window, count the process's own handles and private memory,
// and measure a window's font. Each export is a thread procedure for
// CreateRemoteThread; its result is the thread's exit code.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "drop_block.h"

extern "C" {

// The argument: the main window's handle, then one 8-bit path and its zero.
__declspec(dllexport) DWORD WINAPI AgentDrop(void* arg) {
  HWND target;
  memcpy(&target, arg, sizeof target);
  const char* path = static_cast<const char*>(arg) + sizeof target;
  HGLOBAL h = NewDropBlock({path});
  if (!h) return 0;
  if (PostMessageA(target, WM_DROPFILES, reinterpret_cast<WPARAM>(h), 0)) return 1;
  GlobalFree(h);
  return 0;
}

// Counted by trying each handle value: Wine answers GetProcessHandleCount
// and the private usage of GetProcessMemoryInfo with 0. Each try is a call
// to the server, and a handle takes the lowest free value, so the count
// stops after a long run of values that are no handle.
__declspec(dllexport) DWORD WINAPI AgentHandles(void*) {
  const uintptr_t kFreeRun = 4 * 4096;
  DWORD count = 0, flags;
  for (uintptr_t h = 4, last = 0; h < 0x40000 && h - last <= kFreeRun; h += 4) {
    if (GetHandleInformation(reinterpret_cast<HANDLE>(h), &flags)) {
      ++count;
      last = h;
    }
  }
  return count;
}

// Committed private pages of the address space, in KiB.
__declspec(dllexport) DWORD WINAPI AgentPrivateKiB(void*) {
  uintptr_t total = 0;
  MEMORY_BASIC_INFORMATION m;
  for (BYTE* p = nullptr; VirtualQuery(p, &m, sizeof m) == sizeof m;
       p = static_cast<BYTE*>(m.BaseAddress) + m.RegionSize) {
    if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE) total += m.RegionSize;
    if (reinterpret_cast<uintptr_t>(m.BaseAddress) + m.RegionSize < reinterpret_cast<uintptr_t>(m.BaseAddress)) break;
  }
  return static_cast<DWORD>(total / 1024);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
}
