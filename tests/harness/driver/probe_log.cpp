/*
 * Turns the text of the probe's log into records that a test can query. ParseLog cuts the text
 * into lines and each line into an event and its fields, passing quoted values through Unescape;
 * Get and Int then read single fields. HandleText writes a window handle in the form the log uses,
 * so the two compare as strings.
 */
#include "probe_log.h"

#include <cstdio>
#include <cstdlib>

namespace pelltest {
namespace {

std::string Unescape(const std::string& quoted) {
  std::string out;
  for (size_t i = 0; i < quoted.size(); ++i) {
    // Both hex digits must exist, so a group cut off at the end is copied as it stands.
    if (quoted[i] == '\\' && i + 3 < quoted.size() && quoted[i + 1] == 'x') {
      out += static_cast<char>(strtoul(quoted.substr(i + 2, 2).c_str(), nullptr, 16));
      i += 3;
    } else {
      out += quoted[i];
    }
  }
  return out;
}

}  // namespace

std::string LogLine::Get(const std::string& key) const {
  auto it = fields.find(key);
  return it == fields.end() ? std::string() : it->second;
}

// A missing or non-numeric field gives 0, the same as a logged 0.
long long LogLine::Int(const std::string& key) const { return strtoll(Get(key).c_str(), nullptr, 0); }

std::vector<LogLine> ParseLog(const std::string& text) {
  std::vector<LogLine> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    LogLine line;
    line.raw = text.substr(start, end - start);
    start = end + 1;
    const std::string& r = line.raw;
    size_t i = r.find(' ');
    line.event = r.substr(0, i);
    while (i != std::string::npos && i < r.size()) {
      while (i < r.size() && r[i] == ' ') ++i;
      size_t eq = r.find('=', i);
      if (eq == std::string::npos) break;
      std::string key = r.substr(i, eq - i);
      std::string value;
      if (eq + 1 < r.size() && r[eq + 1] == '"') {
        size_t close = r.find('"', eq + 2);  // the probe escapes quotes, so the next one closes
        if (close == std::string::npos) close = r.size();
        value = Unescape(r.substr(eq + 2, close - eq - 2));
        i = close + 1;
      } else {
        size_t sp = r.find(' ', eq);
        value = r.substr(eq + 1, sp == std::string::npos ? std::string::npos : sp - eq - 1);
        // npos after the last field ends the loop.
        i = sp;
      }
      // A repeated key keeps its last value.
      line.fields[key] = value;
    }
    if (!line.raw.empty()) lines.push_back(line);
  }
  return lines;
}

std::string HandleText(HWND w) {
  char buf[32];
  snprintf(buf, sizeof buf, "%p", static_cast<void*>(w));
  return buf;
}

}  // namespace pelltest
