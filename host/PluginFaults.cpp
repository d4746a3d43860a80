#include "PluginFaults.h"

#include <windows.h>

#include "Hosting.h"
#include "PellLoader.h"
#include "Placement.h"
#include "Report.h"
#include "ThisImage.h"

namespace {

DWORD g_mainThread = 0;
const char* g_imageStart = nullptr;
const char* g_imageEnd = nullptr;
// The thread that shows the box of the first fault; 0 until one comes.
volatile LONG g_endingThread = 0;

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* info) {
  if (IsHostCode(info->ExceptionRecord->ExceptionAddress)) return EXCEPTION_CONTINUE_SEARCH;
  EndAfterPluginFault(GetCurrentThreadId() == g_mainThread ? "the plug-in window" : "a plug-in thread");
}

// The box's own loop would dispatch the plug-in's timer and paint again,
// into code that faulted.
LRESULT CALLBACK KeepFromPlugin(int code, WPARAM wParam, LPARAM lParam) {
  MSG* message = reinterpret_cast<MSG*>(lParam);
  if (code >= 0 && IsForPlugin(*message)) {
    if (message->message == WM_PAINT) ValidateRect(message->hwnd, nullptr);
    return TRUE;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void InstallFaultFilter() {
  g_mainThread = GetCurrentThreadId();
  const char* base = __ImageBase;
  const IMAGE_NT_HEADERS* nt =
      reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
  g_imageStart = base;
  g_imageEnd = base + nt->OptionalHeader.SizeOfImage;
  SetUnhandledExceptionFilter(OnUnhandledException);
}

void KeepFaultFilter() {
  if (g_mainThread != 0) SetUnhandledExceptionFilter(OnUnhandledException);
}

bool IsHostCode(const void* address) {
  const char* p = static_cast<const char*>(address);
  return p >= g_imageStart && p < g_imageEnd;
}

void EndAfterPluginFault(const char* where) {
  DWORD self = GetCurrentThreadId();
  LONG ending = InterlockedCompareExchange(&g_endingThread, static_cast<LONG>(self), 0);
  // Another fault while the first box is open: the box's own thread ends the
  // run now, any other waits for it to.
  if (ending != 0 && static_cast<DWORD>(ending) != self) Sleep(INFINITE);
  if (ending == 0) {
    if (self == g_mainThread) SetWindowsHookExW(WH_MSGFILTER, KeepFromPlugin, nullptr, self);
    ShowFault(where);
  }
  if (g_mainForm.handle != nullptr && IsWindow(g_mainForm.handle)) SavePlacement();
  // Not ExitProcess: the plug-in's detach code would run in a state nobody knows.
  TerminateProcess(GetCurrentProcess(), 1);
  Halt();
}
