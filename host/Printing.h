#pragma once
// Printing what the plug-in shows, for plug-ins that export ListPrint.
#include "FileName.h"

// The file the plug-in's window shows now, the one it prints.
void KeepShownFile(const FileName& name);

// Ctrl+P: the system's print dialog, then ListPrint on the printer chosen.
// Nothing at all for a plug-in without ListPrint.
void Print();
