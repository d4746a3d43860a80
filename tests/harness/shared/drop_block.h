// A drop as the shell makes one, for the code the tests load into the host
// (the probe plug-in and the agent): DROPFILES, then 8-bit paths each ended
// by a zero, then one more zero.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

// A movable block for WM_DROPFILES, which the receiver frees with
// DragFinish; null when out of memory.
inline HGLOBAL NewDropBlock(const std::vector<std::string>& paths) {
  std::string files;
  for (const std::string& p : paths) {
    files += p;
    files += '\0';
  }
  files += '\0';
  HGLOBAL h = GlobalAlloc(GHND, sizeof(DROPFILES) + files.size());
  if (!h) return nullptr;
  auto* drop = static_cast<DROPFILES*>(GlobalLock(h));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = FALSE;
  memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), files.data(), files.size());
  GlobalUnlock(h);
  return h;
}
