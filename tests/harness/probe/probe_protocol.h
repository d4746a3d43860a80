// Shared between the probe plug-in and the test driver.
#pragma once
#include <windows.h>

// Messages the driver sends to the probe window; each answers kProbeAck.
// New ones take the next WM_APP number.
enum : UINT {
  kProbeQuit = WM_APP + 1,          // PostQuitMessage(0) inside the host
  kProbeReport = WM_APP + 2,        // log "placement" and "attributes" of the main window
  kProbeDrop = WM_APP + 3,          // build an HDROP of the paths in kProbeDropList, post WM_DROPFILES
  kProbeFocus = WM_APP + 4,         // give the main window the keyboard focus
  kProbeSwitch = WM_APP + 6,        // activate another window and the main one again (wParam 1: focus the probe first)
  kProbeNotify = WM_APP + 7,        // send WM_COMMAND and WM_NOTIFY from the probe window to the main window
  kProbeDestroyMain = WM_APP + 8,   // destroy the main window from the probe's window procedure
  kProbeArm = WM_APP + 20,          // start what fault_on= names: its timer or its thread
  kProbeFpu = WM_APP + 21,          // log "fpu" with the control words the window procedure runs with
  kProbeHang = WM_APP + 22,         // (posted) the window's thread stops answering for good
  kProbeDestroySelf = WM_APP + 23,  // the window destroys itself, on its own thread
  kProbeMoveMain = WM_APP + 24,     // move the main window from inside: wParam left, top; lParam width, height
};
// A pumping entry point returns once the manual-reset event of this name
// followed by the host's process id is set.
inline constexpr char kProbeReleaseEvent[] = "PellProbeRelease";
// Posted by the driver to the main window itself; the probe logs it as
// "parent_mark n=<wParam>" when it arrives, after every message posted before.
inline constexpr UINT kProbeMark = WM_APP + 5;
// Beside the plug-in: one path a line ('\n' ends a line), in drop order.
inline constexpr char kProbeDropList[] = "probe.drop";
inline constexpr LRESULT kProbeAck = 0x50524F42;
