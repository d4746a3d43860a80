#pragma once
// Faults of plug-in code that no entry-point call frames: in its window
// procedure, timers and subclasses (under the loop's guard) and on threads
// of its own (through the process's unhandled-exception filter).

// At start, before the plug-in is loaded.
void InstallFaultFilter();
// After each call into the plug-in: a plug-in may have put its own filter in
// place of the host's.
void KeepFaultFilter();

// Code of the exe itself: its faults are the host's own bugs, which the
// system ends as it ends any, rather than a box blaming the plug-in.
bool IsHostCode(const void* address);

// One box of a fault in `where`, owned by the main window; then the
// placement is saved and the process ends with 1 without calling into the
// plug-in again.
[[noreturn]] void EndAfterPluginFault(const char* where);
