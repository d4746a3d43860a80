/*
 * Reads a path's attributes; any failure to read them means absent.
 */
#include "FileInfo.h"

#include <windows.h>

bool IsFilePresent(const wchar_t* path) {
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
