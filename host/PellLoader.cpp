// Start-up: form the settings path, create the main window with its
// handlers, run the loop, end the process.
#include "PellLoader.h"

#include "FileName.h"
#include "Hosting.h"
#include "Loop.h"
#include "MessageHook.h"
#include "ModulePath.h"
#include "PluginFaults.h"
#include "Report.h"
#include "ThisImage.h"
#include "VekIniFile.h"

form::Form g_mainForm;
HMODULE g_pluginModule = nullptr;
HWND g_pluginWindow = nullptr;
std::wstring g_exeFolder;

namespace {

void Run(HINSTANCE instance) {
  InstallFaultFilter();
  g_exeFolder = WideExeFolderOf();
  // The settings file goes by 8-bit name: where the code page lacks the
  // folder, by its short form; without one there is none.
  FileName folder = NameOf(g_exeFolder);
  std::string ansi = AnsiFormOf(folder);
  if (folder.exact || !ansi.empty()) g_iniFileName = ansi + "Pell.ini";

  form::InitForm(g_mainForm, "Pell");
  g_mainForm.bigIcon = LoadIconA(instance, "MAINICON");
  g_mainForm.onShow = FormShow;
  g_mainForm.onClose = FormClose;
  g_mainForm.onResize = FormResize;
  g_mainForm.onMessage = FormMessage;
  g_mainForm.onLoopMessage = OnLoopMessage;

  form::RunMessageLoop(g_mainForm);
  form::ReleaseForm(g_mainForm);
}

}  // namespace

extern "C" void __main();

// The process entry, without the C runtime's start-up: the host needs none
// of it but the static constructors, and it costs a third of the exe.
extern "C" __attribute__((force_align_arg_pointer)) void WinMainCRTStartup() {
  __main();
  Run(ThisImage());
  Halt();
}
