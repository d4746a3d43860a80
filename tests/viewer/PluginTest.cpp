// Loads the built Pell2.wlx in process and drives it through its exports and
// window messages, as a host would.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ListLoadFn = HWND(__stdcall*)(HWND, char*, int);
using ListCloseWindowFn = void(__stdcall*)(HWND);
using ListOpnFileFn = int(__stdcall*)(HWND, char*);

struct Plugin {
  HMODULE module = nullptr;
  ListLoadFn load = nullptr;
  ListCloseWindowFn close = nullptr;
  ListOpnFileFn open = nullptr;
};

template <typename Fn>
Fn Export(HMODULE m, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

std::string ExeDir() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path, n);
  dir.resize(dir.find_last_of("\\/:") + 1);
  return dir;
}

const Plugin& ThePlugin() {
  static Plugin p = [] {
    Plugin q;
    q.module = LoadLibraryA((ExeDir() + "Pell2.wlx").c_str());
    if (q.module) {
      q.load = Export<ListLoadFn>(q.module, "ListLoad");
      q.close = Export<ListCloseWindowFn>(q.module, "ListCloseWindow");
      q.open = Export<ListOpnFileFn>(q.module, "ListOpnFile");
    }
    return q;
  }();
  return p;
}

struct KeySeen {
  int count = 0;
  WPARAM wp = 0;
  LPARAM lp = 0;
} gParentKeys;

LRESULT CALLBACK ParentProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN) {
    ++gParentKeys.count;
    gParentKeys.wp = wp;
    gParentKeys.lp = lp;
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

std::string Lines(int n, const char* eol = "\n") {
  std::string s;
  for (int i = 0; i < n; ++i) s += "line " + std::to_string(i) + eol;
  return s;
}

class ViewerPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    const Plugin& p = ThePlugin();
    ASSERT_NE(p.module, nullptr) << "Pell2.wlx not found beside the test";
    ASSERT_TRUE(p.load && p.close && p.open);
    static bool registered = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = ParentProc;
      wc.hInstance = GetModuleHandleA(nullptr);
      wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
      wc.lpszClassName = "ViewerTestParent";
      return RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    parent_ = CreateWindowExA(0, "ViewerTestParent", "viewer test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                              640, 480, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(parent_, nullptr);
    SetForegroundWindow(parent_);
    gParentKeys = KeySeen{};
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    dir_ = std::string(tmp) + "pell-viewer-" + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(dir_.c_str(), nullptr);
  }

  void TearDown() override {
    if (parent_) DestroyWindow(parent_);
    for (const std::string& f : files_) DeleteFileA(f.c_str());
    RemoveDirectoryA((dir_ + "folder").c_str());
    RemoveDirectoryA(dir_.c_str());
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + name;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    if (!bytes.empty()) WriteFile(h, bytes.data(), DWORD(bytes.size()), &put, nullptr);
    CloseHandle(h);
    EXPECT_EQ(put, bytes.size());
    files_.push_back(path);
    return path;
  }

  HWND Load(const std::string& path) { return ThePlugin().load(parent_, const_cast<char*>(path.c_str()), 16); }
  int Open(HWND w, const std::string& path) { return ThePlugin().open(w, const_cast<char*>(path.c_str())); }

  static SCROLLINFO Bar(HWND w, int bar) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    EXPECT_TRUE(GetScrollInfo(w, bar, &si));
    return si;
  }

  static void Key(HWND w, WPARAM vk, bool ctrl = false) {
    BYTE keys[256] = {};
    if (ctrl) keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageA(w, WM_KEYDOWN, vk, 1);
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
  }

  // Pixels of the window's client area that differ from the window colour.
  static int Ink(HWND w) {
    UpdateWindow(w);
    RECT rc;
    GetClientRect(w, &rc);
    HDC dc = GetDC(w);
    HDC mem = CreateCompatibleDC(dc);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = rc.right;
    bi.bmiHeader.biHeight = -rc.bottom;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, rc.right, rc.bottom, dc, 0, 0, SRCCOPY);
    GdiFlush();
    COLORREF bg = GetSysColor(COLOR_WINDOW);
    DWORD want = DWORD(GetRValue(bg)) << 16 | DWORD(GetGValue(bg)) << 8 | GetBValue(bg);
    int ink = 0;
    const DWORD* px = static_cast<const DWORD*>(bits);
    for (LONG i = 0; i < rc.right * rc.bottom; ++i) ink += (px[i] & 0xFFFFFF) != want;
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(w, dc);
    return ink;
  }

  int Children() const {
    int n = 0;
    for (HWND c = FindWindowExA(parent_, nullptr, nullptr, nullptr); c; c = FindWindowExA(parent_, c, nullptr, nullptr))
      ++n;
    return n;
  }

  HWND parent_ = nullptr;
  std::string dir_;
  std::vector<std::string> files_;
};

TEST_F(ViewerPlugin, ShowsAFileInAFocusedChildWindowAndClosesIt) {
  HWND w = Load(Write("three.txt", "one\r\ntwo\nthree\n"));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetParent(w), parent_);
  LONG style = GetWindowLongA(w, GWL_STYLE);
  EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL), WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL);
  EXPECT_EQ(GetFocus(), w);
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 2);  // three lines
  EXPECT_EQ(Bar(w, SB_HORZ).nMax, 4);  // "three"
  EXPECT_GT(Ink(w), 0);
  ThePlugin().close(w);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_TRUE(IsWindow(parent_));
  EXPECT_EQ(Children(), 0);
}

TEST_F(ViewerPlugin, EmptyFileLoadsAndShowsNothing) {
  HWND w = Load(Write("empty.txt", ""));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 0);
  EXPECT_EQ(Bar(w, SB_HORZ).nMax, 0);
  EXPECT_EQ(Ink(w), 0);
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, UnreadableFileGivesNoWindow) {
  Write("locked.txt", "secret");
  HANDLE lock = CreateFileA((dir_ + "locked.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  CreateDirectoryA((dir_ + "folder").c_str(), nullptr);
  for (std::string path : {dir_ + "missing.txt", dir_ + "folder", dir_ + "locked.txt", std::string()}) {
    EXPECT_EQ(Load(path), nullptr) << path;
  }
  CloseHandle(lock);
  EXPECT_EQ(Children(), 0);
}

TEST_F(ViewerPlugin, OpnFileReplacesTheContentInTheSameWindow) {
  std::string many = Write("many.txt", Lines(1000));
  std::string three = Write("three.txt", "a\nbb\nccc");
  std::string empty = Write("empty.txt", "");
  HWND w = Load(many);
  ASSERT_NE(w, nullptr);
  Key(w, VK_NEXT);
  ASSERT_GT(Bar(w, SB_VERT).nPos, 0);

  EXPECT_EQ(Open(w, three), 0);
  EXPECT_TRUE(IsWindow(w));
  EXPECT_EQ(Children(), 1);
  SCROLLINFO v = Bar(w, SB_VERT);
  EXPECT_EQ(v.nMax, 2);
  EXPECT_EQ(v.nPos, 0);
  EXPECT_EQ(Bar(w, SB_HORZ).nMax, 2);
  int inkThree = Ink(w);
  EXPECT_GT(inkThree, 0);

  // A file that cannot be read leaves the shown one in place.
  EXPECT_NE(Open(w, dir_ + "missing.txt"), 0);
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 2);
  EXPECT_EQ(Ink(w), inkThree);

  EXPECT_EQ(Open(w, empty), 0);
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 0);
  EXPECT_EQ(Ink(w), 0);

  EXPECT_EQ(Open(w, many), 0);
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 999);
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, KeysWheelAndScrollBarsMoveThroughMoreThan65535Lines) {
  const int n = 100000;
  std::string text = std::string(300, 'w') + "\n" + Lines(n - 1, "\r\n");
  HWND w = Load(Write("big.txt", text));
  ASSERT_NE(w, nullptr);
  UINT page = Bar(w, SB_VERT).nPage;
  ASSERT_GT(page, 1u);
  auto pos = [&](int bar) { return Bar(w, bar).nPos; };

  Key(w, VK_DOWN);
  EXPECT_EQ(pos(SB_VERT), 1);
  Key(w, VK_UP);
  EXPECT_EQ(pos(SB_VERT), 0);
  Key(w, VK_UP);
  EXPECT_EQ(pos(SB_VERT), 0);
  Key(w, VK_NEXT);
  EXPECT_EQ(pos(SB_VERT), int(page));
  Key(w, VK_PRIOR);
  EXPECT_EQ(pos(SB_VERT), 0);
  Key(w, VK_END, true);
  EXPECT_EQ(pos(SB_VERT), n - int(page));
  Key(w, VK_NEXT);
  EXPECT_EQ(pos(SB_VERT), n - int(page));
  Key(w, VK_HOME, true);
  EXPECT_EQ(pos(SB_VERT), 0);

  SendMessageA(w, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(pos(SB_VERT), n - int(page));
  SendMessageA(w, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(pos(SB_VERT), n - int(page) - 1);
  SendMessageA(w, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(pos(SB_VERT), 0);

  UINT wheelLines = 3;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &wheelLines, 0);
  SendMessageA(w, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
  EXPECT_EQ(pos(SB_VERT), int(wheelLines));
  SendMessageA(w, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(pos(SB_VERT), 0);

  UINT cols = Bar(w, SB_HORZ).nPage;
  EXPECT_EQ(Bar(w, SB_HORZ).nMax, 299);
  Key(w, VK_RIGHT);
  EXPECT_EQ(pos(SB_HORZ), 1);
  Key(w, VK_END);
  EXPECT_EQ(pos(SB_HORZ), 300 - int(cols));
  Key(w, VK_HOME);
  EXPECT_EQ(pos(SB_HORZ), 0);
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, EscapeIsForwardedToTheParentAsItsOwnKeyDown) {
  HWND w = Load(Write("a.txt", "a"));
  ASSERT_NE(w, nullptr);
  SendMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  DWORD until = GetTickCount() + 5000;
  MSG m;
  while (gParentKeys.count == 0 && GetTickCount() < until) {
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageA(&m);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
  }
  EXPECT_EQ(gParentKeys.count, 1);
  EXPECT_EQ(gParentKeys.wp, WPARAM(VK_ESCAPE));
  EXPECT_EQ(gParentKeys.lp, LPARAM(0x00010001));
  EXPECT_TRUE(IsWindow(w));
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, TabsWidenTheHorizontalRangeOnceShown) {
  HWND w = Load(Write("tabs.txt", "\t\t\tx\nab"));
  ASSERT_NE(w, nullptr);
  UpdateWindow(w);
  EXPECT_EQ(Bar(w, SB_HORZ).nMax, 24);
  ThePlugin().close(w);
}

// Text that is no text at all, and a single line far wider than the window.
TEST_F(ViewerPlugin, ShowsAnyBytesAndScrollsAcrossOneHugeLine) {
  std::string binary;
  for (int i = 0; i < 64 * 1024; ++i) binary += char((i * 7919) & 0xFF);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"binary.bin", binary},
      {"odd16.txt", std::string("\xFF\xFE" "a\0\n\0\x3D\xD8z", 9)},
      {"bom.txt", "\xEF\xBB\xBF"},
      {"oneline.txt", std::string(4 << 20, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = Load(Write(c.name, c.bytes));
    ASSERT_NE(w, nullptr);
    Ink(w);
    Key(w, VK_END, true);
    Key(w, VK_END);
    Ink(w);
    EXPECT_TRUE(IsWindow(w));
    ThePlugin().close(w);
  }
  HWND w = Load(dir_ + "oneline.txt");
  ASSERT_NE(w, nullptr);
  SCROLLINFO h = Bar(w, SB_HORZ);
  EXPECT_EQ(h.nMax, (4 << 20) - 1);
  Key(w, VK_END);
  EXPECT_EQ(Bar(w, SB_HORZ).nPos, (4 << 20) - int(h.nPage));
  EXPECT_GT(Ink(w), 0);
  ThePlugin().close(w);
}

// Without freeing, 120 loads of 20 MiB would exhaust a 32-bit process.
TEST_F(ViewerPlugin, ClosingReleasesTheFileWhicheverWayTheWindowEnds) {
  std::string big = Write("big.txt", Lines(1700000));
  ASSERT_GT(files_.size(), 0u);
  for (int i = 0; i < 120; ++i) {
    HWND w = Load(big);
    ASSERT_NE(w, nullptr) << "load " << i;
    if (i % 2)
      ThePlugin().close(w);
    else
      DestroyWindow(w);
    ASSERT_FALSE(IsWindow(w));
  }
}

}  // namespace
