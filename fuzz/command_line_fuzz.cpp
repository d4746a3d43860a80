// Scanning any command-line text stays inside it, and each argument is a
// piece of the text with at most its enclosing quotation marks removed. The
// UTF-16 scanner follows the same rules: the same bytes as units give the
// same arguments, and any units give pieces of their text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CommandLine.h"

namespace {

template <typename Char>
void CheckPieces(const std::basic_string<Char>& text) {
  // Exactly the units and a zero: the sanitizer sees any read past the end.
  Char* copy = static_cast<Char*>(malloc((text.size() + 1) * sizeof(Char)));
  memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(Char));
  for (int index = 0; index < 8; ++index) {
    std::basic_string<Char> arg = form::CommandArgument(copy, index);
    if (arg.empty()) continue;
    std::basic_string<Char> quoted = Char('"') + arg + Char('"');
    if (text.find(arg) == std::string::npos && text.find(quoted) == std::string::npos) abort();
    for (Char c : arg) {
      if (c == 0) abort();
    }
  }
  free(copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(strlen(text.c_str()));
  CheckPieces(text);

  std::wstring widened;
  for (unsigned char c : text) widened += static_cast<wchar_t>(c);
  for (int index = 0; index < 8; ++index) {
    std::wstring expected;
    for (unsigned char c : form::CommandArgument(text.c_str(), index)) expected += static_cast<wchar_t>(c);
    if (form::CommandArgument(widened.c_str(), index) != expected) abort();
  }

  // The bytes as 16-bit units, as a UTF-16 command line holds them.
  std::wstring units;
  for (size_t i = 0; i + 1 < size; i += 2) {
    wchar_t unit = static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    if (unit == 0) break;
    units += unit;
  }
  CheckPieces(units);
  return 0;
}
