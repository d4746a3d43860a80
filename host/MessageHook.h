#pragma once
#include <windows.h>

#include "Form.h"

// The hook attached to g_mainForm: it sees every message before the form.
// True when it answered the message, with `result`.
bool FormMessage(form::Message& message, LRESULT& result);

// Answers a key the host takes, reaching the main window or taken by the
// loop on its way into the plug-in (Loop.h).
void AnswerKey(WPARAM key);

// The key the loop took on its way into the plug-in: the copy the plug-in
// passes up to the main window must not be answered again.
void NoteTakenKey(WPARAM wParam, LPARAM lParam);
// Forgets it: the key was released.
void ForgetTakenKey();
