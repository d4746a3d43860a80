#pragma once
#include <windows.h>
#include <shellapi.h>

// Hands the first dropped file to the plug-in (ListOpnFile, else
// ListLoadNext or ListLoadNextW, else a new window of it loaded on the
// file) when it is whole and small enough, and says so when it is too big;
// releases the drop. A name the code page lacks goes to an 8-bit entry
// point as its short form, to a UTF-16 one as it is.
void OnDropFiles(HDROP drop);

// A file chosen in the host, opened by the rules of a dropped one.
void OpenAsDropped(const wchar_t* path);
