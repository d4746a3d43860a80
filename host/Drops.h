#pragma once
#include <windows.h>
#include <shellapi.h>

// Hands the first dropped file to the plug-in (ListOpnFile, else
// ListLoadNext) when it is whole and small enough; releases the drop.
void OnDropFiles(HDROP drop);
