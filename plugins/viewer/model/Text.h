// The text model's vocabulary: encodings, code pages, a line's bytes and a
// place in it. Types and small inline helpers only; each unit of the model
// declares its functions in its own header. No window code anywhere in the
// model, so that it builds with any host compiler for table tests and
// fuzzing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pell::viewer {

enum class Encoding : uint8_t { Ansi, Utf8, Utf16LE, Utf16BE };

inline constexpr uint32_t kTabWidth = 8;
inline constexpr char16_t kInvalid = 0xFFFD;  // bytes that form no character
inline constexpr char16_t kControl = 0x00B7;  // NUL and other control characters
inline constexpr uint32_t kNone = 0xFFFFFFFFu;

// A byte offset into a file, which may hold more than 4 GiB. Offsets within
// one line and line numbers stay 32 bits.
using FileOffset = uint64_t;
inline constexpr FileOffset kNoOffset = ~FileOffset(0);

// An 8-bit code page as the text model decodes it. A double-byte one marks
// its lead bytes; a lead and its trail byte are one character, which `pair`
// gives (kInvalid when the two bytes form none).
struct CodePage {
  uint32_t id = 0;
  char16_t single[256] = {};  // each byte alone; a lead byte alone forms nothing
  bool lead[256] = {};
  bool narrow = false;  // every byte alone takes one cell: no need to decode to count
  char16_t (*pair)(uint32_t id, uint8_t lead, uint8_t trail) = nullptr;  // null: single-byte
};

// One line's bytes without its line end.
struct Line {
  const uint8_t* bytes;
  uint32_t size;
  Encoding encoding;
  const CodePage* codePage;  // how 8-bit text is decoded
};

// A place in a line: byte offset of a cell and the column it starts at.
struct Cursor {
  uint32_t offset = 0;
  uint32_t column = 0;
};

// Told now and then how far a long task got, in the units of its whole
// stretch; a task that can stop does so when the answer is false.
struct TaskProgress {
  bool (*report)(void* context, uint32_t done, uint32_t total);
  void* context;
};

// The East Asian script a text is written in, which wants a font of its own.
enum class Script : uint8_t { Other, Japanese, Korean, Chinese };

// The index of the last of `count` values, ascending by `key`, whose key is
// at or below `x`; 0 when none is.
template <typename T, typename Key>
uint32_t LastAtOrBefore(const T* values, uint32_t count, uint32_t x, Key key) {
  uint32_t lo = 0, hi = count;  // the answer lies in [lo, hi)
  while (hi - lo > 1) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (key(values[mid]) <= x)
      lo = mid;
    else
      hi = mid;
  }
  return lo;
}

inline uint32_t LastAtOrBefore(const uint32_t* values, uint32_t count, uint32_t x) {
  return LastAtOrBefore(values, count, x, [](uint32_t v) { return v; });
}

}  // namespace pell::viewer
