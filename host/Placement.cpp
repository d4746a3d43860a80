// The main window's position, size and maximized state, kept in section
// "Win" of the settings file.
#include "Placement.h"

#include "PellLoader.h"
#include "SettingsLock.h"
#include "VekIniFile.h"

namespace {

const char kSection[] = "Win";

// Other copies started from the same folder share the file. Its lock goes
// by the UTF-16 name, whatever form the 8-bit one has.
HANDLE LockSettingsFile() { return support::LockSettings(g_exeFolder.c_str(), L"Pell.ini"); }

form::Box ToBox(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A stored rectangle that no monitor shows (a monitor unplugged since, a
// hand-edited file) would open a window nobody can reach.
void KeepOnSomeMonitor() {
  form::Box box = form::OuterBox(g_mainForm);
  RECT rect{box.left, box.top, box.right, box.bottom};
  if (MonitorFromRect(&rect, MONITOR_DEFAULTTONULL) != nullptr) return;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info)) return;
  form::SetOuterBox(g_mainForm, form::MovedInto(box, ToBox(info.rcWork)));
}

// A minimized window reports a tiny rectangle far off-screen; what the user
// gets back is the rectangle it restores to.
void SaveMinimized() {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(g_mainForm.handle, &placement)) return;
  RECT normal = placement.rcNormalPosition;
  // The placement is in workspace coordinates: relative to the work area.
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(MonitorFromRect(&normal, MONITOR_DEFAULTTONEAREST), &info)) {
    LONG dx = info.rcWork.left - info.rcMonitor.left, dy = info.rcWork.top - info.rcMonitor.top;
    normal = RECT{normal.left + dx, normal.top + dy, normal.right + dx, normal.bottom + dy};
  }
  form::Box box = ToBox(normal);
  IniWriteInt(kSection, "Left", box.left);
  IniWriteInt(kSection, "Top", box.top);
  IniWriteInt(kSection, "Width", form::WidthOf(box));
  IniWriteInt(kSection, "Height", form::HeightOf(box));
  IniWriteInt(kSection, "Max", (placement.flags & WPF_RESTORETOMAXIMIZED) != 0 ? 1 : 0);
}

}  // namespace

void RestorePlacement() {
  HANDLE lock = LockSettingsFile();
  form::SetLeft(g_mainForm, IniReadInt(kSection, "Left", 200));
  form::SetTop(g_mainForm, IniReadInt(kSection, "Top", 200));
  form::SetWidth(g_mainForm, IniReadInt(kSection, "Width", 600));
  form::SetHeight(g_mainForm, IniReadInt(kSection, "Height", 400));
  KeepOnSomeMonitor();
  if (IniReadInt(kSection, "Max", 0) != 0) form::ShowMaximized(g_mainForm);
  support::UnlockSettings(lock);
}

void SavePlacement() {
  // The five values go in together: no other copy's come between them.
  HANDLE lock = LockSettingsFile();
  form::ShowState state = form::GetShowState(g_mainForm);
  if (state == form::kMinimized) {
    SaveMinimized();
  } else {
    if (state == form::kNormal) {
      // Each value is taken from the window at the moment of its write.
      IniWriteInt(kSection, "Left", form::Left(g_mainForm));
      IniWriteInt(kSection, "Top", form::Top(g_mainForm));
      IniWriteInt(kSection, "Width", form::Width(g_mainForm));
      IniWriteInt(kSection, "Height", form::Height(g_mainForm));
    }
    IniWriteInt(kSection, "Max", form::GetShowState(g_mainForm) == form::kMaximized ? 1 : 0);
  }
  support::UnlockSettings(lock);
}
