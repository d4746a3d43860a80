// Controls a running PellLoader for the run script and the release test:
//   pellctl wait-window <seconds>   exit 0 once a visible PellForm window is idle
//   pellctl close                   post WM_CLOSE to it
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HWND FindMain() {
  HWND w = FindWindowA("PellForm", nullptr);
  return w && IsWindowVisible(w) ? w : nullptr;
}

struct BoxSearch {
  DWORD pid;
  HWND box;
};

BOOL CALLBACK FindBox(HWND w, LPARAM lp) {
  BoxSearch* s = reinterpret_cast<BoxSearch*>(lp);
  DWORD pid = 0;
  char cls[16] = "";
  GetWindowThreadProcessId(w, &pid);
  GetClassNameA(w, cls, sizeof cls);
  if (pid == s->pid && IsWindowVisible(w) && strcmp(cls, "#32770") == 0) {
    s->box = w;
    return FALSE;
  }
  return TRUE;
}

// A message box of the program, shown while its window is not.
HWND FindBoxOfProgram() {
  HWND w = FindWindowA("PellForm", nullptr);
  if (!w) return nullptr;
  BoxSearch s{0, nullptr};
  GetWindowThreadProcessId(w, &s.pid);
  EnumWindows(FindBox, reinterpret_cast<LPARAM>(&s));
  return s.box;
}

int WaitWindow(double seconds) {
  DWORD limit = static_cast<DWORD>(seconds * 1000);
  DWORD start = GetTickCount();
  HWND w = nullptr;
  while (!(w = FindMain())) {
    if (HWND box = FindBoxOfProgram()) {
      char text[1024] = "";
      GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
      for (char* p = text; *p; ++p)
        if (*p == '\r') *p = ' ';
      fprintf(stderr, "pellctl: the program shows a message box: %s\n", text);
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
  // Paint now, then a window that answers a sent message has finished its
  // start-up work and its first paint.
  RedrawWindow(w, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  DWORD_PTR result;
  if (!SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, left > limit ? 1 : left, &result)) {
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
    HWND w = FindWindowA("PellForm", nullptr);
    if (!w) {
      fprintf(stderr, "pellctl: no PellForm window\n");
      return 1;
    }
    return PostMessageA(w, WM_CLOSE, 0, 0) ? 0 : 1;
  }
  fprintf(stderr, "usage: pellctl wait-window <seconds> | close\n");
  return 2;
}
