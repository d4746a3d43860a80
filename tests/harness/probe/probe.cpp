// Probe lister plug-in for the end-to-end tests. Its behaviour comes from
// probe.cfg beside the module (key=value lines); it appends one line per
// event to probe.log beside the module: an event name, then key=value fields.
// Strings in the log are quoted with non-printable bytes written as \xNN.
//
// Variants leave out exports: PROBE_NO_LOAD, PROBE_NO_CLOSE, PROBE_NO_OPEN;
// PROBE_LOAD_W adds ListLoadW. PROBE_LISTER adds the optional entry points
// of the lister interface (ListSetDefaultParams, ListLoadNext, ListSearchText
// and its wide form, ListSendCommand, ListNotificationReceived, ListPrint),
// PROBE_NO_SEARCH_W leaves out the wide search again, PROBE_NO_NEXT
// ListLoadNext; PROBE_SEARCH_DIALOG adds ListSearchDialog (answering
// search_dialog_result, by default LISTPLUGIN_ERROR: the host's dialog is
// wanted).
//
// probe.cfg keys (all optional):
//   load=window|zero|fault|raise|overflow|pump|destroy_main   close=...   open=...
//     (the same misbehaviours for every entry point: overflow runs the stack
//     out; pump runs a message loop until kProbeReleaseEvent is set, logging
//     pump_start entry and pump_end entry; destroy_main destroys the main
//     window; for the lister variant: next=, search=, command=, notify=,
//     params=, print= likewise)
//   load_window=child|toplevel: ListLoad returns a child of the main window
//     or a top-level window of the probe's own
//   next_result, search_result: what ListLoadNext and ListSearchText(W)
//     return (default 0); notify_result: ListNotificationReceived's answer
//   post_keys=1: the probe window posts the keys it gets to its parent
//   load_code, close_code, open_code: the code raised (default 0xE06D7363)
//   load_depth, close_depth, open_depth: frames between the call and the raise
//   x, y, w, h: the window's rectangle at creation (default 7, 9, 123, 45)
//   load_window=thread: the child window is made and run by a thread of the
//     probe's (kProbeHang posted to it stops that thread for good)
//   fault_on=key|click|timer|parent|thread: an access violation outside any
//     entry point: in the window procedure on a key press or a left click, on
//     a timer (kProbeArm starts it), in the probe's subclass of the main
//     window when kProbeMark arrives, or on a thread (kProbeArm starts it)
//   child=edit|line|claimer|unicode: a control inside the probe window that
//     fills it: a multi-line edit (as a rich edit answers, it asks for every
//     key), a single-line edit (a list's label editor), a control that asks
//     for Escape alone (an in-place editor; logs escape_kept when it gets
//     one), or a Unicode window that logs the characters it gets (char)
//   log_chars=1: the probe window logs the characters it gets (char)
//   fpu=unmask: ListLoad unmasks the invalid, zero-divide and overflow
//     exceptions of the x87 and SSE units, as some runtimes do
// probe.log events:
//   attach acp (the host's ANSI code page); detach freelibrary=1 when freed,
//     0 when the process ends
//   ListLoad parent parent_is_main parent_class file_null file flags com
//     opened head (com: CoInitialize's result inside ListLoad; 0x00000001
//     means it was initialised already; opened=1 when the file the name
//     gives could be read, head its first 16 bytes)
//   ListLoadW parent_is_main file_null file (in UTF-8) flags opened head
//   created x y w h; loaded window (what ListLoad returns)
//   pos x y w h (each move or size of the window, in parent coordinates)
//   parent_size type w h; parent_close; parent_destroy (messages reaching
//     the main window, logged before its procedure sees them)
//   ListCloseWindow window is_probe; destroy window in_close
//   ListOpnFile window is_probe file_null file opened head; quit; placement;
//     attributes
//   drop handle files posted (an HDROP the probe built and posted)
//   DragFinish handle built valid_before freed (each call the host's exe
//     makes: its import is patched; built=1 for a handle the probe built;
//     valid_before and freed: the handle valid before the call, invalid after)
//   focus focus_main active_main; parent_key msg wp lp (key messages reaching
//     the main window); parent_mark n (kProbeMark arriving at the main window)
//   pump_start entry; pump_end entry released (see pump above)
//   fpu where x87 mxcsr (the control words at each size change, in
//     ListCloseWindow, or at kProbeFpu);
//     hang (the window's thread stops answering)
//   switched focus_probe focus_main (after kProbeSwitch)
//   notified msg result (what the main window answered to kProbeNotify)
//   posted_key wp posted (a key the probe window posted to its parent)
//   lister variant: ListSetDefaultParams size low hi ini; ListLoadNext parent_is_main
//     window is_probe file flags; ListSearchText(W) window is_probe text flags;
//     ListSendCommand window command parameter; ListNotificationReceived window
//     msg wp lp; ListPrint window is_probe file printer flags margins (left,
//     top, right, bottom; "null" for none)
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Lister.h"
#include "drop_block.h"
#include "probe_protocol.h"
#include "window_classes.h"

namespace {

HINSTANCE g_module;
HWND g_window;
HWND g_parent;  // the window ListLoad was given
HWND g_child;   // the control inside the probe window, when probe.cfg asks for one
bool g_inClose;
std::wstring g_dir;  // ends with a backslash; in any language

std::string Escape(const char* s) {
  std::string out = "\"";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
    if (*p < 0x20 || *p >= 0x7F || *p == '"' || *p == '\\') {
      char buf[8];
      snprintf(buf, sizeof buf, "\\x%02X", *p);
      out += buf;
    } else {
      out += static_cast<char>(*p);
    }
  }
  return out + "\"";
}

void Log(const char* fmt, ...) {
  char line[2048];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(line, sizeof line - 2, fmt, ap);
  va_end(ap);
  if (n < 0) return;
  if (n > static_cast<int>(sizeof line) - 3) n = sizeof line - 3;
  line[n++] = '\n';
  std::wstring path = g_dir + L"probe.log";
  HANDLE f = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written;
  WriteFile(f, line, n, &written, nullptr);
  CloseHandle(f);
}

// The value of one key of probe.cfg, or fallback.
std::string Cfg(const char* key, const char* fallback) {
  std::wstring path = g_dir + L"probe.cfg";
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return fallback;
  std::string result = fallback;
  char line[1024];
  size_t keyLen = strlen(key);
  while (fgets(line, sizeof line, f)) {
    size_t len = strcspn(line, "\r\n");
    line[len] = 0;
    if (strncmp(line, key, keyLen) == 0 && line[keyLen] == '=') {
      result = line + keyLen + 1;
      break;
    }
  }
  fclose(f);
  return result;
}

int CfgInt(const char* key, int fallback) {
  std::string v = Cfg(key, "");
  return v.empty() ? fallback : static_cast<int>(strtoul(v.c_str(), nullptr, 0));
}

std::string ClassOf(HWND w) {
  char name[256] = "";
  GetClassNameA(w, name, sizeof name);
  return name;
}

// " opened=1 head=..." with the first bytes of the file the name opens, so
// that a test sees which file a plug-in was given; opened=0 when it opens
// none. Devices are not read: a console would wait for input.
std::string Head(HANDLE f) {
  char bytes[17] = "";
  DWORD got = 0;
  bool opened = f != INVALID_HANDLE_VALUE && GetFileType(f) == FILE_TYPE_DISK && ReadFile(f, bytes, 16, &got, nullptr);
  if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  bytes[got] = 0;
  return std::string(" opened=") + (opened ? "1" : "0") + " head=" + Escape(bytes);
}

const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

[[maybe_unused]] std::string HeadOf(const char* file) {
  return Head(file ? CreateFileA(file, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr)
                   : INVALID_HANDLE_VALUE);
}

[[maybe_unused]] std::string HeadOf(const wchar_t* file) {
  return Head(file ? CreateFileW(file, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr)
                   : INVALID_HANDLE_VALUE);
}

[[maybe_unused]] std::string Utf8(const wchar_t* text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n) - 1);
  return out;
}

__attribute__((noinline)) void Fault() {
  // Both volatile, or GCC drops a store through a known null pointer.
  volatile int* volatile target = nullptr;
  *target = 1;
}

const uint16_t kUnmaskedX87 = 0x1332;    // precision, underflow, denormal masked
const uint32_t kUnmaskedMxcsr = 0x1900;  // the same for SSE

void LogFpu(const char* where) {
  uint16_t x87;
  uint32_t mxcsr;
  asm volatile("fnstcw %0" : "=m"(x87));
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  Log("fpu where=%s x87=0x%04X mxcsr=0x%04X", where, x87, static_cast<unsigned>(mxcsr));
}

void UnmaskFpu() {
  uint16_t x87 = static_cast<uint16_t>(CfgInt("fpu_x87", kUnmaskedX87));
  uint32_t mxcsr = static_cast<uint32_t>(CfgInt("fpu_mxcsr", kUnmaskedMxcsr));
  asm volatile("fldcw %0" : : "m"(x87));
  asm volatile("ldmxcsr %0" : : "m"(mxcsr));
}

DWORD WINAPI FaultingThread(void*) {
  Fault();
  return 0;
}

// Raises from `depth` frames down so the host has to unwind real frames.
__attribute__((noinline)) int RaiseFrom(int depth, DWORD code) {
  volatile int local = depth;
  if (depth > 0) return RaiseFrom(depth - 1, code) + local;
  RaiseException(code, 0, 0, nullptr);
  return local;
}

volatile int g_overflowStop = -1;  // never reached: the stack runs out first

__attribute__((noinline)) int Overflow(int depth) {
  volatile char page[4096];
  page[0] = static_cast<char>(depth);
  if (depth == g_overflowStop) return 0;
  return Overflow(depth + 1) + page[0];
}

// Runs the thread's messages, as a plug-in with a slow load or a box of its
// own does, until the driver sets the release event (manual reset: once set,
// later pumps return at once).
void Pump(const char* entry) {
  char name[64];
  snprintf(name, sizeof name, "%s%lu", kProbeReleaseEvent, GetCurrentProcessId());
  HANDLE release = CreateEventA(nullptr, TRUE, FALSE, name);
  Log("pump_start entry=%s", entry);
  DWORD start = GetTickCount();
  bool released = false;
  while (!released && GetTickCount() - start < 20000) {
    DWORD r = MsgWaitForMultipleObjects(1, &release, FALSE, 100, QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) released = true;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  Log("pump_end entry=%s released=%d", entry, released);
  CloseHandle(release);
}

HWND MainOf() { return g_parent; }

void Misbehave(const std::string& how, const char* codeKey, const char* depthKey, const char* entry = "") {
  if (how == "fault") {
    Fault();
  } else if (how == "raise") {
    RaiseFrom(CfgInt(depthKey, 0), static_cast<DWORD>(CfgInt(codeKey, 0xE06D7363)));
  } else if (how == "overflow") {
    Overflow(0);
  } else if (how == "pump") {
    Pump(entry);
  } else if (how == "destroy_main") {
    Log("destroy_main ok=%d", DestroyWindow(MainOf()));
  } else if (how == "focus") {
    // As grids do: the match is shown with the keyboard on the grid.
    Log("focused ok=%d", SetFocus(g_child) != nullptr || GetFocus() == g_child);
  }
}

void LogRect(const char* event, HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  HWND parent = GetParent(w);
  if (parent) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  Log("%s x=%ld y=%ld w=%ld h=%ld", event, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Things only a call inside the host's process can see.
void Report(HWND main) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  BOOL placed = GetWindowPlacement(main, &wp);
  Log("placement ok=%d show=%u left=%ld top=%ld right=%ld bottom=%ld", placed, wp.showCmd, wp.rcNormalPosition.left,
      wp.rcNormalPosition.top, wp.rcNormalPosition.right, wp.rcNormalPosition.bottom);
  HICON big = reinterpret_cast<HICON>(SendMessageA(main, WM_GETICON, ICON_BIG, 0));
  HICON small = reinterpret_cast<HICON>(SendMessageA(main, WM_GETICON, ICON_SMALL, 0));
  HICON mainIcon = LoadIconA(GetModuleHandleA(nullptr), "MAINICON");
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  HCURSOR cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrA(main, GCLP_HCURSOR));
  LONG_PTR brush = GetClassLongPtrA(main, GCLP_HBRBACKGROUND);
  char caption[256] = "";
  GetWindowTextA(main, caption, sizeof caption);
  Log("attributes class=%s caption=%s style=0x%08lX exstyle=0x%08lX parent=%p owner=%p "
      "bigicon_mainicon=%d bigicon_set=%d smallicon_set=%d cursor_arrow=%d brush_btnface=%d",
      Escape(ClassOf(main).c_str()).c_str(), Escape(caption).c_str(),
      static_cast<unsigned long>(GetWindowLongA(main, GWL_STYLE)),
      static_cast<unsigned long>(GetWindowLongA(main, GWL_EXSTYLE)), static_cast<void*>(GetParent(main)),
      static_cast<void*>(GetWindow(main, GW_OWNER)), mainIcon && big == mainIcon, big != nullptr, small != nullptr,
      arrow && cursor == arrow, brush == COLOR_BTNFACE + 1);
}

// Handles the probe built and posted, to tell them from the system's own.
std::vector<HGLOBAL> g_builtDrops;

bool IsBuiltDrop(HGLOBAL h) {
  for (HGLOBAL b : g_builtDrops)
    if (b == h) return true;
  return false;
}

// Drops the paths listed in kProbeDropList onto the main window.
[[maybe_unused]] void BuildDrop(HWND w) {
  std::string list;
  std::wstring path = g_dir;
  for (const char* c = kProbeDropList; *c; ++c) path += static_cast<wchar_t>(*c);
  if (FILE* f = _wfopen(path.c_str(), L"rb")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) list.append(buf, n);
    fclose(f);
  }
  std::vector<std::string> paths;
  for (size_t start = 0; start < list.size();) {
    size_t end = list.find('\n', start);
    if (end == std::string::npos) end = list.size();
    paths.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  HGLOBAL h = NewDropBlock(paths);
  g_builtDrops.push_back(h);
  BOOL posted = PostMessageA(GetParent(w), WM_DROPFILES, reinterpret_cast<WPARAM>(h), 0);
  Log("drop handle=%p files=%d posted=%d", static_cast<void*>(h), static_cast<int>(paths.size()), posted);
}

// Stands in for the host's import of DragFinish.
using DragFinishFn = void(WINAPI*)(HDROP);
DragFinishFn g_dragFinish;

void WINAPI DragFinishSpy(HDROP drop) {
  HGLOBAL h = reinterpret_cast<HGLOBAL>(drop);
  bool validBefore = GlobalSize(h) != 0;
  g_dragFinish(drop);
  // A freed handle is no longer valid: GlobalSize fails and sets the error.
  SetLastError(0);
  bool freed = GlobalSize(h) == 0 && GetLastError() != 0;
  Log("DragFinish handle=%p built=%d valid_before=%d freed=%d", static_cast<void*>(drop), IsBuiltDrop(h), validBefore,
      freed);
}

// Patches the exe's import table entry of shell32's DragFinish.
[[maybe_unused]] void HookDragFinish() {
  if (g_dragFinish) return;
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress == 0) return;
  for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name; ++imp) {
    if (lstrcmpiA(reinterpret_cast<char*>(base + imp->Name), "shell32.dll") != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
        base + (imp->OriginalFirstThunk ? imp->OriginalFirstThunk : imp->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (strcmp(reinterpret_cast<char*>(byName->Name), "DragFinish") != 0) continue;
      DWORD old;
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
      g_dragFinish = reinterpret_cast<DragFinishFn>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(DragFinishSpy);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
      return;
    }
  }
}

const UINT_PTR kFaultTimer = 77;

[[maybe_unused]] LRESULT CALLBACK ProbeProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_WINDOWPOSCHANGED: {
      const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lp);
      if ((pos->flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE)) {
        LogRect("pos", w);
        if (Cfg("fpu", "") == "unmask") LogFpu("resized");
      }
      break;
    }
    case WM_DESTROY:
      Log("destroy window=%p in_close=%d", static_cast<void*>(w), g_inClose);
      if (w == g_window) g_window = nullptr;
      break;
    case WM_LBUTTONDOWN:
      if (Cfg("fault_on", "") == "click") Fault();
      break;
    case WM_SIZE:
      if (g_child) MoveWindow(g_child, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
      break;
    case WM_CHAR:
      if (CfgInt("log_chars", 0) != 0) Log("char wp=0x%lX unicode=0", static_cast<unsigned long>(wp));
      break;
    case WM_TIMER:
      if (wp == kFaultTimer) Fault();
      break;
    case kProbeArm: {
      std::string on = Cfg("fault_on", "");
      if (on == "timer") SetTimer(w, kFaultTimer, 10, nullptr);
      if (on == "thread") CloseHandle(CreateThread(nullptr, 0, FaultingThread, nullptr, 0, nullptr));
      return kProbeAck;
    }
    case kProbeFpu: LogFpu("window"); return kProbeAck;
    case kProbeHang:
      Log("hang");
      Sleep(INFINITE);
      return 0;
    case kProbeMoveMain:
      SetWindowPos(MainOf(), nullptr, LOWORD(wp), HIWORD(wp), LOWORD(lp), HIWORD(lp), SWP_NOZORDER | SWP_NOACTIVATE);
      return kProbeAck;
    case kProbeDestroySelf: DestroyWindow(w); return kProbeAck;
    case kProbeQuit:
      Log("quit");
      PostQuitMessage(0);
      return kProbeAck;
    case kProbeReport: Report(GetParent(w)); return kProbeAck;
    case kProbeDrop: BuildDrop(w); return kProbeAck;
    case kProbeSwitch: {
      // Another window of the process takes the activation, then the main
      // window gets it back, as when the user switches away and back.
      HWND main = MainOf();
      if (wp != 0) SetFocus(wp == 2 && g_child ? g_child : w);
      HWND other = CreateWindowExA(0, kProbeClass, "other", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                   g_module, nullptr);
      SetActiveWindow(other);
      SetActiveWindow(main);
      DestroyWindow(other);
      Log("switched focus_probe=%d focus_main=%d", GetFocus() == w, GetFocus() == main);
      return kProbeAck;
    }
    case kProbeNotify: {
      LRESULT result = SendMessageA(MainOf(), WM_COMMAND, MAKEWPARAM(7, BN_CLICKED), reinterpret_cast<LPARAM>(w));
      Log("notified msg=0x%04X result=%ld", WM_COMMAND, static_cast<long>(result));
      NMHDR header{w, 7, static_cast<UINT>(NM_CLICK)};
      result = SendMessageA(MainOf(), WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&header));
      Log("notified msg=0x%04X result=%ld", WM_NOTIFY, static_cast<long>(result));
      return kProbeAck;
    }
    case kProbeDestroyMain: Log("destroy_main ok=%d", DestroyWindow(MainOf())); return kProbeAck;
    case WM_KEYDOWN:
      if (Cfg("fault_on", "") == "key") Fault();
      // Plug-ins of this interface post up the keys they do not use.
      if (CfgInt("post_keys", 0) != 0) {
        Log("posted_key wp=0x%lX posted=%d", static_cast<unsigned long>(wp), PostMessageA(MainOf(), msg, wp, lp));
        return 0;
      }
      break;
    case kProbeFocus: {
      HWND main = GetParent(w);
      SetForegroundWindow(main);
      SetFocus(main);
      Log("focus focus_main=%d active_main=%d", GetFocus() == main, GetActiveWindow() == main);
      return kProbeAck;
    }
  }
  return DefWindowProcA(w, msg, wp, lp);
}

// Spies on the main window's procedure, so the log shows its size changes,
// close and destruction in order with the host's answers to them.
WNDPROC g_parentProc;
LRESULT CALLBACK ParentSpy(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE)
    Log("parent_size type=%u w=%u h=%u", static_cast<unsigned>(wp), static_cast<unsigned>(LOWORD(lp)),
        static_cast<unsigned>(HIWORD(lp)));
  else if (msg == WM_CLOSE)
    Log("parent_close");
  else if (msg == WM_DESTROY)
    Log("parent_destroy");
  else if (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP)
    Log("parent_key msg=0x%04X wp=0x%lX lp=0x%08lX", msg, static_cast<unsigned long>(wp),
        static_cast<unsigned long>(lp));
  else if (msg == kProbeMark && Cfg("fault_on", "") == "parent")
    Fault();
  else if (msg == kProbeMark)
    Log("parent_mark n=%lu", static_cast<unsigned long>(wp));
  return IsWindowUnicode(w) ? CallWindowProcW(g_parentProc, w, msg, wp, lp)
                            : CallWindowProcA(g_parentProc, w, msg, wp, lp);
}

[[maybe_unused]] void SpyOn(HWND parent) {
  // A later ListLoad on the same main window: the spy is in place already.
  if (g_parentProc) return;
  LONG_PTR spy = reinterpret_cast<LONG_PTR>(ParentSpy);
  g_parentProc = reinterpret_cast<WNDPROC>(IsWindowUnicode(parent) ? SetWindowLongPtrW(parent, GWLP_WNDPROC, spy)
                                                                   : SetWindowLongPtrA(parent, GWLP_WNDPROC, spy));
}

[[maybe_unused]] bool IsMainWindow(HWND w) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  return w && pid == GetCurrentProcessId() && !GetParent(w) && !GetWindow(w, GW_OWNER) && ClassOf(w) == kFormClass;
}

// Asks for Escape and for no other key, as an in-place editor does.
LRESULT CALLBACK ClaimerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_GETDLGCODE) {
    const MSG* m = reinterpret_cast<const MSG*>(lp);
    return m && m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE ? DLGC_WANTMESSAGE : 0;
  }
  if (msg == WM_KEYDOWN && wp == VK_ESCAPE) Log("escape_kept");
  return DefWindowProcA(w, msg, wp, lp);
}

LRESULT CALLBACK UnicodeProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CHAR) Log("char wp=0x%lX unicode=1", static_cast<unsigned long>(wp));
  return DefWindowProcW(w, msg, wp, lp);
}

HWND CreateChild(HWND parent, const std::string& kind) {
  RECT r;
  GetClientRect(parent, &r);
  const DWORD style = WS_CHILD | WS_VISIBLE;
  if (kind == "edit" || kind == "line") {
    return CreateWindowExA(0, "EDIT", "", style | (kind == "edit" ? ES_MULTILINE | ES_WANTRETURN : ES_AUTOHSCROLL), 0,
                           0, r.right, r.bottom, parent, nullptr, g_module, nullptr);
  }
  if (kind == "claimer") {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ClaimerProc;
    wc.hInstance = g_module;
    wc.lpszClassName = "PellProbeClaimer";
    RegisterClassA(&wc);
    return CreateWindowExA(0, wc.lpszClassName, "", style, 0, 0, r.right, r.bottom, parent, nullptr, g_module, nullptr);
  }
  if (kind == "unicode") {
    WNDCLASSW wc{};
    wc.lpfnWndProc = UnicodeProc;
    wc.hInstance = g_module;
    wc.lpszClassName = L"PellProbeUnicode";
    RegisterClassW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", style, 0, 0, r.right, r.bottom, parent, nullptr, g_module,
                           nullptr);
  }
  return nullptr;
}

HWND CreateProbeWindow(HWND parent, bool toplevel) {
  return CreateWindowExA(0, kProbeClass, "probe",
                         toplevel ? WS_OVERLAPPED | WS_VISIBLE : WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                         CfgInt("x", 7), CfgInt("y", 9), CfgInt("w", 123), CfgInt("h", 45), toplevel ? nullptr : parent,
                         nullptr, g_module, nullptr);
}

struct ThreadStart {
  HWND parent;
  HWND window;
  HANDLE made;
};

DWORD WINAPI WindowThread(void* p) {
  ThreadStart* start = static_cast<ThreadStart*>(p);
  // No WM_PARENTNOTIFY: the main window's thread is waiting for this one.
  HWND w = CreateWindowExA(WS_EX_NOPARENTNOTIFY, kProbeClass, "probe", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                           CfgInt("x", 7), CfgInt("y", 9), CfgInt("w", 123), CfgInt("h", 45), start->parent, nullptr,
                           g_module, nullptr);
  start->window = w;
  SetEvent(start->made);
  MSG msg;
  while (IsWindow(w) && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return 0;
}

// A child of the main window run by a thread of the probe's, as plug-ins
// with a slow viewer of their own do.
HWND CreateOnThread(HWND parent) {
  ThreadStart start{parent, nullptr, CreateEventA(nullptr, TRUE, FALSE, nullptr)};
  HANDLE thread = CreateThread(nullptr, 0, WindowThread, &start, 0, nullptr);
  // What the creation sends to the main window is answered meanwhile.
  while (MsgWaitForMultipleObjects(1, &start.made, FALSE, 10000, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  CloseHandle(start.made);
  CloseHandle(thread);
  return start.window;
}

// What ListLoad and ListLoadW do once they have logged the call.
[[maybe_unused]] HWND LoadWindow(HWND parent) {
  g_parent = parent;
  std::string how = Cfg("load", "window");
  // A slow load pumps with its window already shown, as real plug-ins do.
  if (how != "pump") Misbehave(how, "load_code", "load_depth", "ListLoad");
  if (how == "zero") {
    Log("loaded window=%p", nullptr);
    return nullptr;
  }
  WNDCLASSA wc{};
  wc.lpfnWndProc = ProbeProc;
  wc.hInstance = g_module;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kProbeClass;
  RegisterClassA(&wc);
  std::string kind = Cfg("load_window", "child");
  HWND w = kind == "thread" ? CreateOnThread(parent) : CreateProbeWindow(parent, kind == "toplevel");
  g_window = w;
  g_child = CreateChild(w, Cfg("child", ""));
  if (Cfg("fpu", "") == "unmask") UnmaskFpu();
  if (IsMainWindow(parent)) {
    SpyOn(parent);
    HookDragFinish();
  }
  LogRect("created", w);
  if (how == "pump") Pump("ListLoad");
  Log("loaded window=%p", static_cast<void*>(w));
  return w;
}

}  // namespace

extern "C" {

#ifndef PROBE_NO_LOAD
__declspec(dllexport) HWND WINAPI ListLoad(HWND parent, char* file, int flags) {
  // S_FALSE means the thread was initialised already; undo only our count.
  HRESULT com = CoInitialize(nullptr);
  if (SUCCEEDED(com)) CoUninitialize();
  Log("ListLoad parent=%p parent_is_main=%d parent_class=%s file_null=%d file=%s flags=%d com=0x%08lX%s",
      static_cast<void*>(parent), IsMainWindow(parent), Escape(ClassOf(parent).c_str()).c_str(), file == nullptr,
      file ? Escape(file).c_str() : "\"\"", flags, static_cast<unsigned long>(com), HeadOf(file).c_str());
  // A change of DPI while the host is still placing its hidden window:
  // dpi_in_load=<left>,<top>,<right>,<bottom> is the system's rectangle.
  RECT suggested{};
  if (sscanf(Cfg("dpi_in_load", "").c_str(), "%ld,%ld,%ld,%ld", &suggested.left, &suggested.top, &suggested.right,
             &suggested.bottom) == 4) {
    SendMessageA(parent, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  }
  return LoadWindow(parent);
}
#endif

#ifdef PROBE_LOAD_W
__declspec(dllexport) HWND WINAPI ListLoadW(HWND parent, WCHAR* file, int flags) {
  Log("ListLoadW parent_is_main=%d file_null=%d file=%s flags=%d%s", IsMainWindow(parent), file == nullptr,
      Escape(file ? Utf8(file).c_str() : "").c_str(), flags, HeadOf(file).c_str());
  return LoadWindow(parent);
}
#endif

#ifndef PROBE_NO_CLOSE
__declspec(dllexport) void WINAPI ListCloseWindow(HWND w) {
  Log("ListCloseWindow window=%p is_probe=%d", static_cast<void*>(w), w && w == g_window);
  if (Cfg("fpu", "") == "unmask") LogFpu("close");
  Misbehave(Cfg("close", "ok"), "close_code", "close_depth", "ListCloseWindow");
  g_inClose = true;
  // A window of the probe's thread can be destroyed only there.
  if (GetWindowThreadProcessId(w, nullptr) != GetCurrentThreadId()) {
    SendMessageA(w, kProbeDestroySelf, 0, 0);
  } else {
    DestroyWindow(w);
  }
  g_inClose = false;
}
#endif

#ifndef PROBE_NO_OPEN
__declspec(dllexport) int WINAPI ListOpnFile(HWND w, char* file) {
  Log("ListOpnFile window=%p is_probe=%d file_null=%d file=%s%s", static_cast<void*>(w), w && w == g_window,
      file == nullptr, file ? Escape(file).c_str() : "\"\"", HeadOf(file).c_str());
  Misbehave(Cfg("open", "ok"), "open_code", "open_depth", "ListOpnFile");
  return 0;
}
#endif

#ifdef PROBE_LISTER
__declspec(dllexport) void WINAPI ListSetDefaultParams(ListDefaultParamStruct* params) {
  Log("ListSetDefaultParams size=%d low=%lu hi=%lu ini=%s", params->size,
      static_cast<unsigned long>(params->PluginInterfaceVersionLow),
      static_cast<unsigned long>(params->PluginInterfaceVersionHi), Escape(params->DefaultIniName).c_str());
  Misbehave(Cfg("params", "ok"), "params_code", "params_depth", "ListSetDefaultParams");
}

#ifndef PROBE_NO_NEXT
__declspec(dllexport) int WINAPI ListLoadNext(HWND parent, HWND w, char* file, int flags) {
  Log("ListLoadNext parent_is_main=%d window=%p is_probe=%d file=%s flags=%d", IsMainWindow(parent),
      static_cast<void*>(w), w && w == g_window, Escape(file).c_str(), flags);
  Misbehave(Cfg("next", "ok"), "next_code", "next_depth", "ListLoadNext");
  return CfgInt("next_result", LISTPLUGIN_OK);
}
#endif

__declspec(dllexport) int WINAPI ListSearchText(HWND w, char* text, int flags) {
  Log("ListSearchText window=%p is_probe=%d text=%s flags=%d", static_cast<void*>(w), w && w == g_window,
      Escape(text).c_str(), flags);
  Misbehave(Cfg("search", "ok"), "search_code", "search_depth", "ListSearchText");
  return CfgInt("search_result", LISTPLUGIN_OK);
}

#ifndef PROBE_NO_SEARCH_W
__declspec(dllexport) int WINAPI ListSearchTextW(HWND w, WCHAR* text, int flags) {
  char utf8[1024] = "";
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
  Log("ListSearchTextW window=%p is_probe=%d text=%s flags=%d", static_cast<void*>(w), w && w == g_window,
      Escape(utf8).c_str(), flags);
  Misbehave(Cfg("search", "ok"), "search_code", "search_depth", "ListSearchTextW");
  return CfgInt("search_result", LISTPLUGIN_OK);
}
#endif

#ifdef PROBE_SEARCH_DIALOG
__declspec(dllexport) int WINAPI ListSearchDialog(HWND w, int findNext) {
  Log("ListSearchDialog window=%p is_probe=%d find_next=%d", static_cast<void*>(w), w && w == g_window, findNext);
  return CfgInt("search_dialog_result", LISTPLUGIN_ERROR);
}
#endif

__declspec(dllexport) int WINAPI ListSendCommand(HWND w, int command, int parameter) {
  Log("ListSendCommand window=%p is_probe=%d command=%d parameter=%d", static_cast<void*>(w), w && w == g_window,
      command, parameter);
  Misbehave(Cfg("command", "ok"), "command_code", "command_depth", "ListSendCommand");
  return LISTPLUGIN_OK;
}

__declspec(dllexport) int WINAPI ListNotificationReceived(HWND w, int message, WPARAM wp, LPARAM lp) {
  Log("ListNotificationReceived window=%p is_probe=%d msg=0x%04X wp=0x%lX lp_is_probe=%d", static_cast<void*>(w),
      w && w == g_window, message, static_cast<unsigned long>(wp),
      message == WM_NOTIFY ? reinterpret_cast<NMHDR*>(lp)->hwndFrom == g_window
                           : reinterpret_cast<HWND>(lp) == g_window);
  Misbehave(Cfg("notify", "ok"), "notify_code", "notify_depth", "ListNotificationReceived");
  return CfgInt("notify_result", 0);
}

__declspec(dllexport) int WINAPI ListPrint(HWND w, char* file, char* printer, int flags, RECT* margins) {
  char rect[64] = "null";
  if (margins)
    snprintf(rect, sizeof rect, "%ld,%ld,%ld,%ld", margins->left, margins->top, margins->right, margins->bottom);
  Log("ListPrint window=%p is_probe=%d file=%s printer=%s flags=%d margins=%s", static_cast<void*>(w),
      w && w == g_window, Escape(file ? file : "").c_str(), Escape(printer ? printer : "").c_str(), flags, rect);
  Misbehave(Cfg("print", "ok"), "print_code", "print_depth", "ListPrint");
  return LISTPLUGIN_OK;
}
#endif

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    g_module = module;
    wchar_t path[MAX_PATH * 2] = L"";
    GetModuleFileNameW(module, path, MAX_PATH * 2);
    g_dir = path;
    g_dir.erase(g_dir.find_last_of(L"\\/") + 1);
    Log("attach acp=%u", GetACP());
  } else if (reason == DLL_PROCESS_DETACH) {
    // lpReserved is null for FreeLibrary, non-null when the process ends.
    Log("detach freelibrary=%d", reserved == nullptr);
  }
  return TRUE;
}
