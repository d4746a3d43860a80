// Shared between the probe plug-in and the test driver.
#pragma once
#include <windows.h>

// Window class of the probe's window.
inline constexpr char kProbeClass[] = "PellProbeWindow";

// Messages the driver sends to the probe window; each answers kProbeAck.
// New ones take the next WM_APP number (a drop built inside the host, say,
// with its paths in probe.cfg and its outcome in probe.log).
enum : UINT {
  kProbeQuit = WM_APP + 1,    // PostQuitMessage(0) inside the host
  kProbeReport = WM_APP + 2,  // log "placement" and "attributes" of the main window
};
inline constexpr LRESULT kProbeAck = 0x50524F42;
