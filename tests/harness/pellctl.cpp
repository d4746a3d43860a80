// Controls a running PellLoader from scripts:
//   pellctl wait-window <seconds>   exit 0 once a visible PellForm window is idle
//   pellctl close                   post WM_CLOSE to it
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "window_classes.h"
#include "window_query.h"

namespace {

HWND FindMain() {
  HWND w = FindWindowA(kFormClass, nullptr);
  return w && IsWindowVisible(w) ? w : nullptr;
}

// A message box of the program, shown while its window is not.
HWND FindBoxOfProgram() {
  HWND w = FindWindowA(kFormClass, nullptr);
  if (!w) return nullptr;
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  auto boxes = pelltest::MessageBoxesOf(pid);
  return boxes.empty() ? nullptr : boxes.front();
}

int WaitWindow(double seconds) {
  DWORD limit = static_cast<DWORD>(seconds * 1000);
  DWORD start = GetTickCount();
  HWND w = nullptr;
  while (!(w = FindMain())) {
    if (HWND box = FindBoxOfProgram()) {
      std::string text = pelltest::ReadMessageBox(box).text;
      for (char& c : text)
        if (c == '\r') c = ' ';
      fprintf(stderr, "pellctl: the program shows a message box: %s\n", text.c_str());
      return 1;
    }
    if (GetTickCount() - start > limit) {
      fprintf(stderr, "pellctl: no PellForm window after %.1f s\n", seconds);
      return 1;
    }
    Sleep(50);  // polling interval, not a synchronisation
  }
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
  DWORD left = limit - (GetTickCount() - start);
  if (process) {
    WaitForInputIdle(process, left > limit ? 0 : left);
    CloseHandle(process);
  }
  // Painted now, and a window that answers afterwards has finished its
  // start-up work and its first paint.
  if (!pelltest::PaintNow(w, left > limit ? 1 : left)) {
    fprintf(stderr, "pellctl: PellForm window does not respond\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && strcmp(argv[1], "wait-window") == 0) {
    return WaitWindow(argc >= 3 ? atof(argv[2]) : 10.0);
  }
  if (argc >= 2 && strcmp(argv[1], "close") == 0) {
    HWND w = FindWindowA(kFormClass, nullptr);
    if (!w) {
      fprintf(stderr, "pellctl: no PellForm window\n");
      return 1;
    }
    return PostMessageA(w, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  fprintf(stderr, "usage: pellctl wait-window <seconds> | close\n");
  return 2;
}
