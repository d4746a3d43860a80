/*
 * Puts a marker on the clipboard and reads text back, each time waiting until it opens and closing
 * it afterwards.
 */
#include "clipboard.h"

#include <windows.h>

#include "waiting.h"

namespace pelltest {

namespace {

// Another process may hold the clipboard open for a moment.
bool OpenWhenFree() {
  return WaitUntil([] { return OpenClipboard(nullptr) != FALSE; });
}

}  // namespace

void MarkClipboard() {
  // When the wait fails, the old contents stay and the caller is not told.
  if (!OpenWhenFree()) return;
  EmptyClipboard();
  static const wchar_t kMarker[] = L"<marker>";
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, sizeof kMarker);
  if (wchar_t* p = mem ? static_cast<wchar_t*>(GlobalLock(mem)) : nullptr) {
    lstrcpyW(p, kMarker);
    GlobalUnlock(mem);
    // Once accepted, the block belongs to the system, so only a refused one is freed.
    if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
  }
  CloseClipboard();
}

std::wstring ClipboardText() {
  if (!OpenWhenFree()) return L"<clipboard busy>";
  std::wstring text = L"<no text>";
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(h))) {
      // Copied before the unlock, as the block stays the clipboard's.
      text = p;
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace pelltest
