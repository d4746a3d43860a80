/*
 * Looks up a path's directory entry with a find-first search and reads its attributes and size
 * from what the search returns, without opening the file. The public functions all go through
 * SearchFirst, which picks the UTF-16 or the 8-bit system call by the platform read at start-up.
 */
#include "VekFProc.h"

#include <windows.h>

#include "Scoped.h"

namespace {

// A failed query gives 0, which differs from VER_PLATFORM_WIN32_NT, so searches then take the
// 8-bit branch.
DWORD ReadPlatformId() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExA(&info)) return 0;
#pragma GCC diagnostic pop
  return info.dwPlatformId;
}

// Read once at process start; only read afterwards.
const DWORD g_platformId = ReadPlatformId();

struct Entry {
  DWORD attributes;
  DWORD sizeHigh;
  DWORD sizeLow;
};

bool SearchFirst(const std::wstring& path, Entry& entry) {
  if (g_platformId == VER_PLATFORM_WIN32_NT) {
    WIN32_FIND_DATAW data;
    scoped::FindHandle find(FindFirstFileW(path.c_str(), &data));
    if (!find) return false;
    entry = {data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow};
  } else {
    // The length -1 makes the count include the ending zero, so 0 can only mean failure.
    int length = WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return false;
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, narrow.data(), length, nullptr, nullptr);
    WIN32_FIND_DATAA data;
    scoped::FindHandle find(FindFirstFileA(narrow.c_str(), &data));
    if (!find) return false;
    entry = {data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow};
  }
  return true;
}

}  // namespace

bool FindFileEntry(const std::wstring& path, bool& isFolder) {
  isFolder = false;
  Entry entry;
  if (!SearchFirst(path, entry)) return false;
  isFolder = (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return true;
}

bool IsExistingFile(const std::wstring& path) {
  bool isFolder = false;
  return FindFileEntry(path, isFolder) && !isFolder;
}

int64_t QueryFileSize(const std::wstring& path) {
  Entry entry;
  if (!SearchFirst(path, entry)) return -1;
  // Widened before the shift, since a 32-bit value cannot be shifted by 32: high 1 and low 5 give
  // 4294967301.
  return static_cast<int64_t>((static_cast<uint64_t>(entry.sizeHigh) << 32) | entry.sizeLow);
}
