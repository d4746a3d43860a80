// The probe plug-in's log, probe.log: one line an event.
#pragma once
#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace pelltest {

// One line of probe.log: "event key=value key="quoted \x0D value" ...".
struct LogLine {
  std::string event;
  std::map<std::string, std::string> fields;  // quoted values unescaped
  std::string raw;
  bool Has(const std::string& key) const { return fields.count(key) != 0; }
  std::string Get(const std::string& key) const;
  long long Int(const std::string& key) const;  // decimal or 0x hex
};
std::vector<LogLine> ParseLog(const std::string& text);

// A handle as the probe logs it (%p), for comparison with a log field.
std::string HandleText(HWND w);

}  // namespace pelltest
