#pragma once
// The host's shared state.
#include <windows.h>

#include <string>

#include "Form.h"

extern form::Form g_mainForm;
extern HMODULE g_pluginModule;
extern HWND g_pluginWindow;
extern std::wstring g_exeFolder;  // ends with its separator, or is empty
