#pragma once
// The plug-in boundary: the entry points' types and every call into them,
// each inside the exception guard.
#include <windows.h>

using ListLoadFn = HWND(WINAPI*)(HWND parentWin, char* fileToLoad, int showFlags);
using ListCloseWindowFn = void(WINAPI*)(HWND listWin);
using ListOpnFileFn = int(WINAPI*)(HWND listWin, char* fileToLoad);

const int kListLoadFlags = 16;  // force show, nothing else

// Each returns false when an exception escaped the plug-in.
bool GuardedListLoad(ListLoadFn listLoad, HWND parent, char* file, HWND& window);
// ListCloseWindow when the plug-in offers it, else DestroyWindow.
bool GuardedCloseWindow(HMODULE module, HWND window);
bool GuardedListOpnFile(ListOpnFileFn listOpnFile, HWND window, char* file);
