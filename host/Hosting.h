#pragma once
// Hosting the plug-in: the main form's handlers that load, size and close it.
#include "Form.h"

void FormShow(form::Form* sender);
void FormResize(form::Form* sender);
void FormClose(form::Form* sender, bool& accept);
