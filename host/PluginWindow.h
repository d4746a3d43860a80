#pragma once
// The plug-in's window: loaded on a file by the name rules, fitted to the
// main window's client area, closed the way the plug-in asks.
#include <string>

#include "FileName.h"
#include "Lister.h"

enum class Pick { Ok, NoEntry, NoName };

// The entry point that takes a file, and the form the name goes in.
struct LoadEntry {
  ListLoadProc* narrow;
  ListLoadWProc* wide;  // set: the UTF-16 name goes to it
  std::string ansi;     // what `narrow` is given
  Pick pick;            // NoEntry or NoName: none can take the file
};

// A name the code page holds goes to ListLoad as it always did; any other
// to ListLoadW, else as its short form, which opens the same file.
LoadEntry PickLoad(const FileName& file);

// Loads the window on the file; g_pluginWindow is what the plug-in
// returned. False after a fault, whose box follows when `showFault`.
bool LoadPluginWindow(LoadEntry& entry, FileName& file, bool showFault);
// The box for a fault in that call.
const char* LoadFault(const LoadEntry& entry);

// Covers the client area with the window, when it is one the host hosts.
void FitPluginWindow();

// Closes the window the plug-in returned, if any, through ListCloseWindow,
// else by destroying it; g_pluginWindow is null afterwards, after a fault
// too. False after a fault, whose box follows when `showFault`.
bool ClosePluginWindow(bool showFault);
inline constexpr char kCloseFault[] = "Exception in ListCloseWindow";
