// Files larger than the viewer maps in one piece: read through a few views
// of the file, so that they open in a 32-bit host with little address space
// free in one piece, and the address space they take stays bounded.
#include <cstdio>

#include "plugin_fixture.h"

namespace pelltest::plugin {

namespace {

constexpr int kLineBytes = 100;  // ten digits, 89 x's, LF

std::wstring LineText(uint32_t i) {
  wchar_t digits[16];
  swprintf(digits, 16, L"%010u", i);
  return digits + std::wstring(kLineBytes - 11, L'x');
}

// `lines` numbered lines, or with `oneLine` as many bytes of x's in one
// line, written a few MiB at a time.
bool WriteBig(const std::string& path, uint32_t lines, bool oneLine) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const uint32_t perBlock = 40000;
  std::string block(size_t(perBlock) * kLineBytes, 'x');
  bool ok = true;
  for (uint32_t first = 0; ok && first < lines; first += perBlock) {
    uint32_t n = lines - first < perBlock ? lines - first : perBlock;
    for (uint32_t k = 0; k < n && !oneLine; ++k) {
      char* line = &block[size_t(k) * kLineBytes];
      char digits[16];
      snprintf(digits, sizeof digits, "%010u", first + k);
      memcpy(line, digits, 10);
      line[kLineBytes - 1] = '\n';
    }
    DWORD put = 0;
    ok = WriteFile(h, block.data(), DWORD(size_t(n) * kLineBytes), &put, nullptr) && put == DWORD(n) * kLineBytes;
  }
  CloseHandle(h);
  return ok;
}

// The address space that mapped files take in this process.
uint64_t MappedBytes() {
  uint64_t total = 0;
  MEMORY_BASIC_INFORMATION m;
  for (const char* at = nullptr; VirtualQuery(at, &m, sizeof m) == sizeof m;
       at = static_cast<const char*>(m.BaseAddress) + m.RegionSize) {
    if (m.Type == MEM_MAPPED && m.State == MEM_COMMIT) total += m.RegionSize;
    if (static_cast<const char*>(m.BaseAddress) + m.RegionSize < at) break;
  }
  return total;
}

class ViewerPluginBig : public ViewerPlugin {
 protected:
  // Opens `lines` lines of kLineBytes, goes to the end, and checks that the
  // last line shows there, that a search finds the line before it, and that
  // the views took no more than five of 32 MiB (four, and the index's).
  void OpensAndScrollsToItsEnd(uint32_t lines) {
    std::string path = dir_ + "big.txt";
    files_.push_back(path);
    ASSERT_TRUE(WriteBig(path, lines, false));
    uint64_t before = MappedBytes();
    HWND w = Load(path);
    ASSERT_NE(w, nullptr);
    MoveWindow(w, 0, 0, 120 * CellOf(w).cx, 400, TRUE);
    Key(w, VK_END, true);
    SCROLLINFO si = Bar(w, SB_VERT);
    EXPECT_EQ(uint32_t(si.nMax), lines - 1);
    EXPECT_EQ(si.nPos, LastPageStart(si));
    EXPECT_TRUE(Shows(w, int(si.nPage) - 1, LineText(lines - 1)));
    uint64_t used = MappedBytes() - before;
    std::printf("mapped for %u lines: %llu KiB\n", lines, static_cast<unsigned long long>(used >> 10));
    EXPECT_LE(used, 5ull * (32 << 20));
    // Searched back from the end, a chunk at a time.
    std::wstring want = LineText(lines - 2).substr(0, 10);
    EXPECT_EQ(ThePlugin().searchW(w, const_cast<WCHAR*>(want.c_str()), lcs_findfirst | lcs_backwards), LISTPLUGIN_OK);
    ThePlugin().close(w);
  }
};

}  // namespace

// Past the size mapped in one piece (128 MiB).
TEST_F(ViewerPluginBig, AFileOfViewsOpensScrollsToItsEndAndIsSearched) { OpensAndScrollsToItsEnd(1800000); }

// Slow and large, run by name: a 3 GiB file in this host, which is not
// large-address-aware.
TEST_F(ViewerPluginBig, DISABLED_ThreeGiBOfShortLines) { OpensAndScrollsToItsEnd(uint32_t((3ull << 30) / kLineBytes)); }

TEST_F(ViewerPluginBig, DISABLED_ThreeGiBInOneLine) {
  std::string path = dir_ + "one.txt";
  files_.push_back(path);
  ASSERT_TRUE(WriteBig(path, uint32_t((3ull << 30) / kLineBytes), true));
  uint64_t before = MappedBytes();
  HWND w = Load(path);
  ASSERT_NE(w, nullptr);
  EXPECT_GT(Ink(w), 0);
  Key(w, VK_END, true);
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 0);
  EXPECT_LE(MappedBytes() - before, 5ull * (32 << 20));
  ThePlugin().close(w);
}

}  // namespace pelltest::plugin
