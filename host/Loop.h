#pragma once
#include <windows.h>

// The loop hook attached to g_mainForm: every message the loop retrieves.
void OnLoopMessage(MSG& message);
