#pragma once
// Error boxes and the end of the run.
//
// The exit code is 1 once any error box has been shown, else 0: a run that
// reported an error never tells whoever started it that it succeeded.
#include <windows.h>

#include <string>

#include "FileName.h"

// An error box (caption "Pell", MB_ICONERROR). Without an owner it is
// task-modal: it then stands for the whole task, not for a window.
void ShowError(HWND owner, const char* text);
// The same for "<text><name>".
void ShowError(HWND owner, const char* text, const FileName& name);
// The box of a fault in the plug-in, owned by the main window: "Exception in
// <where>", where is an entry point's name or the plug-in's window or thread.
void ShowFault(const char* where);

// ShowError, then Halt.
[[noreturn]] void Fail(HWND owner, const char* text);
[[noreturn]] void Fail(HWND owner, const char* text, const FileName& name);

// A box of "<before><name><after>" with the caption "Pell"; its answer. A
// name the code page lacks is shown in its own characters; every other box
// is the 8-bit one it always was.
int NameBox(HWND owner, const char* before, const FileName& name, const char* after, UINT flags);

// A box of UTF-16 text with the caption "Pell"; its answer.
int TextBox(HWND owner, const wchar_t* text, UINT flags);

// True while a box of the host's is open. Meanwhile the Find dialog takes no
// input, so that its Find Next cannot stack a box on a box.
bool BoxOpen();

// Ends the process without closing or freeing anything.
[[noreturn]] void Halt();
