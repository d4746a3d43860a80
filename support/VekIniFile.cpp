/*
 * Keeps integers in an INI file as decimal text. The functions that take no file name use
 * g_iniFileName, so it must be set before they are called.
 */
#include "VekIniFile.h"

#include <windows.h>

#include "IntegerText.h"

std::string g_iniFileName;

namespace {
// Counts the ending zero: a longer value is cut to 2047 characters.
const DWORD kReadBufferSize = 2048;
}

void IniWriteInt(const char* section, const char* key, int32_t value) {
  WritePrivateProfileStringA(section, key, support::DecimalText(value).c_str(), g_iniFileName.c_str());
}

std::string IniReadString(const char* section, const char* key, const std::string& defaultValue,
                          const std::string& fileName) {
  // Empty names would ask the platform for name lists instead of a value.
  if (*section == 0 || *key == 0) return std::string();
  char buffer[kReadBufferSize] = {};
  GetPrivateProfileStringA(section, key, defaultValue.c_str(), buffer, kReadBufferSize, fileName.c_str());
  return std::string(buffer);
}

std::string IniReadString(const char* section, const char* key, const std::string& defaultValue) {
  return IniReadString(section, key, defaultValue, g_iniFileName);
}

int32_t IniReadInt(const char* section, const char* key, int32_t defaultValue) {
  // The default travels as text too: for a missing key, 200 goes in as "200" and is parsed back. A
  // key present but empty yields "", hence 0.
  std::string text = IniReadString(section, key, support::DecimalText(defaultValue));
  int32_t value = 0;
  if (!support::ParseInteger(text.c_str(), value)) return 0;
  return value;
}
