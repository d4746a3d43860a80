// Any text either is no integer or reads as one value; the decimal text of
// any value reads back as that value, and canonical decimal text is what
// the writer produces.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "IntegerText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(strlen(text.c_str()));
  int32_t value = 0;
  if (support::ParseInteger(text.c_str(), value)) {
    bool canonical = !text.empty() && text[0] != '+' && text[0] != ' ' && text != "-0" &&
                     text.find_first_not_of("-0123456789") == std::string::npos &&
                     !(text[0] == '0' && text.size() > 1) && text.rfind("-0", 0) != 0;
    if (canonical && support::DecimalText(value) != text) abort();
  }

  if (size >= 4) {
    int32_t v;
    memcpy(&v, data, 4);
    int32_t back = 0;
    if (!support::ParseInteger(support::DecimalText(v).c_str(), back) || back != v) abort();
  }
  return 0;
}
