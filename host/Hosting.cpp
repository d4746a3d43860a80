// Binding the plug-in window to the main window: load it at the first show,
// keep it covering the client area, close it with the main window.
#include "CommandLine.h"
#include "FileChecks.h"
#include "FileInfo.h"
#include "PellLoader.h"
#include "Placement.h"
#include "PluginCall.h"
#include "Report.h"
#include "VekIniFile.h"

#include <objbase.h>
#include <shellapi.h>

namespace {

// Plug-ins keep their own settings in sections of the host's settings file.
void SetDefaultParams() {
  ListSetDefaultParamsProc* setParams = FIND_EXPORT(PluginModule, ListSetDefaultParams);
  if (setParams == nullptr) return;
  ListDefaultParamStruct params{};
  params.size = sizeof params;
  params.PluginInterfaceVersionLow = kInterfaceVersionLow;
  params.PluginInterfaceVersionHi = kInterfaceVersionHi;
  if (IniFileName.size() < sizeof params.DefaultIniName) {
    lstrcpynA(params.DefaultIniName, IniFileName.c_str(), sizeof params.DefaultIniName);
  } else {
    // Too long for the structure: its short form names the same file.
    DWORD n = GetShortPathNameA(IniFileName.c_str(), params.DefaultIniName, sizeof params.DefaultIniName);
    if (n == 0 || n >= sizeof params.DefaultIniName) params.DefaultIniName[0] = 0;
  }
  CallPlugin("Exception in ListSetDefaultParams", [&] { setParams(&params); });
}

}  // namespace

void FormShow(form::Form*) {
  RestorePlacement();

  FileName file = NameOf(form::CommandArgument(GetCommandLineW(), 1));
  CheckCommandLineFile(file);

  std::wstring pluginPath = ExeFolder + L"Pell2.wlx";
  if (!IsFilePresent(pluginPath.c_str())) Fail(MainForm.handle, "Plugin not found:\r", NameOf(pluginPath));

  CoInitialize(nullptr);
  PluginModule = LoadLibraryW(pluginPath.c_str());
  if (PluginModule == nullptr) Fail(MainForm.handle, "Cannot load plugin");

  ListLoadProc* listLoad = FIND_EXPORT(PluginModule, ListLoad);
  ListLoadWProc* listLoadW = FIND_EXPORT(PluginModule, ListLoadW);
  // A name the code page holds goes to ListLoad as it always did; any other
  // to ListLoadW, else as its short form, which opens the same file.
  bool wide = listLoadW != nullptr && (listLoad == nullptr || !file.exact);
  std::string ansi;
  if (!wide) {
    if (listLoad == nullptr) {
      FreeLibrary(PluginModule);
      Fail(MainForm.handle, "Cannot load plugin");
    }
    ansi = AnsiFormOf(file);
    if (ansi.empty() && !file.exact) {
      FreeLibrary(PluginModule);
      Fail(MainForm.handle, "The plugin cannot take this file name:\r", file);
    }
  }

  SetDefaultParams();

  bool loaded = CallPlugin(wide ? "Exception in ListLoadW" : "Exception in ListLoad", [&] {
    PluginWindow = wide ? listLoadW(MainForm.handle, file.wide.data(), lcp_forceshow)
                        : listLoad(MainForm.handle, ansi.data(), lcp_forceshow);
  });
  if (!loaded) Halt();  // the fault's box has been shown
  if (PluginWindow == nullptr) Fail(MainForm.handle, "Could not load file:\r", file);

  DragAcceptFiles(MainForm.handle, TRUE);
}

// The host moves and destroys only a window it hosts: a child of the main
// window in this process. A plug-in may hand back any handle at all.
bool IsHostedWindow(HWND window) {
  DWORD process = 0;
  return window != nullptr && MainForm.handle != nullptr &&
         GetAncestor(window, GA_PARENT) == MainForm.handle &&
         GetWindowThreadProcessId(window, &process) != 0 && process == GetCurrentProcessId();
}

void FormResize(form::Form*) {
  if (PluginModule == nullptr || !IsHostedWindow(PluginWindow)) return;
  SetWindowPos(PluginWindow, HWND_TOP, 0, 0, form::ClientWidth(MainForm),
               form::ClientHeight(MainForm), 0);
}

void FormClose(form::Form*, bool&) {
  SavePlacement();
  if (PluginModule == nullptr) return;
  // Only the window ListLoad returned is closed: none before it has returned.
  if (PluginWindow != nullptr) {
    ListCloseWindowProc* close = FIND_EXPORT(PluginModule, ListCloseWindow);
    bool mayDestroy = IsHostedWindow(PluginWindow);
    CallPlugin("Exception in ListCloseWindow", [&] {
      if (close != nullptr) {
        close(PluginWindow);
      } else if (mayDestroy) {
        DestroyWindow(PluginWindow);
      }
    });
  }
  // The close goes on after a fault: the window must still go away.
  PluginModule = nullptr;
  PluginWindow = nullptr;
  DragAcceptFiles(MainForm.handle, FALSE);
}
