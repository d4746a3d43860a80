// The words of the viewer's status line, built from plain values, and the
// line that says why a file could not be opened. No window code.
#pragma once

#include <cstdint>

namespace pell::viewer {

struct StatusFacts {
  const wchar_t* notice = nullptr;  // null or empty: none
  const wchar_t* name = nullptr;    // the file's name without its folder
  const wchar_t* encoding = nullptr;
  bool hex = false, wrap = false;
  uint32_t line = 1, column = 1;    // text: from 1
  uint64_t offset = 0;              // hex: the byte
  uint64_t position = 0, size = 0;  // how far through the file, in bytes
  uint32_t lines = 0;               // known so far
  bool complete = true;             // the index has every line
};

// The status line's text, ended, in at most `room` units (room > 0);
// returns the units written before the end.
uint32_t StatusText(const StatusFacts& f, wchar_t* out, uint32_t room);

// "12,345": a number with its thousands separated; `out` takes up to
// kGroupedRoom units, its end included.
inline constexpr uint32_t kGroupedRoom = 27;
uint32_t GroupedNumber(uint64_t n, wchar_t* out);

// "Could not open NAME: reason", NAME the last part of `path`, the reason
// on one line without its closing period.
uint32_t OpenFailureText(const wchar_t* path, const wchar_t* reason, wchar_t* out, uint32_t room);

}  // namespace pell::viewer
