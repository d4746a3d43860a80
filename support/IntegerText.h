#pragma once
#include <cstdint>
#include <string>

namespace support {

// Reads a settings value as an integer: leading spaces, one optional sign,
// then decimal digits or a hexadecimal prefix ("$", "x", "X", "0x", "0X")
// and hexadecimal digits, and nothing after. False when it is no integer.
bool ParseInteger(const char* text, int32_t& value);

// "-" and the magnitude's digits; no "+", no leading zeros.
std::string DecimalText(int32_t value);

}  // namespace support
