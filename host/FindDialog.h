#pragma once
// Searching inside the plug-in's window through the system's Find dialog,
// for plug-ins that export ListSearchTextW or ListSearchText.
#include <windows.h>

// F7 and Ctrl+F: shows the Find dialog (once; it stays modeless).
void OpenFind();
// F3 and Shift+F3: the last search again, without the dialog.
void RepeatFind(bool backwards);
// The dialog's registered message; true when `message` was it. The open
// dialog is g_mainForm.dialog, so that the loop gives it its keys.
bool OnFindMessage(UINT message, LPARAM lParam);
