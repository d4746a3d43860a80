/*
 * Creates, reads, measures and removes files through Win32, reporting failure by the return value:
 * false, an empty string or -1. The 8-bit overloads convert the path with Wide and pass it to the
 * UTF-16 ones, which do the work. RemoveTree and NewFolderIn call the 8-bit API directly and join
 * paths by plain concatenation, so their folder arguments must end with a backslash.
 */
#include "test_files.h"

#include <windows.h>
#include <winioctl.h>

namespace pelltest {

namespace {

// The 8-bit forms name files in the code page, as the host's 8-bit paths do.
std::wstring Wide(const std::string& path) {
  int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), n);
  // The length -1 made n count the terminator: "ab" gives 3, cut back here to 2.
  wide.resize(static_cast<size_t>(n) - 1);
  return wide;
}

}  // namespace

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(f);
  // A short write counts as failure too.
  return ok && written == bytes.size();
}

std::string ReadBytes(const std::wstring& path) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return {};
  std::string out;
  char buf[4096];
  DWORD got;
  while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got) out.append(buf, got);
  CloseHandle(f);
  return out;
}

bool PathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

int64_t SizeOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  // Widened before the shift, as a 32-bit value cannot be shifted by 32. High 1 and low 0 give
  // 4294967296.
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool MakeSizedFile(const std::wstring& path, int64_t size) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD unused = 0;
  // Where the volume cannot do sparse files the length is still right, only slower.
  DeviceIoControl(f, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &unused, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = size;
  // SetEndOfFile sets the length at the file pointer, so the pointer has to move first.
  BOOL ok = SetFilePointerEx(f, end, nullptr, FILE_BEGIN) && SetEndOfFile(f);
  CloseHandle(f);
  return ok;
}

bool WriteBytes(const std::string& path, const std::string& bytes) { return WriteBytes(Wide(path), bytes); }
std::string ReadBytes(const std::string& path) { return ReadBytes(Wide(path)); }
bool PathExists(const std::string& path) { return PathExists(Wide(path)); }
int64_t SizeOf(const std::string& path) { return SizeOf(Wide(path)); }
bool MakeSizedFile(const std::string& path, int64_t size) { return MakeSizedFile(Wide(path), size); }

// Works depth first, because Windows removes only empty folders. Single deletions are not checked:
// whatever stays behind makes the last call fail, and that is the result.
bool RemoveTree(const std::string& dir) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((dir + "*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = fd.cFileName;
      // Following these would recurse into the same folder or climb to its parent.
      if (name == "." || name == "..") continue;
      std::string path = dir + name;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path + "\\");
      } else {
        // DeleteFileA refuses a read-only file, so the attribute is cleared first.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
      }
    } while (FindNextFileA(h, &fd));
    // An open search keeps the folder in use, so it is closed before the removal.
    FindClose(h);
  }
  return RemoveDirectoryA(dir.c_str()) != 0;
}

std::string NewFolderIn(const std::string& parent, const std::string& stem) {
  for (unsigned n = 0; n < 1000; ++n) {
    std::string dir = parent + stem + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(n) + "\\";
    if (CreateDirectoryA(dir.c_str(), nullptr)) return dir;
    // Only a taken name is worth the next number; another error, such as a missing parent, would
    // just repeat.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  return {};
}

}  // namespace pelltest
