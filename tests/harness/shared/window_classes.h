// Window classes the tests look for, as the host, the probe plug-in and the
// built-in viewer register them.
#pragma once

inline constexpr char kFormClass[] = "PellForm";          // the host's main window
inline constexpr char kProbeClass[] = "PellProbeWindow";  // the probe's window
inline constexpr char kViewClass[] = "PellTextView";      // the built-in viewer's window
inline constexpr char kDialogClass[] = "#32770";          // dialog boxes, message boxes among them
