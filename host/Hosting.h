#pragma once
// Hosting the plug-in: the main form's handlers that load, size and close it.
#include "Form.h"

void FormShow(form::Form* sender);
void FormResize(form::Form* sender);
void FormClose(form::Form* sender, bool& accept);

// The plug-in's window or a window inside it.
bool IsInPlugin(HWND window);

// A message bound for plug-in code: to a window of the plug-in's, or for a
// timer procedure.
bool IsForPlugin(const MSG& message);
