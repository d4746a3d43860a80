/*
 * Converts between 32-bit integers and text by way of an unsigned magnitude, with the sign applied
 * last, so that the lowest value, which has no positive counterpart, passes both ways. The parser
 * stores its result only on success; on failure the caller's variable keeps its content.
 */
#include "IntegerText.h"

namespace support {

namespace {

int HexDigit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsDecimalDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool ParseInteger(const char* text, int32_t& value) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p == ' ') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }

  bool hex = false;
  if (*p == '$' || *p == 'x' || *p == 'X') {
    hex = true;
    p += 1;
  } else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    hex = true;
    p += 2;
  }

  uint32_t magnitude = 0;
  if (hex) {
    // A prefix alone, such as "$" or "0x", is no number.
    if (HexDigit(*p) < 0) return false;
    for (; HexDigit(*p) >= 0; ++p) {
      // Nine significant digits no longer fit in 32 bits.
      if (magnitude > 0x0FFFFFFFu) return false;
      magnitude = magnitude * 16 + static_cast<uint32_t>(HexDigit(*p));
    }
  } else {
    if (!IsDecimalDigit(*p)) return false;
    // The negative side reaches one further: "-2147483648" is read, "2147483648" refused. Checking
    // after each digit also keeps the 64-bit sum from overflowing on long texts.
    const uint64_t limit = negative ? 2147483648u : 2147483647u;
    uint64_t wide = 0;
    for (; IsDecimalDigit(*p); ++p) {
      wide = wide * 10 + static_cast<uint64_t>(*p - '0');
      if (wide > limit) return false;
    }
    magnitude = static_cast<uint32_t>(wide);
  }
  if (*p != 0) return false;

  // Hexadecimal text is a 32-bit pattern: $FFFFFFFF is -1.
  value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
  return true;
}

std::string DecimalText(int32_t value) {
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // The longest text, "-2147483648", takes 11 characters.
  char digits[12];
  char* end = digits + sizeof digits;
  char* p = end;
  // Digits come out last first, so they are written backwards; the body runs once even for 0,
  // giving "0".
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  return std::string(p, static_cast<size_t>(end - p));
}

}  // namespace support
