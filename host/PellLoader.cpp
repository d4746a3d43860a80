// Start-up: form the settings path, create the main window with its
// handlers, run the loop, end the process.
#include "PellLoader.h"

#include "FileName.h"
#include "MessageHook.h"
#include "ModulePath.h"
#include "Report.h"
#include "VekIniFile.h"

form::Form MainForm;
HMODULE PluginModule = nullptr;
HWND PluginWindow = nullptr;
std::wstring ExeFolder;

namespace {

void Run(HINSTANCE instance) {
  ExeFolder = WideExeFolderOf();
  // The settings file goes by 8-bit name: where the code page lacks the
  // folder, by its short form; without one there is none.
  FileName folder = NameOf(ExeFolder);
  std::string ansi = AnsiFormOf(folder);
  if (folder.exact || !ansi.empty()) IniFileName = ansi + "Pell.ini";

  form::InitForm(MainForm, "Pell");
  MainForm.bigIcon = LoadIconA(instance, "MAINICON");
  MainForm.onShow = FormShow;
  MainForm.onClose = FormClose;
  MainForm.onResize = FormResize;
  MainForm.onMessage = FormMessage;

  form::RunMessageLoop(MainForm);
  form::ReleaseForm(MainForm);
}

}  // namespace

extern "C" void __main();

// The process entry, without the C runtime's start-up: the host needs none
// of it but the static constructors, and it costs a third of the exe.
extern "C" __attribute__((force_align_arg_pointer)) void WinMainCRTStartup() {
  __main();
  Run(GetModuleHandleA(nullptr));
  Halt();
}
