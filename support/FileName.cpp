/*
 * Converts wide file names to code page bytes and keeps them only when nothing is lost. A name
 * that fails is retried through its short path, which must pass the same test. When both fail the
 * result is empty.
 */
#include "FileName.h"

FileName NameOf(std::wstring wide, UINT codePage) {
  FileName name;
  name.wide = std::move(wide);
  if (name.wide.empty()) return name;
  const wchar_t* units = name.wide.c_str();
  const int count = static_cast<int>(name.wide.size());
  BOOL lossy = FALSE;
  DWORD flags = WC_NO_BEST_FIT_CHARS;
  BOOL* lossyOut = &lossy;
  int length = WideCharToMultiByte(codePage, flags, units, count, nullptr, 0, nullptr, lossyOut);
  if (length == 0) {
    // UTF-8 takes neither that flag nor the question.
    flags = WC_ERR_INVALID_CHARS;
    lossyOut = nullptr;
    length = WideCharToMultiByte(codePage, flags, units, count, nullptr, 0, nullptr, nullptr);
  }
  // In the UTF-8 retry an unpaired surrogate gives length 0, so the name is not exact.
  name.exact = length > 0 && !lossy;
  if (name.exact) {
    std::string ansi(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, flags, units, count, ansi.data(), length, nullptr, lossyOut);
    name.ansi = std::move(ansi);
  }
  return name;
}

std::string ShortAnsiForm(const std::wstring& wide) {
  DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring path(size, L'\0');
  DWORD length = GetShortPathNameW(wide.c_str(), path.data(), size);
  // Size counts the null, a successful length does not: 5, then 4 for a four-unit path.
  if (length == 0 || length >= size) return {};
  FileName name = NameOf(std::wstring(path.data(), length));
  return name.exact ? name.ansi : std::string();
}

std::string AnsiFormOf(const FileName& name) { return name.exact ? name.ansi : ShortAnsiForm(name.wide); }
