// Shared between the probe plug-in and the test driver.
#pragma once
#include <windows.h>

// Messages the driver sends to the probe window; each answers kProbeAck.
// New ones take the next WM_APP number.
enum : UINT {
  kProbeQuit = WM_APP + 1,    // PostQuitMessage(0) inside the host
  kProbeReport = WM_APP + 2,  // log "placement" and "attributes" of the main window
  kProbeDrop = WM_APP + 3,    // build an HDROP of the paths in kProbeDropList, post WM_DROPFILES
  kProbeFocus = WM_APP + 4,   // give the main window the keyboard focus
};
// Posted by the driver to the main window itself; the probe logs it as
// "parent_mark n=<wParam>" when it arrives, after every message posted before.
inline constexpr UINT kProbeMark = WM_APP + 5;
// Beside the plug-in: one path a line ('\n' ends a line), in drop order.
inline constexpr char kProbeDropList[] = "probe.drop";
inline constexpr LRESULT kProbeAck = 0x50524F42;
