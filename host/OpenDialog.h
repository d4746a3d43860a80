#pragma once
// Ctrl+O: the system's Open dialog, its choice opened as a dropped file is.

// Shows the dialog, owned by the main window, while a plug-in window is
// there; nothing happens when the user cancels it.
void ChooseFileToOpen();
