// Included first in every unit that ships. The standard containers name
// each misuse in a message that nothing here ever shows (the host's runtime
// ends the process at once), and each unit would carry its own copies of
// those texts: one text, kept once in the binary, serves them all.
#pragma once
#ifdef __cplusplus
#include <bits/c++config.h>
// A variable, not a constant: the compiler then reads no format into it.
inline const char* pell_quiet_message = "";
#undef __N
#define __N(msgid) (pell_quiet_message)
#endif
