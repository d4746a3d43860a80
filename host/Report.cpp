#include "PellLoader.h"

namespace {
// A run that showed an error must not report success to whoever started it.
UINT g_exitCode = 0;
}  // namespace

void MarkFailed() { g_exitCode = 1; }

void Halt() { ExitProcess(g_exitCode); }

void ShowError(const std::string& text) {
  MarkFailed();
  MessageBoxA(MainForm.handle, text.c_str(), "Pell", MB_ICONERROR);
}

void Fail(const std::string& text) {
  ShowError(text);
  Halt();
}
