#pragma once
// Libraries the host uses now and then, loaded on first use so that
// start-up does not pay for them.

// The entry point of a library of the system folder (a short file name), never found by a bare
// name (which the exe's folder could answer); null when there is none.
void* SystemEntry(const wchar_t* library, const char* entry);
