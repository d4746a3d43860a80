#pragma once
#include <windows.h>

#include "Form.h"

// The hook attached to g_mainForm: it sees every message before the form.
// True when it answered the message, with `result`.
bool FormMessage(form::Message& message, LRESULT& result);
