/*
 * Shows the host's message boxes and ends the process with an exit code that remembers errors. The
 * box functions all end in Shown, which picks the 8-bit or UTF-16 call and keeps the count that
 * BoxOpen reads. Error boxes take their flags from ErrorFlags, which also sets the exit code that
 * Halt passes on.
 */
#include "Report.h"

#include <cstring>

#include "PellLoader.h"

namespace {

UINT g_exitCode = 0;
int g_openBoxes = 0;

// Every box of the host goes through here; `text` is UTF-16 when `wide`.
int Shown(HWND owner, const void* text, bool wide, UINT flags) {
  HWND dialog = g_mainForm.dialog;
  // MessageBox disables only its owner, so the dialog is disabled here. A nested box finds it
  // already disabled and leaves enabling it to the outer one.
  bool disable = dialog != nullptr && IsWindowEnabled(dialog);
  if (disable) EnableWindow(dialog, FALSE);
  // A count rather than a flag: when the inner of two boxes closes, one is still open.
  ++g_openBoxes;
  int answer = wide ? MessageBoxW(owner, static_cast<const wchar_t*>(text), L"Pell", flags)
                    : MessageBoxA(owner, static_cast<const char*>(text), "Pell", flags);
  --g_openBoxes;
  // The box ran messages, which may have destroyed the dialog meanwhile.
  if (disable && IsWindow(dialog)) EnableWindow(dialog, TRUE);
  return answer;
}

UINT ErrorFlags(HWND owner) {
  // Set before the box appears, so a Halt while it is still open already reports 1.
  g_exitCode = 1;
  return MB_ICONERROR | (owner == nullptr ? MB_TASKMODAL : 0);
}

// The texts around a name are ASCII: each byte is its own UTF-16 unit.
template <typename Char>
std::basic_string<Char> Text(const char* before, const std::basic_string<Char>& name, const char* after) {
  // Sized once for all three parts, so the loops below fill it exactly and need no bounds checks.
  std::basic_string<Char> text(strlen(before) + name.size() + strlen(after), Char());
  Char* p = text.data();
  for (const char* s = before; *s;) *p++ = static_cast<unsigned char>(*s++);
  for (Char c : name) *p++ = c;
  for (const char* s = after; *s;) *p++ = static_cast<unsigned char>(*s++);
  return text;
}

}  // namespace

void ShowError(HWND owner, const char* text) {
  UINT flags = ErrorFlags(owner);
  Shown(owner, text, false, flags);
}

void ShowError(HWND owner, const char* text, const FileName& name) {
  NameBox(owner, text, name, "", ErrorFlags(owner));
}

void ShowFault(const char* where) {
  std::string text = "Exception in ";
  ShowError(g_mainForm.handle, (text += where).c_str());
}

void Fail(HWND owner, const char* text) {
  ShowError(owner, text);
  Halt();
}

void Fail(HWND owner, const char* text, const FileName& name) {
  ShowError(owner, text, name);
  Halt();
}

int NameBox(HWND owner, const char* before, const FileName& name, const char* after, UINT flags) {
  // The temporary string lives until the full expression ends, thus until the box is closed.
  if (name.exact) return Shown(owner, Text(before, name.ansi, after).c_str(), false, flags);
  return TextBox(owner, Text(before, name.wide, after).c_str(), flags);
}

int TextBox(HWND owner, const wchar_t* text, UINT flags) { return Shown(owner, text, true, flags); }

bool BoxOpen() { return g_openBoxes > 0; }

void Halt() { ExitProcess(g_exitCode); }
