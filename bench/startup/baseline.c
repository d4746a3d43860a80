/* The floor for the host's start-up: the same system calls in the same
   order, with no runtime, no heap and no structure. Measured against the
   host by startup_bench. */
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "BuildNames.h"
#include "Lister.h"

/* Finds its own folder, derives the settings path from it, creates one window and pumps messages
   until WM_QUIT. The first WM_SHOWWINDOW runs Show, which places the window from the settings,
   checks the file and plug-in, and has the plug-in create its child window. WM_SIZE keeps that
   child filling the client area, and WM_CLOSE saves the placement and closes it. The steps share
   static state, so g_folder and g_ini must be filled before the window is created. */
static char g_folder[261];
static char g_ini[300];
static char g_plugin[300];
static char g_file[261];
static HMODULE g_module;
static HWND g_pluginWindow;
static BOOL g_shown;

static void Join(char *out, const char *a, const char *b) {
  while (*a) *out++ = *a++;
  while (*b) *out++ = *b++;
  *out = 0;
}

/* Text without leading digits gives 0, not the fallback, which applies when the key is missing.
   "-15" gives sign -1 and value 15, so -15; "12x" gives 12. */
static int ReadInt(const char *key, const char *fallback) {
  char text[32];
  const char *p = text;
  int sign = 1, value = 0;
  GetPrivateProfileStringA("Win", key, fallback, text, sizeof text, g_ini);
  if (*p == '-') {
    sign = -1;
    ++p;
  }
  while (*p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
  return sign * value;
}

static void WriteInt(const char *key, int value) {
  char text[16], *p = text + sizeof text - 1;
  /* Negating as unsigned keeps the lowest int in range: -2147483648 becomes 2147483648. With sign
     and terminator that takes 12 of the 16 bytes. */
  unsigned magnitude = value < 0 ? 0u - (unsigned)value : (unsigned)value;
  *p = 0;
  /* Digits fill the buffer from the end backwards, so p ends on the first character. The body runs
     before the test, so that 0 is written as "0". */
  do {
    *--p = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (value < 0) *--p = '-';
  WritePrivateProfileStringA("Win", key, p, g_ini);
}

/* The second argument, quotes removed: enough for the paths the bench passes. */
static void TakeFile(const char *line) {
  int argument = 0;
  char *out = g_file;
  for (;;) {
    while (*line && (unsigned char)*line <= ' ') ++line;
    if (!*line) break;
    {
      BOOL quoted = FALSE;
      /* Blanks inside quotes do not end an argument. For "C:\a b\x.exe" "D:\s.txt" the first
         argument is passed over and D:\s.txt is copied; with no second argument g_file stays
         empty. */
      while (*line && (quoted || (unsigned char)*line > ' ')) {
        if (*line == '"')
          quoted = !quoted;
        else if (argument == 1)
          *out++ = *line;
        ++line;
      }
    }
    if (++argument == 2) break;
  }
  *out = 0;
}

/* The placement is applied a value at a time, each set a move of its own
   when it changes the rectangle: the work the host is asked to do. */
static void Place(HWND hwnd, int left, int top, int right, int bottom) {
  RECT r;
  GetWindowRect(hwnd, &r);
  if (r.left == left && r.top == top && r.right == right && r.bottom == bottom) return;
  SetWindowPos(hwnd, NULL, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
}

static void Show(HWND hwnd) {
  WIN32_FIND_DATAA data;
  HANDLE find;
  DWORD attributes;
  ListLoadProc *listLoad;
  RECT r;
  int value = ReadInt("Left", "200");
  /* The rectangle is read again before each value because the move before may have changed it.
     Left and Top shift both edges: with Left 200, a window from 100 to 900 goes to 200 to 1000. */
  GetWindowRect(hwnd, &r);
  Place(hwnd, value, r.top, value + (r.right - r.left), r.bottom);
  value = ReadInt("Top", "200");
  GetWindowRect(hwnd, &r);
  Place(hwnd, r.left, value, r.right, value + (r.bottom - r.top));
  value = ReadInt("Width", "600");
  GetWindowRect(hwnd, &r);
  Place(hwnd, r.left, r.top, r.left + value, r.bottom);
  value = ReadInt("Height", "400");
  GetWindowRect(hwnd, &r);
  Place(hwnd, r.left, r.top, r.right, r.top + value);
  /* Maximizing comes after the four values, so they become the normal rectangle that a later
     restore returns to. */
  if (ReadInt("Max", "0") != 0) ShowWindow(hwnd, SW_SHOWMAXIMIZED);

  TakeFile(GetCommandLineA());
  if (g_file[0]) {
    find = FindFirstFileA(g_file, &data);
    /* 20971520 bytes is 20 MiB, and a file of exactly that size still passes. A non-zero high half
       means 4 GiB or more. */
    if (find == INVALID_HANDLE_VALUE || data.nFileSizeHigh != 0 || data.nFileSizeLow > 20971520u) ExitProcess(0);
    FindClose(find);
  }

  Join(g_plugin, g_folder, PELL_PLUGIN_FILE);
  attributes = GetFileAttributesA(g_plugin);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) ExitProcess(0);
  CoInitialize(NULL);
  g_module = LoadLibraryA(g_plugin);
  if (!g_module) ExitProcess(0);
  listLoad = (ListLoadProc *)(void (*)(void))GetProcAddress(g_module, "ListLoad");
  if (!listLoad) ExitProcess(0);
  g_pluginWindow = listLoad(hwnd, g_file, lcp_forceshow);
  if (!g_pluginWindow) ExitProcess(0);
  DragAcceptFiles(hwnd, TRUE);
}

static void Close(HWND hwnd) {
  RECT r;
  ListCloseWindowProc *listClose;
  /* A maximized window's rectangle is not the one to restore, so the stored values are left alone
     and just Max is updated. */
  if (!IsZoomed(hwnd)) {
    GetWindowRect(hwnd, &r);
    WriteInt("Left", r.left);
    WriteInt("Top", r.top);
    WriteInt("Width", r.right - r.left);
    WriteInt("Height", r.bottom - r.top);
  }
  WriteInt("Max", IsZoomed(hwnd) ? 1 : 0);
  if (g_module) {
    listClose = (ListCloseWindowProc *)(void (*)(void))GetProcAddress(g_module, "ListCloseWindow");
    if (listClose)
      listClose(g_pluginWindow);
    else
      DestroyWindow(g_pluginWindow);
    /* The library stays loaded. Clearing both globals stops WM_SIZE from touching a child window
       that is gone. */
    g_module = NULL;
    g_pluginWindow = NULL;
  }
  DragAcceptFiles(hwnd, FALSE);
}

static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  RECT r;
  switch (msg) {
    case WM_CREATE:
      SendMessageA(hwnd, WM_SETICON, ICON_BIG, (LPARAM)LoadIconA(GetModuleHandleA(NULL), "MAINICON"));
      break;
    case WM_SHOWWINDOW:
      if (wParam && !g_shown) {
        /* Set before the call, because Show moves and may maximize the window, which sends
           messages back into Proc. */
        g_shown = TRUE;
        Show(hwnd);
      }
      break;
    case WM_SIZE:
      if (g_module && g_pluginWindow) {
        GetClientRect(hwnd, &r);
        SetWindowPos(g_pluginWindow, HWND_TOP, 0, 0, r.right, r.bottom, 0);
      }
      break;
    case WM_CLOSE:
      /* The window must still exist here for its rectangle to be read; DefWindowProcA destroys it
         after the switch. */
      Close(hwnd);
      PostQuitMessage(0);
      break;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void __stdcall BaselineStart(void) {
  WNDCLASSEXA wc;
  MSG msg;
  HINSTANCE instance = GetModuleHandleA(NULL);
  DWORD length = GetModuleFileNameA(NULL, g_folder, sizeof g_folder);
  /* Cuts the name but keeps the separator, C:\bin\x.exe becoming C:\bin\, so Join can append file
     names directly. */
  while (length > 0 && g_folder[length - 1] != '\\' && g_folder[length - 1] != '/' && g_folder[length - 1] != ':')
    --length;
  g_folder[length] = 0;
  Join(g_ini, g_folder, "Pell.ini");

  wc.cbSize = sizeof wc;
  wc.style = 0;
  wc.lpfnWndProc = Proc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = instance;
  wc.hIcon = NULL;
  wc.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  wc.lpszMenuName = NULL;
  wc.lpszClassName = "PellBaseline";
  wc.hIconSm = NULL;
  RegisterClassExA(&wc);
  CreateWindowExA(WS_EX_CONTROLPARENT, "PellBaseline", "Pell", 0x16CF0000, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                  CW_USEDEFAULT, NULL, NULL, instance, NULL);

  for (;;) {
    /* The queue is emptied before WaitMessage, which does not wake for messages that an earlier
       peek has already seen. The function never returns; ExitProcess ends it. */
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) ExitProcess(0);
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    WaitMessage();
  }
}
