// Files larger than the viewer maps in one piece: read through a few views
// of the file, so that they open in a 32-bit host with little address space
// free in one piece, and the address space they take stays bounded.
#include <climits>
#include <cstdio>

#include "plugin_fixture.h"
#include "window_query.h"

namespace pelltest::plugin {

namespace {

constexpr uint32_t kLineBytes = 100;  // ten digits, 89 x's, LF
// Lines short enough that the index of 3 GiB of them, at 4 bytes a line,
// finds no block of its size in this host's address space: it is thinned.
constexpr uint32_t kShortLineBytes = 44;

std::wstring LineText(uint32_t i, uint32_t lineBytes = kLineBytes) {
  wchar_t digits[16];
  swprintf(digits, 16, L"%010u", i);
  return digits + std::wstring(lineBytes - 11, L'x');
}

// `lines` numbered lines, or with `oneLine` as many bytes of x's in one
// line, written a few MiB at a time.
bool WriteBig(const std::string& path, uint32_t lines, bool oneLine, uint32_t lineBytes = kLineBytes) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const uint32_t perBlock = 40000;
  std::string block(size_t(perBlock) * lineBytes, 'x');
  bool ok = true;
  for (uint32_t first = 0; ok && first < lines; first += perBlock) {
    uint32_t n = lines - first < perBlock ? lines - first : perBlock;
    for (uint32_t k = 0; k < n && !oneLine; ++k) {
      char* line = &block[size_t(k) * lineBytes];
      char digits[16];
      snprintf(digits, sizeof digits, "%010u", first + k);
      memcpy(line, digits, 10);
      line[lineBytes - 1] = '\n';
    }
    DWORD put = 0;
    ok = WriteFile(h, block.data(), DWORD(size_t(n) * lineBytes), &put, nullptr) && put == DWORD(n) * lineBytes;
  }
  CloseHandle(h);
  return ok;
}

std::wstring Hex(uint64_t v) {
  wchar_t digits[24];
  swprintf(digits, 24, L"%08llX", static_cast<unsigned long long>(v));
  return digits;
}

std::wstring Grouped(uint64_t v) {
  std::wstring s = std::to_wstring(v);
  for (size_t i = s.size(); i > 3; i -= 3) s.insert(i - 3, L",");
  return s;
}

// A hex row of 15 x's and a LF at `offset`, as the viewer draws it.
std::wstring HexRowOfXs(uint64_t offset) {
  std::wstring row = Hex(offset);
  if (row.size() == 8) row += L' ';
  for (int i = 0; i < 16; ++i) row += std::wstring(i == 8 ? L"  " : L" ") + (i < 15 ? L"78" : L"0A");
  return row + L"  " + std::wstring(15, L'x') + L".";
}

// The address space that committed memory of a type (mapped files, the
// process's own) takes in this process.
uint64_t CommittedBytes(DWORD type) {
  uint64_t total = 0;
  MEMORY_BASIC_INFORMATION m;
  for (const char* at = nullptr; VirtualQuery(at, &m, sizeof m) == sizeof m;
       at = static_cast<const char*>(m.BaseAddress) + m.RegionSize) {
    if (m.Type == type && m.State == MEM_COMMIT) total += m.RegionSize;
    if (static_cast<const char*>(m.BaseAddress) + m.RegionSize < at) break;
  }
  return total;
}

uint64_t MappedBytes() { return CommittedBytes(MEM_MAPPED); }

bool Append(const std::string& path, const std::string& bytes) {
  HANDLE h = CreateFileA(path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  bool ok = WriteFile(h, bytes.data(), DWORD(bytes.size()), &put, nullptr) && put == bytes.size();
  CloseHandle(h);
  return ok;
}

// The free address space left in holes of 64 MiB (a little more where a
// smaller one lies beside), as a host's that has run a while may be: no
// block as large as a big file's whole index is free.
struct Holes {
  std::vector<void*> kept;
  Holes() {
    std::vector<void*> all;
    while (void* p = VirtualAlloc(nullptr, 64 << 20, MEM_RESERVE, PAGE_NOACCESS)) all.push_back(p);
    for (size_t i = 0; i < all.size(); ++i)
      if (i % 2)
        VirtualFree(all[i], 0, MEM_RELEASE);
      else
        kept.push_back(all[i]);
  }
  ~Holes() {
    for (void* p : kept) VirtualFree(p, 0, MEM_RELEASE);
  }
  Holes(const Holes&) = delete;
  Holes& operator=(const Holes&) = delete;
};

class ViewerPluginBig : public ViewerPlugin {
 protected:
  // Opens `lines` lines of `lineBytes`, goes to the end, and checks that
  // every line is indexed, that the last shows there, that a search finds
  // the line before it, and that the views took no more than five of
  // 32 MiB (four, and the index's).
  // With `past4GiB` the file is larger than 4 GiB: hex mode's last offset
  // and the status line's readout of it are checked too.
  void OpensAndScrollsToItsEnd(uint32_t lines, uint32_t lineBytes = kLineBytes, bool past4GiB = false) {
    std::string path = dir_ + "big.txt";
    files_.push_back(path);
    DWORD writing = GetTickCount();
    ASSERT_TRUE(WriteBig(path, lines, false, lineBytes));
    if (past4GiB) std::printf("written in %lu ms\n", static_cast<unsigned long>(GetTickCount() - writing));
    uint64_t before = MappedBytes(), ownBefore = CommittedBytes(MEM_PRIVATE);
    DWORD start = GetTickCount();
    HWND w = Load(path);
    ASSERT_NE(w, nullptr);
    MoveWindow(w, 0, 0, 120 * CellOf(w).cx, 400, TRUE);
    Key(w, VK_END, true);
    DWORD took = GetTickCount() - start;
    SCROLLINFO si = Bar(w, SB_VERT);
    EXPECT_EQ(uint32_t(si.nMax), lines - 1) << "the lines indexed";
    EXPECT_EQ(si.nPos, LastPageStart(si));
    EXPECT_TRUE(Shows(w, int(si.nPage) - 1, LineText(lines - 1, lineBytes)));
    uint64_t used = MappedBytes() - before, own = CommittedBytes(MEM_PRIVATE) - ownBefore;
    std::printf("%u lines: opened and at the end in %lu ms; mapped %llu KiB, own memory %llu KiB more\n", lines,
                static_cast<unsigned long>(took), static_cast<unsigned long long>(used >> 10),
                static_cast<unsigned long long>(own >> 10));
    EXPECT_LE(used, 5ull * (32 << 20));
    // Searched back from the end, a chunk at a time.
    std::wstring want = LineText(lines - 2, lineBytes).substr(0, 10);
    DWORD searching = GetTickCount();
    EXPECT_EQ(ThePlugin().searchW(w, const_cast<WCHAR*>(want.c_str()), lcs_findfirst | lcs_backwards), LISTPLUGIN_OK);
    // The match is selected and shown: the line before the last.
    EXPECT_EQ(Copied(w), want);
    std::printf("searched back in %lu ms\n", static_cast<unsigned long>(GetTickCount() - searching));
    if (past4GiB) {
      // In hex at the end: the last row holds the file's last 16 bytes (15
      // x's and the LF), its offset in nine digits, and the status line
      // reads the top row's offset past 4 GiB.
      uint64_t size = uint64_t(lines) * lineBytes;
      Key(w, 'H');
      Key(w, VK_END, true);
      SCROLLINFO hex = Bar(w, SB_VERT);
      EXPECT_EQ(uint64_t(hex.nMax) + 1, (size + 15) / 16) << "16 bytes a row";
      EXPECT_TRUE(Shows(w, int(hex.nPage) - 1, HexRowOfXs(size - 16)));
      uint64_t top = uint64_t(hex.nPos) * 16;
      EXPECT_TRUE(StatusShows(w, L"big.txt   Offset " + Hex(top) + L"   " + std::to_wstring(top * 100 / size) +
                                     L"%   ANSI " + std::to_wstring(GetACP()) + L"   Hex   " + Grouped(size) +
                                     L" bytes"));
      EXPECT_LE(MappedBytes() - before, 5ull * (32 << 20));
    }
    ThePlugin().close(w);
  }
};

}  // namespace

// Past the size mapped in one piece (128 MiB).
TEST_F(ViewerPluginBig, AFileOfViewsOpensScrollsToItsEndAndIsSearched) { OpensAndScrollsToItsEnd(1800000); }

// Slow and large, run by name: a 3 GiB file in this host, which is not
// large-address-aware, of lines so short that their index (293 MB at 4
// bytes a line) finds no block of its size: it thins itself.
TEST_F(ViewerPluginBig, DISABLED_ThreeGiBOfShortLines) {
  Holes holes;
  OpensAndScrollsToItsEnd(uint32_t((3ull << 30) / kShortLineBytes), kShortLineBytes);
}

// Past 4 GiB: offsets of 64 bits, in the same host. 122 M lines of 44
// bytes: the line before the last is searched back over 5 GiB.
TEST_F(ViewerPluginBig, DISABLED_FiveGiBOfShortLines) {
  Holes holes;
  OpensAndScrollsToItsEnd(uint32_t((5ull << 30) / kShortLineBytes), kShortLineBytes, true);
}

// One line far longer than a view, of x's and then `tail`: its end shows
// at Ctrl+End and at End, the horizontal range reaches its last column, and
// a search finds the tail and selects it, the copy as it is written.
void ShowsTheEndOfOneLine(HWND w, uint64_t xs, const std::wstring& tail) {
  MoveWindow(w, 0, 0, 60 * CellOf(w).cx, 200, TRUE);
  auto lineFrom = [&](uint64_t col) {
    std::wstring s = col < xs ? std::wstring(size_t(xs - col < 200 ? xs - col : 200), L'x') : L"";
    return s + tail.substr(col > xs ? size_t(col - xs) : 0);
  };
  for (bool ctrl : {true, false}) {
    Key(w, VK_HOME, true);
    Key(w, VK_END, ctrl);
    SCROLLINFO si = Bar(w, SB_HORZ);
    // A bar holds an int: past it, the columns in units of a power of two.
    uint32_t shift = 0;
    while ((xs + tail.size() - 1) >> shift > uint64_t(INT_MAX)) ++shift;
    EXPECT_EQ(uint64_t(si.nMax), (xs + tail.size() - 1) >> shift) << "the range is the line's columns";
    EXPECT_EQ(si.nPos, LastPageStart(si));
    // The last columns that fit, whatever the bar's units.
    uint64_t cols = uint64_t(pelltest::ClientRect(w).right / CellOf(w).cx);
    EXPECT_TRUE(Shows(w, 0, lineFrom(xs + tail.size() - cols))) << (ctrl ? "Ctrl+End" : "End");
  }
  Key(w, VK_HOME, true);
  std::wstring want = tail.substr(tail.size() / 2);
  ASSERT_EQ(ThePlugin().searchW(w, const_cast<WCHAR*>(want.c_str()), lcs_findfirst), LISTPLUGIN_OK);
  EXPECT_EQ(Copied(w), want);
  EXPECT_GT(Highlighted(w), 0) << "the match is in view";
  // The caret, at the match's end, moved in the line.
  for (int i = 0; i < 3; ++i) KeyWith(w, VK_LEFT, true, false);
  EXPECT_EQ(Copied(w), want.substr(0, want.size() - 3)) << "Shift+Left";
  KeyWith(w, VK_END, true, false);
  EXPECT_EQ(Copied(w), want) << "Shift+End";
}

// Past the size mapped in one piece, one line of 170 MB.
TEST_F(ViewerPluginBig, ALineLongerThanAViewShowsItsEndAndIsSearchedToIt) {
  std::string path = dir_ + "line.txt";
  files_.push_back(path);
  const uint32_t lines = 1700000;
  ASSERT_TRUE(WriteBig(path, lines, true));
  const std::wstring tail = L"tail 0123456789 end";
  ASSERT_TRUE(Append(path, std::string(tail.begin(), tail.end())));
  HWND w = Load(path);
  ASSERT_NE(w, nullptr);
  ShowsTheEndOfOneLine(w, uint64_t(lines) * kLineBytes, tail);
  ThePlugin().close(w);
}

TEST_F(ViewerPluginBig, DISABLED_ThreeGiBInOneLine) {
  std::string path = dir_ + "one.txt";
  files_.push_back(path);
  const uint32_t lines = uint32_t((3ull << 30) / kLineBytes);
  ASSERT_TRUE(WriteBig(path, lines, true));
  const std::wstring tail = L"tail 0123456789 end";
  ASSERT_TRUE(Append(path, std::string(tail.begin(), tail.end())));
  uint64_t before = MappedBytes();
  HWND w = Load(path);
  ASSERT_NE(w, nullptr);
  EXPECT_GT(Ink(w), 0);
  Key(w, VK_END, true);
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 0);
  DWORD start = GetTickCount();
  ShowsTheEndOfOneLine(w, uint64_t(lines) * kLineBytes, tail);
  std::printf("3 GiB in one line: its end shown twice and the tail found in %lu ms\n",
              static_cast<unsigned long>(GetTickCount() - start));
  EXPECT_LE(MappedBytes() - before, 5ull * (32 << 20));
  ThePlugin().close(w);
}

}  // namespace pelltest::plugin
