#pragma once
// The plug-in's window: loaded on a file by the name rules, fitted to the
// main window's client area, closed the way the plug-in asks.

#include "FileName.h"

// What a call that should show a file led to. Ignored: no entry point
// takes one; TooBig: refused before any call, by its size.
enum class Outcome { Ignored, Shown, NotShown, Faulted, NoName, TooBig };

// Runs before the load call; null to go on, else where the fault was that
// stops the load.
using BeforeLoad = const char* (*)();

// Loads the window on the file; g_pluginWindow is what the plug-in
// returned. A name the code page holds goes to ListLoad as it always did;
// any other to ListLoadW, else as its short form, which opens the same
// file. `before` runs once an entry point takes the name. After a fault,
// `fault` names where it was; a fault of the load call shows its box when
// `showFault`.
Outcome LoadPluginWindow(FileName& file, BeforeLoad before, bool showFault, const char*& fault);

// Covers the client area with the window, when it is one the host hosts.
// A window of another thread is sized when that thread gets to it: the host
// must not wait for a thread that may never answer.
void FitPluginWindow();

// False when the window belongs to a thread of the plug-in's that does not
// answer within a second.
bool PluginThreadAnswers();

// Closes the window the plug-in returned, if any, through ListCloseWindow,
// else by destroying it; g_pluginWindow is null afterwards, after a fault
// too. False after a fault, whose box follows when `showFault`.
bool ClosePluginWindow(bool showFault);
inline constexpr char kCloseFault[] = "ListCloseWindow";
