// Scanning any command-line text stays inside it, and each argument is a
// piece of the text with at most its enclosing quotation marks removed.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly the bytes and a NUL: the sanitizer sees any read past the end.
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(strlen(text.c_str()));
  char* copy = static_cast<char*>(malloc(text.size() + 1));
  memcpy(copy, text.c_str(), text.size() + 1);

  size_t searchFrom = 0;
  for (int index = 0; index < 8; ++index) {
    std::string arg = form::CommandArgument(copy, index);
    if (arg.empty()) continue;
    size_t at = text.find(arg, searchFrom);
    size_t quoted = text.find('"' + arg + '"', searchFrom);
    if (at == std::string::npos && quoted == std::string::npos) abort();
    for (unsigned char c : arg) {
      if (c == 0) abort();
    }
  }
  free(copy);
  return 0;
}
