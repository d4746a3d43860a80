#pragma once
// Integer settings in an INI file. Every operation is one private-profile
// call; nothing is cached and no failure is reported.
#include <cstdint>
#include <string>

// The settings file; set once at start-up.
extern std::string g_iniFileName;

// Section and key names are NUL-terminated texts, never null.
void IniWriteInt(const char* section, const char* key, int32_t value);
std::string IniReadString(const char* section, const char* key, const std::string& defaultValue,
                          const std::string& fileName);
std::string IniReadString(const char* section, const char* key, const std::string& defaultValue);
// A missing value gives the default; a value that is no integer gives 0.
int32_t IniReadInt(const char* section, const char* key, int32_t defaultValue);
