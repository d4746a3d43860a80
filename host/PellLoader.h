#pragma once
// The host's shared state and its handlers.
#include <windows.h>

#include <string>

#include "Form.h"

extern form::Form MainForm;
extern HMODULE PluginModule;
extern HWND PluginWindow;
extern std::wstring ExeFolder;  // ends with its separator, or is empty

// Handlers attached to MainForm.
void FormShow(form::Form* sender);
void FormResize(form::Form* sender);
void FormClose(form::Form* sender, bool& accept);
