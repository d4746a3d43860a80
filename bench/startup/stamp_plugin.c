/* Probe plug-in for the start-up bench: notes the moment ListLoad is
   entered in the block that startup_bench shares, then gives the host a
   plain child window. */
#include <windows.h>

#include "Lister.h"
#include "stamp.h"

/* Takes the time on entry to ListLoad, publishes it in the named shared block if one exists, and
   then creates a child window that fills the parent. Without the block the window is still
   created, so the plug-in also works outside the bench. StampEntry must have stored the instance
   first, as the window class is registered under it. */
static const char kClass[] = "PellBenchStamp";
static HINSTANCE g_instance;

BOOL WINAPI StampEntry(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) g_instance = instance;
  (void)reserved;
  return TRUE;
}

__declspec(dllexport) HWND WINAPI ListLoad(HWND parent, char *file, int flags) {
  LARGE_INTEGER now;
  HANDLE mapping;
  WNDCLASSA wc;
  RECT r;
  /* Read before anything else, so that opening and mapping the block is not counted in the
     start-up time. */
  QueryPerformanceCounter(&now);
  (void)file;
  (void)flags;

  mapping = OpenFileMappingA(FILE_MAP_WRITE, FALSE, PELL_STAMP_NAME);
  if (mapping) {
    struct PellStamp *stamp = (struct PellStamp *)MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof *stamp);
    if (stamp) {
      stamp->listLoad = now.QuadPart;
      /* The bench accepts a run only when this count is exactly 1. */
      InterlockedIncrement(&stamp->calls);
      UnmapViewOfFile(stamp);
    }
    CloseHandle(mapping);
  }

  wc.style = 0;
  wc.lpfnWndProc = DefWindowProcA;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = g_instance;
  wc.hIcon = NULL;
  wc.hCursor = NULL;
  wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  wc.lpszMenuName = NULL;
  wc.lpszClassName = kClass;
  RegisterClassA(&wc);
  GetClientRect(parent, &r);
  return CreateWindowExA(0, kClass, "", WS_CHILD | WS_VISIBLE, 0, 0, r.right, r.bottom, parent, NULL, wc.hInstance,
                         NULL);
}

__declspec(dllexport) void WINAPI ListCloseWindow(HWND window) { DestroyWindow(window); }
