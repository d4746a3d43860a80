#include "PathText.h"

namespace form {

namespace {

template <typename Char>
bool IsSeparator(Char c) {
  return c == ':' || c == '\\' || c == '/';
}

}  // namespace

std::string FolderOf(const std::string& path, LeadByteTest isLeadByte) {
  size_t cut = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsSeparator(c)) {
      cut = i + 1;
    } else if (isLeadByte != nullptr && i + 1 < path.size() && path[i + 1] != 0 && isLeadByte(c)) {
      ++i;  // its trail byte, which may be 0x5C; as CharNextA, never past a zero
    }
  }
  return path.substr(0, cut);
}

std::wstring FolderOf(const std::wstring& path) {
  size_t cut = path.find_last_of(L":\\/");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

}  // namespace form
