#pragma once
// Searching inside the plug-in's window through the system's Find dialog,
// for plug-ins that export ListSearchTextW or ListSearchText.
#include <windows.h>

// Whether the plug-in searches (through the host's dialog or its own).
bool PluginSearches();
// F7 and Ctrl+F: asks a plug-in's own search dialog first, else shows the Find dialog (once; it stays modeless).
void OpenFind();
// F3 and Shift+F3: the last search again, without the dialog (F3 asks a
// plug-in's own dialog first).
void RepeatFind(bool backwards);
// The dialog's registered message; true when `message` was it. The open
// dialog is g_mainForm.dialog, so that the loop gives it its keys.
bool OnFindMessage(UINT message, LPARAM lParam);
