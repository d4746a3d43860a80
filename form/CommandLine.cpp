/*
 * Each call walks the text from its start, alternating separators and arguments until the wanted
 * index, and copies only that argument.
 */
#include "CommandLine.h"

namespace form {

namespace {

using Byte = unsigned char;

// Bytes 0x01..0x20 separate arguments; an empty quoted pair counts as one.
const Byte* SkipBlanks(const Byte* p) {
  for (;;) {
    while (*p >= 0x01 && *p <= 0x20) ++p;
    if (p[0] == '"' && p[1] == '"') {
      p += 2;
      continue;
    }
    return p;
  }
}

const Byte* SkipArgument(const Byte* p) {
  // Quotes may open mid-argument: a"b c"d stays one argument, and an unclosed quote runs to the
  // terminating zero.
  while (*p > 0x20) {
    if (*p == '"') {
      ++p;
      while (*p != 0 && *p != '"') ++p;
      if (*p == '"') ++p;  // the closing mark belongs to the argument
    } else {
      ++p;
    }
  }
  return p;
}

}  // namespace

std::string CommandArgument(const char* text, int index) {
  if (text == nullptr || index < 0) return std::string();
  // As unsigned bytes, characters from 0x80 up compare above 0x20 rather than as negative values.
  const Byte* p = reinterpret_cast<const Byte*>(text);
  for (int i = 0;; ++i) {
    p = SkipBlanks(p);
    if (*p == 0) return std::string();
    const Byte* start = p;
    p = SkipArgument(p);
    if (i == index) {
      std::string arg(reinterpret_cast<const char*>(start), static_cast<size_t>(p - start));
      // Marks go only when they stand at both ends; a"b c" keeps its own.
      if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') {
        arg = arg.substr(1, arg.size() - 2);
      }
      return arg;
    }
  }
}

}  // namespace form
