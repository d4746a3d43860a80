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
#include "PluginWindow.h"
#include "Printing.h"
#include "Report.h"
#include "Strings.h"
#include "VekIniFile.h"

#include <objbase.h>
#include <shellapi.h>

namespace {

// Plug-ins keep their own settings in sections of the host's settings file.
// A fault is reported at once; the start goes on.
const char* SetDefaultParams() {
  ListSetDefaultParamsProc* setParams = FIND_EXPORT(g_pluginModule, ListSetDefaultParams);
  if (setParams == nullptr) return nullptr;
  ListDefaultParamStruct params{};
  params.size = sizeof params;
  params.PluginInterfaceVersionLow = kInterfaceVersionLow;
  params.PluginInterfaceVersionHi = kInterfaceVersionHi;
  if (g_iniFileName.size() < sizeof params.DefaultIniName) {
    AppendString(params.DefaultIniName, g_iniFileName.c_str());
  } else {
    // Too long for the structure: its short form names the same file.
    DWORD n = GetShortPathNameA(g_iniFileName.c_str(), params.DefaultIniName, sizeof params.DefaultIniName);
    if (n == 0 || n >= sizeof params.DefaultIniName) params.DefaultIniName[0] = 0;
  }
  CallPlugin("ListSetDefaultParams", [&] { setParams(&params); });
  return nullptr;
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

  const char* fault = nullptr;
  Outcome outcome = LoadPluginWindow(file, SetDefaultParams, true, fault);
  if (outcome == Outcome::Ignored || outcome == Outcome::NoName) {
    FreeLibrary(g_pluginModule);
    if (outcome == Outcome::Ignored) Fail(g_mainForm.handle, "Cannot load plugin");
    Fail(g_mainForm.handle, "The plugin cannot take this file name:\r", file);
  }
  if (outcome == Outcome::Faulted) Halt();  // the fault's box has been shown
  if (outcome == Outcome::NotShown) Fail(g_mainForm.handle, "Could not load file:\r", file);
  KeepShownFile(file);

  DragAcceptFiles(g_mainForm.handle, TRUE);
}

bool IsInPlugin(HWND window) {
  return window != nullptr && g_pluginWindow != nullptr &&
         (window == g_pluginWindow || IsChild(g_pluginWindow, window));
}

bool IsForPlugin(const MSG& message) {
  if (g_pluginModule == nullptr) return false;
  if (message.message == WM_TIMER && message.lParam != 0) return true;
  if (message.hwnd == nullptr) return false;
  return IsInPlugin(message.hwnd) ||
         reinterpret_cast<HMODULE>(GetClassLongPtrW(message.hwnd, GCLP_HMODULE)) == g_pluginModule;
}

void FormResize(form::Form*) { FitPluginWindow(); }

void FormClose(form::Form*, bool&) {
  SavePlacement();
  if (g_pluginModule == nullptr) return;
  // A window whose thread hangs can be neither closed nor destroyed, and the
  // main window's destruction would wait for it for ever.
  if (!PluginThreadAnswers()) Halt();
  ClosePluginWindow(true);
  // The close goes on after a fault: the window must still go away.
  g_pluginModule = nullptr;
  DragAcceptFiles(g_mainForm.handle, FALSE);
}
