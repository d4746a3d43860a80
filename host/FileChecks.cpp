#include "FileChecks.h"

#include "CommandLine.h"
#include "FileInfo.h"
#include "PellLoader.h"
#include "Report.h"
#include "VekFProc.h"

namespace {

const int64_t kMaxFileSize = 20971520;  // 20 MiB passes, one byte more does not
const size_t kMaxCreatePath = 259;      // in the units of the form the name is given in

const char kUsage[] =
    "Usage: PellLoader.exe [file]\r\r"
    "Shows the file with the plug-in Pell2.wlx beside the program. Without a file, "
    "drop one onto the window or press Ctrl+O to choose one. Escape closes the window.";

// No owner: the box stands for the whole task, not for the window.
[[noreturn]] void CannotCreate(const FileName& path) { Fail(nullptr, "Cannot create file:\r", path); }

}  // namespace

// Every check asks about the UTF-16 name: for a name the code page holds it
// is the same question the 8-bit one would ask.
void CheckCommandLineFile(const FileName& file) {
  if (file.wide.empty()) return;

  if (!IsExistingFile(file.wide)) {
    // Asked for, the usage is no error; a file of that name is shown instead.
    if (form::IsHelpRequest(file.wide)) {
      MessageBoxA(g_mainForm.handle, kUsage, "Pell", MB_ICONINFORMATION);
      Halt();
    }
    int answer = NameBox(g_mainForm.handle, "File not found:\r", file, "\r\rCreate it?", MB_OKCANCEL | MB_ICONQUESTION);
    if (answer != IDOK) Halt();
    CreateEmptyFile(file);
  }

  // Asked again after a creation too; a path that matches nothing passes.
  if (QueryFileSize(file.wide) > kMaxFileSize) Fail(g_mainForm.handle, "File too big:\r", file);
}

void CreateEmptyFile(const FileName& path) {
  const wchar_t* wide = path.wide.c_str();
  if (path.wide.empty() || IsFilePresent(wide)) return;
  if ((path.exact ? path.ansi.size() : path.wide.size()) > kMaxCreatePath) CannotCreate(path);

  HANDLE file = CreateFileW(wide, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // Another program saved it while the question was open: keep its content.
    bool appeared = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    if (appeared && IsFilePresent(wide)) return;
    CannotCreate(path);
  }
  if (!CloseHandle(file)) CannotCreate(path);
}
