/*
 * Scans INI text held in memory. Lines cuts it up, SectionEntries walks those lines and remembers
 * whether the last header named the wanted section, and IniValue returns the first entry whose key
 * matches. Nothing is cached, so each lookup parses the text again.
 */
#include "settings_text.h"

#include <windows.h>

namespace pelltest {
namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                                                b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

}  // namespace

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    // Steps over the newline. "a\r\nb\n" gives "a" and "b" with no empty third line, since start
    // then equals the size.
    start = end + 1;
  }
  return out;
}

std::vector<IniEntry> SectionEntries(const std::string& text, const std::string& section) {
  std::vector<IniEntry> out;
  bool inside = false;
  for (const std::string& raw : Lines(text)) {
    std::string line = Trim(raw);
    if (!line.empty() && line.front() == '[') {
      size_t close = line.find(']');
      // For "[ Main ]" close is 7, so six characters are taken and trimmed to "Main". A header
      // without "]" ends the current section.
      inside = close != std::string::npos && SameName(Trim(line.substr(1, close - 1)), section);
      continue;
    }
    size_t eq = line.find('=');
    // A line such as ";a=1" holds "=" too, so it needs its own test.
    if (!inside || eq == std::string::npos || line[0] == ';') continue;
    out.emplace_back(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)));
  }
  return out;
}

std::optional<std::string> IniValue(const std::string& text, const std::string& section, const std::string& key) {
  for (const IniEntry& e : SectionEntries(text, section))
    if (SameName(e.first, key)) return e.second;
  return std::nullopt;
}

}  // namespace pelltest
