#pragma once
// Error boxes and the end of the run.
//
// The exit code is 1 once any error box has been shown, else 0: a run that
// reported an error never tells whoever started it that it succeeded.
#include <windows.h>

#include <string>

// An error box (caption "Pell", MB_ICONERROR). Without an owner it is
// task-modal: it then stands for the whole task, not for a window.
void ShowError(HWND owner, const std::string& text);

// ShowError, then Halt.
[[noreturn]] void Fail(HWND owner, const std::string& text);

// Ends the process without closing or freeing anything.
[[noreturn]] void Halt();
