#pragma once
// The host's shared state and its handlers.
#include <windows.h>

#include <string>

#include "Form.h"

extern form::Form MainForm;
extern HMODULE PluginModule;
extern HWND PluginWindow;
extern std::string ExeFolder;  // ends with its separator, or is empty

// Handlers attached to MainForm.
void FormShow(form::Form* sender);
void FormResize(form::Form* sender);
void FormClose(form::Form* sender, bool& accept);
bool FormMessage(form::Message& message, LRESULT& result);

// Ends the process without closing or freeing anything. The exit code is 1
// once an error box has been shown, else 0.
[[noreturn]] void Halt();

// An error box (caption "Pell", MB_ICONERROR) owned by the main window; it
// marks the run as failed.
void ShowError(const std::string& text);

// ShowError, then Halt.
[[noreturn]] void Fail(const std::string& text);

// Marks the run as failed for boxes shown with other owners or flags.
void MarkFailed();
