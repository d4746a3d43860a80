#pragma once
// A plug-in may run a message loop inside any entry point. A close or a
// drop that reaches the main window meanwhile waits until the call has
// returned, so that nothing is destroyed or replaced under the running call.
#include <windows.h>

// Around every call into the plug-in; the outermost leave posts again, in
// the order they came, the messages held back during the call.
void EnterPluginCall();
void LeavePluginCall();
bool InPluginCall();

// Keeps a message for the main window until the plug-in calls are over.
void HoldBack(UINT message, WPARAM wParam, LPARAM lParam);
