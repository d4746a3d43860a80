#include "Printing.h"

#include <commdlg.h>

#include "PellLoader.h"
#include "PluginCall.h"
#include "SystemLibrary.h"

namespace {

using PrintDlgProc = BOOL WINAPI(PRINTDLGW*);

// In the form 8-bit entry points take it; made at the first show, so that
// start-up runs no constructor for it.
std::string* g_shownFile = nullptr;
// Loaded on first use: start-up does not pay for the dialog library.
PrintDlgProc* g_printDlg = nullptr;

PrintDlgProc* LoadPrintDlg() {
  if (g_printDlg == nullptr) g_printDlg = reinterpret_cast<PrintDlgProc*>(SystemEntry(L"comdlg32.dll", "PrintDlgW"));
  return g_printDlg;
}

ListPrintProc* PrintExport() {
  return g_pluginModule != nullptr && g_pluginWindow != nullptr ? FIND_EXPORT(g_pluginModule, ListPrint) : nullptr;
}

}  // namespace

void KeepShownFile(const FileName& name) {
  delete g_shownFile;
  g_shownFile = new std::string(AnsiFormOf(name));
}

void Print() {
  if (PrintExport() == nullptr) return;
  PrintDlgProc* printDlg = LoadPrintDlg();
  if (printDlg == nullptr) return;
  PRINTDLGW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = g_mainForm.handle;
  // The plug-in prints the whole file: no range or selection to offer.
  dialog.Flags = PD_NOPAGENUMS | PD_NOSELECTION;
  if (printDlg(&dialog)) {
    // A printer's name has at most 220 characters: even cut, this one ends.
    char printer[512] = "";
    if (const DEVNAMES* names = static_cast<const DEVNAMES*>(GlobalLock(dialog.hDevNames))) {
      const wchar_t* device = reinterpret_cast<const wchar_t*>(names) + names->wDeviceOffset;
      WideCharToMultiByte(CP_ACP, 0, device, -1, printer, sizeof printer - 1, nullptr, nullptr);
      GlobalUnlock(dialog.hDevNames);
    }
    // Margins of zero: the host knows no unit the plug-in measures in, and
    // the dialog offers none; the plug-in keeps to the printable area. The
    // window and export are asked for again: the dialog ran messages.
    RECT margins{};
    if (ListPrintProc* print = PrintExport()) {
      CallPlugin("ListPrint", [&] { print(g_pluginWindow, g_shownFile->data(), printer, 0, &margins); });
    }
  }
  GlobalFree(dialog.hDevMode);
  GlobalFree(dialog.hDevNames);
}
