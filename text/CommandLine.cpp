#include "CommandLine.h"

#include <type_traits>

namespace form {

namespace {

// Units are compared unsigned: bytes above 0x7F and UTF-16 units of any
// value belong to arguments.
template <typename Char>
using Unit = std::make_unsigned_t<Char>;

// Units 0x01..0x20 separate arguments; an empty quoted pair counts as one.
template <typename U>
const U* SkipBlanks(const U* p) {
  for (;;) {
    while (*p >= 0x01 && *p <= 0x20) ++p;
    if (p[0] == '"' && p[1] == '"') {
      p += 2;
      continue;
    }
    return p;
  }
}

template <typename U>
const U* SkipArgument(const U* p) {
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

template <typename Char>
std::basic_string<Char> Argument(const Char* text, int index) {
  using U = Unit<Char>;
  if (text == nullptr || index < 0) return {};
  const U* p = reinterpret_cast<const U*>(text);
  for (int i = 0;; ++i) {
    p = SkipBlanks(p);
    if (*p == 0) return {};
    const U* start = p;
    p = SkipArgument(p);
    if (i == index) {
      size_t length = static_cast<size_t>(p - start);
      if (length >= 2 && start[0] == '"' && p[-1] == '"') {
        ++start;
        length -= 2;
      }
      return std::basic_string<Char>(reinterpret_cast<const Char*>(start), length);
    }
  }
}

}  // namespace

std::string CommandArgument(const char* text, int index) { return Argument(text, index); }
std::wstring CommandArgument(const wchar_t* text, int index) { return Argument(text, index); }

}  // namespace form

namespace form {

bool IsHelpRequest(const std::wstring& argument) {
  static const wchar_t* const kRequests[] = {L"/?", L"-h", L"--help"};
  for (const wchar_t* request : kRequests) {
    size_t i = 0;
    // ASCII folding: a request is typed by hand, and no other letter matches.
    while (request[i] != 0 && i < argument.size() &&
           (argument[i] | (argument[i] >= L'A' && argument[i] <= L'Z' ? 0x20 : 0)) == request[i])
      ++i;
    if (request[i] == 0 && i == argument.size()) return true;
  }
  return false;
}

}  // namespace form
