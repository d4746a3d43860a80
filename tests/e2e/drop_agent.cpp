// Loaded into the host by the long-run test (a remote LoadLibraryA) to do
// what only code inside the process can: build a drop as the shell does and
// post it to the main window, and count the process's own handles and
// private memory. Each export is a thread procedure for CreateRemoteThread;
// its result is the thread's exit code.
#include <windows.h>
#include <shlobj.h>

#include <cstdint>
#include <cstring>

extern "C" {

// The argument: the main window's handle, then one 8-bit path and its zero.
__declspec(dllexport) DWORD WINAPI AgentDrop(void* arg) {
  HWND target;
  memcpy(&target, arg, sizeof target);
  const char* path = static_cast<const char*>(arg) + sizeof target;
  size_t n = strlen(path);
  // DROPFILES, the path with its zero, and the zero that ends the list.
  HGLOBAL h = GlobalAlloc(GHND, sizeof(DROPFILES) + n + 2);
  if (!h) return 0;
  auto* drop = static_cast<DROPFILES*>(GlobalLock(h));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = FALSE;
  memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), path, n + 1);
  GlobalUnlock(h);
  if (PostMessageA(target, WM_DROPFILES, reinterpret_cast<WPARAM>(h), 0)) return 1;
  GlobalFree(h);
  return 0;
}

// Counted by trying each handle value: Wine answers GetProcessHandleCount
// and the private usage of GetProcessMemoryInfo with 0.
__declspec(dllexport) DWORD WINAPI AgentHandles(void*) {
  DWORD count = 0, flags;
  for (uintptr_t h = 4; h < 0x40000; h += 4)
    if (GetHandleInformation(reinterpret_cast<HANDLE>(h), &flags)) ++count;
  return count;
}

// Committed private pages of the address space, in KiB.
__declspec(dllexport) DWORD WINAPI AgentPrivateKiB(void*) {
  uintptr_t total = 0;
  MEMORY_BASIC_INFORMATION m;
  for (BYTE* p = nullptr; VirtualQuery(p, &m, sizeof m) == sizeof m; p = static_cast<BYTE*>(m.BaseAddress) + m.RegionSize) {
    if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE) total += m.RegionSize;
    if (reinterpret_cast<uintptr_t>(m.BaseAddress) + m.RegionSize < reinterpret_cast<uintptr_t>(m.BaseAddress)) break;
  }
  return static_cast<DWORD>(total / 1024);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
}
