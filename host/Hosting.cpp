// Binding the plug-in window to the main window: load it at the first show,
// keep it covering the client area, close it with the main window.
#include "Hosting.h"

#include "BuildNames.h"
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
  ListSetDefaultParamsProc* setParams = FIND_EXPORT(g_pluginModule, ListSetDefaultParams);
  if (setParams == nullptr) return;
  ListDefaultParamStruct params{};
  params.size = sizeof params;
  params.PluginInterfaceVersionLow = kInterfaceVersionLow;
  params.PluginInterfaceVersionHi = kInterfaceVersionHi;
  if (g_iniFileName.size() < sizeof params.DefaultIniName) {
    lstrcpynA(params.DefaultIniName, g_iniFileName.c_str(), sizeof params.DefaultIniName);
  } else {
    // Too long for the structure: its short form names the same file.
    DWORD n = GetShortPathNameA(g_iniFileName.c_str(), params.DefaultIniName, sizeof params.DefaultIniName);
    if (n == 0 || n >= sizeof params.DefaultIniName) params.DefaultIniName[0] = 0;
  }
  CallPlugin("Exception in ListSetDefaultParams", [&] { setParams(&params); });
}

}  // namespace

void FormShow(form::Form*) {
  RestorePlacement();

  FileName file = NameOf(form::CommandArgument(GetCommandLineW(), 1));
  CheckCommandLineFile(file);

  std::wstring pluginPath = g_exeFolder + L"" PELL_PLUGIN_FILE;  // the plug-in of the exe's width
  if (!IsFilePresent(pluginPath.c_str())) Fail(g_mainForm.handle, "Plugin not found:\r", NameOf(pluginPath));

  CoInitialize(nullptr);
  g_pluginModule = LoadLibraryW(pluginPath.c_str());
  if (g_pluginModule == nullptr) Fail(g_mainForm.handle, "Cannot load plugin");

  ListLoadProc* listLoad = FIND_EXPORT(g_pluginModule, ListLoad);
  ListLoadWProc* listLoadW = FIND_EXPORT(g_pluginModule, ListLoadW);
  // A name the code page holds goes to ListLoad as it always did; any other
  // to ListLoadW, else as its short form, which opens the same file.
  bool wide = listLoadW != nullptr && (listLoad == nullptr || !file.exact);
  std::string ansi;
  if (!wide) {
    if (listLoad == nullptr) {
      FreeLibrary(g_pluginModule);
      Fail(g_mainForm.handle, "Cannot load plugin");
    }
    ansi = AnsiFormOf(file);
    if (ansi.empty() && !file.exact) {
      FreeLibrary(g_pluginModule);
      Fail(g_mainForm.handle, "The plugin cannot take this file name:\r", file);
    }
  }

  SetDefaultParams();

  bool loaded = CallPlugin(wide ? "Exception in ListLoadW" : "Exception in ListLoad", [&] {
    g_pluginWindow = wide ? listLoadW(g_mainForm.handle, file.wide.data(), lcp_forceshow)
                          : listLoad(g_mainForm.handle, ansi.data(), lcp_forceshow);
  });
  if (!loaded) Halt();  // the fault's box has been shown
  if (g_pluginWindow == nullptr) Fail(g_mainForm.handle, "Could not load file:\r", file);

  DragAcceptFiles(g_mainForm.handle, TRUE);
}

// The host moves and destroys only a window it hosts: a child of the main
// window in this process. A plug-in may hand back any handle at all.
bool IsHostedWindow(HWND window) {
  DWORD process = 0;
  return window != nullptr && g_mainForm.handle != nullptr &&
         GetAncestor(window, GA_PARENT) == g_mainForm.handle &&
         GetWindowThreadProcessId(window, &process) != 0 && process == GetCurrentProcessId();
}

void FormResize(form::Form*) {
  if (g_pluginModule == nullptr || !IsHostedWindow(g_pluginWindow)) return;
  SetWindowPos(g_pluginWindow, HWND_TOP, 0, 0, form::ClientWidth(g_mainForm),
               form::ClientHeight(g_mainForm), 0);
}

void FormClose(form::Form*, bool&) {
  SavePlacement();
  if (g_pluginModule == nullptr) return;
  // Only the window ListLoad returned is closed: none before it has returned.
  if (g_pluginWindow != nullptr) {
    ListCloseWindowProc* close = FIND_EXPORT(g_pluginModule, ListCloseWindow);
    bool mayDestroy = IsHostedWindow(g_pluginWindow);
    CallPlugin("Exception in ListCloseWindow", [&] {
      if (close != nullptr) {
        close(g_pluginWindow);
      } else if (mayDestroy) {
        DestroyWindow(g_pluginWindow);
      }
    });
  }
  // The close goes on after a fault: the window must still go away.
  g_pluginModule = nullptr;
  g_pluginWindow = nullptr;
  DragAcceptFiles(g_mainForm.handle, FALSE);
}
