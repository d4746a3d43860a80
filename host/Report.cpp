#include "Report.h"

#include <cstring>

namespace {

UINT g_exitCode = 0;

UINT ErrorFlags(HWND owner) {
  g_exitCode = 1;
  return MB_ICONERROR | (owner == nullptr ? MB_TASKMODAL : 0);
}

// The texts around a name are ASCII: each byte is its own UTF-16 unit.
template <typename Char>
std::basic_string<Char> Text(const char* before, const std::basic_string<Char>& name, const char* after) {
  std::basic_string<Char> text(strlen(before) + name.size() + strlen(after), Char());
  Char* p = text.data();
  for (const char* s = before; *s;) *p++ = static_cast<unsigned char>(*s++);
  for (Char c : name) *p++ = c;
  for (const char* s = after; *s;) *p++ = static_cast<unsigned char>(*s++);
  return text;
}

}  // namespace

void ShowError(HWND owner, const std::string& text) { MessageBoxA(owner, text.c_str(), "Pell", ErrorFlags(owner)); }

void ShowError(HWND owner, const char* text, const FileName& name) {
  NameBox(owner, text, name, "", ErrorFlags(owner));
}

void Fail(HWND owner, const std::string& text) {
  ShowError(owner, text);
  Halt();
}

void Fail(HWND owner, const char* text, const FileName& name) {
  ShowError(owner, text, name);
  Halt();
}

int NameBox(HWND owner, const char* before, const FileName& name, const char* after, UINT flags) {
  if (name.exact) return MessageBoxA(owner, Text(before, name.ansi, after).c_str(), "Pell", flags);
  return MessageBoxW(owner, Text(before, name.wide, after).c_str(), L"Pell", flags);
}

void Halt() { ExitProcess(g_exitCode); }
