#pragma once
// The host's shared state and its handlers.
#include <windows.h>

#include <string>

#include "Form.h"

extern form::Form g_mainForm;
extern HMODULE g_pluginModule;
extern HWND g_pluginWindow;
extern std::wstring g_exeFolder;  // ends with its separator, or is empty

// Handlers attached to g_mainForm.
void FormShow(form::Form* sender);
void FormResize(form::Form* sender);
void FormClose(form::Form* sender, bool& accept);
