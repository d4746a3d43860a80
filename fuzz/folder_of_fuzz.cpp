// The folder of a path is a prefix of it that ends in a separator (or is
// empty), and what follows it holds no separator. Under a double-byte code
// page (932's lead bytes) the same holds character by character: a second
// byte is never a separator, whatever its value.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "PathText.h"

namespace {

bool Lead932(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsSeparator(unsigned char c) { return c == ':' || c == '\\' || c == '/'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path(reinterpret_cast<const char*>(data), size);
  std::string folder = form::FolderOf(path);
  if (path.compare(0, folder.size(), folder) != 0) abort();
  if (!folder.empty() && std::string(":\\/").find(folder.back()) == std::string::npos) abort();
  if (path.find_first_of(":\\/", folder.size()) != std::string::npos) abort();

  std::string dbcs = form::FolderOf(path, Lead932);
  if (path.compare(0, dbcs.size(), dbcs) != 0) abort();
  // The characters' starts, as CharNextA walks them.
  size_t lastSeparatorEnd = 0;
  for (size_t i = 0; i < path.size();) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    size_t length = Lead932(c) && i + 1 < path.size() && path[i + 1] != 0 ? 2 : 1;
    if (length == 1 && IsSeparator(c)) lastSeparatorEnd = i + 1;
    i += length;
  }
  if (dbcs.size() != lastSeparatorEnd) abort();

  std::wstring wide;
  for (size_t i = 0; i + 1 < size; i += 2) wide += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
  std::wstring wideFolder = form::FolderOf(wide);
  if (wide.compare(0, wideFolder.size(), wideFolder) != 0) abort();
  if (wide.find_first_of(L":\\/", wideFolder.size()) != std::wstring::npos) abort();
  return 0;
}
