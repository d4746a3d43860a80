#include "Report.h"

namespace {
UINT g_exitCode = 0;
}  // namespace

void ShowError(HWND owner, const std::string& text) {
  g_exitCode = 1;
  UINT flags = MB_ICONERROR | (owner == nullptr ? MB_TASKMODAL : 0);
  MessageBoxA(owner, text.c_str(), "Pell", flags);
}

void Fail(HWND owner, const std::string& text) {
  ShowError(owner, text);
  Halt();
}

void Halt() { ExitProcess(g_exitCode); }
