#pragma once
// The module this code is linked into, from the linker's own symbol: no call
// at run time, no import.
#include <windows.h>

// Declared without a size: the image's headers and sections follow it.
extern "C" const char __ImageBase[];

inline HINSTANCE ThisImage() { return reinterpret_cast<HINSTANCE>(const_cast<char*>(__ImageBase)); }
