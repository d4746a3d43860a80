#pragma once
// A plug-in may run a message loop inside any entry point. A close or a
// drop that reaches the main window meanwhile waits until the call has
// returned, so that nothing is destroyed or replaced under the running call.
#include <windows.h>

// Keeps a message for the main window until the plug-in calls are over.
void HoldBack(UINT message, WPARAM wParam, LPARAM lParam);

// At the end of the outermost plug-in call: posts again, in the order they
// came, the messages held back during it.
void ReleaseHeldBack();
