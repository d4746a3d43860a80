// Loaded into the host by the tests (a remote LoadLibraryA) to do what only
// code inside the process can: build a drop as the shell does and post it
// to the main window, count the process's own handles and private memory,
// and measure a window's font. Each export is a thread procedure for
// CreateRemoteThread; its result is the thread's exit code.
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "ScopedGdi.h"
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

// The argument: a window's handle. The cell height of the font the window
// answers WM_GETFONT with, measured on the screen's device as a window
// measures it; 0 when it names no font. Measured here because a font
// handle is nothing in another process (Wine even answers the message
// with 0 when it comes from there).
__declspec(dllexport) DWORD WINAPI AgentFontHeight(void* arg) {
  HWND window;
  memcpy(&window, arg, sizeof window);
  DWORD_PTR font = 0;
  if (!SendMessageTimeoutA(window, WM_GETFONT, 0, 0, SMTO_ABORTIFHUNG, 5000, &font) || !font) return 0;
  scoped::WindowDc screen(nullptr);
  scoped::Selection chosen(screen, reinterpret_cast<HGDIOBJ>(font));
  TEXTMETRICA tm;
  return GetTextMetricsA(screen, &tm) && tm.tmHeight > 0 ? static_cast<DWORD>(tm.tmHeight) : 0;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
}
