// Pell.ini read as text, independently of the program's own reader.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelltest {

// One key=value line of a section, key and value as written.
using IniEntry = std::pair<std::string, std::string>;

// The entries of one section in file order (names matched without case);
// lines without "=" (comments) are left out.
std::vector<IniEntry> SectionEntries(const std::string& text, const std::string& section);
// The value of one key in a section, or nothing when the key is absent.
std::optional<std::string> IniValue(const std::string& text, const std::string& section, const std::string& key);
std::vector<std::string> Lines(const std::string& text);  // CRLF or LF ends, ends dropped

}  // namespace pelltest
