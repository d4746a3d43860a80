// The main window's position, size and maximized state, kept in section
// "Win" of the settings file.
#include "Placement.h"

#include "PellLoader.h"
#include "VekIniFile.h"

namespace {

const char kSection[] = "Win";

form::Box ToBox(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// A stored rectangle that no monitor shows (a monitor unplugged since, a
// hand-edited file) would open a window nobody can reach.
void KeepOnSomeMonitor() {
  form::Box box = form::OuterBox(MainForm);
  RECT rect{box.left, box.top, box.right, box.bottom};
  if (MonitorFromRect(&rect, MONITOR_DEFAULTTONULL) != nullptr) return;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info)) return;
  form::SetOuterBox(MainForm, form::MovedInto(box, ToBox(info.rcWork)));
}

// A minimized window reports a tiny rectangle far off-screen; what the user
// gets back is the rectangle it restores to.
void SaveMinimized() {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(MainForm.handle, &placement)) return;
  RECT normal = placement.rcNormalPosition;
  // The placement is in workspace coordinates: relative to the work area.
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(MonitorFromRect(&normal, MONITOR_DEFAULTTONEAREST), &info)) {
    OffsetRect(&normal, info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top);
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
  form::SetLeft(MainForm, IniReadInt(kSection, "Left", 200));
  form::SetTop(MainForm, IniReadInt(kSection, "Top", 200));
  form::SetWidth(MainForm, IniReadInt(kSection, "Width", 600));
  form::SetHeight(MainForm, IniReadInt(kSection, "Height", 400));
  KeepOnSomeMonitor();
  if (IniReadInt(kSection, "Max", 0) != 0) form::ShowMaximized(MainForm);
}

void SavePlacement() {
  form::ShowState state = form::GetShowState(MainForm);
  if (state == form::kMinimized) {
    SaveMinimized();
    return;
  }
  if (state == form::kNormal) {
    // Each value is taken from the window at the moment of its write.
    IniWriteInt(kSection, "Left", form::Left(MainForm));
    IniWriteInt(kSection, "Top", form::Top(MainForm));
    IniWriteInt(kSection, "Width", form::Width(MainForm));
    IniWriteInt(kSection, "Height", form::Height(MainForm));
  }
  IniWriteInt(kSection, "Max", form::GetShowState(MainForm) == form::kMaximized ? 1 : 0);
}
