#include "FileChecks.h"

#include "FileInfo.h"
#include "PellLoader.h"
#include "Report.h"
#include "VekFProc.h"

namespace {

const int64_t kMaxFileSize = 20971520;  // 20 MiB passes, one byte more does not
const size_t kMaxCreatePath = 259;

std::wstring ToWide(const std::string& text) {
  int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (length <= 1) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
  wide.resize(static_cast<size_t>(length) - 1);
  return wide;
}

// No owner: the box stands for the whole task, not for the window.
[[noreturn]] void CannotCreate(const std::string& path) { Fail(nullptr, "Cannot create file:\r" + path); }

}  // namespace

void CheckCommandLineFile(const std::string& file) {
  if (file.empty()) return;

  if (!IsExistingFile(ToWide(file))) {
    std::string question = "File not found:\r" + file + "\r\rCreate it?";
    if (MessageBoxA(MainForm.handle, question.c_str(), "Pell", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
      Halt();
    }
    CreateEmptyFile(file);
  }

  // Asked again after a creation too; a path that matches nothing passes.
  if (QueryFileSize(ToWide(file)) > kMaxFileSize) Fail(MainForm.handle, "File too big:\r" + file);
}

void CreateEmptyFile(const std::string& path) {
  if (path.empty() || form::IsFilePresent(path.c_str())) return;
  if (path.size() > kMaxCreatePath) CannotCreate(path);

  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // Another program saved it while the question was open: keep its content.
    bool appeared = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    if (appeared && form::IsFilePresent(path.c_str())) return;
    CannotCreate(path);
  }
  if (!CloseHandle(file)) CannotCreate(path);
}
