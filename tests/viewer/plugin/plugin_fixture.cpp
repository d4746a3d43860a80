/*
 * Drives the viewer plugin through its exported functions and judges the result from outside, by
 * scroll ranges and by pixels read off the window. Text is checked by capturing a band, drawing
 * the expected text over it with the view's own font and capturing it again; equal pixels mean
 * equal text, and the view is then repainted. The order matters, since the drawing destroys what
 * was shown. Each test gets its own parent window, which records the keys that reach it, and a
 * temporary folder whose files are deleted afterwards, while the plugin module is loaded once and
 * shared.
 */
#include "plugin_fixture.h"

#include <cstdint>

#include "BuildNames.h"
#include "ModulePath.h"
#include "Scoped.h"
#include "Cells.h"
#include "Hex.h"
#include "clipboard.h"
#include "screen_pixels.h"
#include "window_query.h"

namespace pelltest::plugin {

namespace {

// The step through void* lets one function pointer type become another without a direct cast
// between them. A missing export gives null.
template <typename Proc>
Proc* Export(HMODULE m, const char* name) {
  return reinterpret_cast<Proc*>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

// Keeps the latest WM_KEYDOWN and counts them all, so a test can tell which keys the view passed
// on to its parent.
LRESULT CALLBACK ParentProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN) {
    ++g_parentKeys.count;
    g_parentKeys.wp = wp;
    g_parentKeys.lp = lp;
    return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

// 32-bit and top-down (a negative height), so that row y of the bits is row
// y of what was copied.
BITMAPINFO TopDownRgb(int width, int height) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

}  // namespace

// Copies a rectangle in client coordinates as 0x00RRGGBB values, row by row from the top. An empty
// rectangle or a failed capture gives an empty vector, which callers must tell apart from a real
// match.
std::vector<DWORD> PixelsOf(HWND w, const RECT& r) {
  const int width = r.right - r.left, height = r.bottom - r.top;
  std::vector<DWORD> px;
  if (width <= 0 || height <= 0) return px;
  BITMAPINFO bi = TopDownRgb(width, height);
  scoped::WindowDc dc(w);
  void* bits = nullptr;
  // The bitmap owns the memory behind `bits`, so the pixels are copied out before it goes. Locals
  // are destroyed in reverse order: the selection ends before the memory DC and the bitmap do.
  scoped::GdiObject<HBITMAP> bmp(CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bmp) return px;
  scoped::MemoryDc mem(dc);
  scoped::Selection selected(mem, bmp);
  if (!BitBlt(mem, 0, 0, width, height, dc, r.left, r.top, SRCCOPY)) return px;
  // GDI may batch its calls, so the copy has to be finished before the bits are read directly.
  GdiFlush();
  const DWORD* p = static_cast<const DWORD*>(bits);
  px.assign(p, p + size_t(width) * height);
  // The top byte of a 32-bit BI_RGB pixel is no colour and may differ between two captures that
  // look the same.
  for (DWORD& d : px) d &= 0xFFFFFF;
  return px;
}

namespace {

// The pixels of `height` rows of the client from `top` down.
std::vector<DWORD> StripPixels(HWND w, int top, int height) {
  return PixelsOf(w, RECT{0, top, pelltest::ClientRect(w).right, top + height});
}

// The pixels of text row `row` of the view.
std::vector<DWORD> RowPixels(HWND w, int row, int height) { return StripPixels(w, row * height, height); }

}  // namespace

KeySeen g_parentKeys;

// Loads the module on the first call and keeps it for the rest of the process. If loading fails,
// `module` is null, which SetUp checks before a test runs.
const Plugin& ThePlugin() {
  static Plugin p = [] {
    Plugin q;
    q.module = LoadLibraryA((ExeFolderOf() + PELL_PLUGIN_FILE).c_str());
    if (q.module) {
      q.load = Export<ListLoadProc>(q.module, "ListLoad");
      q.close = Export<ListCloseWindowProc>(q.module, "ListCloseWindow");
      q.open = Export<ListOpnFileProc>(q.module, "ListOpnFile");
      q.setParams = Export<ListSetDefaultParamsProc>(q.module, "ListSetDefaultParams");
      q.search = Export<ListSearchTextProc>(q.module, "ListSearchText");
      q.searchW = Export<ListSearchTextWProc>(q.module, "ListSearchTextW");
      q.command = Export<ListSendCommandProc>(q.module, "ListSendCommand");
    }
    return q;
  }();
  return p;
}

std::string Lines(int n, const char* eol) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "line " + std::to_string(i) + eol;
  return s;
}

// 7919 is odd, so its multiples modulo 256 run through every byte value before repeating: 00, EF,
// DE and so on. The 64 KiB are the same in each run and hold each value, zero included, 256 times.
std::string Binary() {
  std::string bytes;
  for (int i = 0; i < 64 * 1024; ++i) bytes += char((i * 7919) & 0xFF);
  return bytes;
}

// Counts up from `from` and wraps from 0xFF to 0. Counting(27, 0x41) runs from 'A' to '[' (0x5B).
std::string Counting(int n, int from) {
  std::string b;
  for (int i = 0; i < n; ++i) b += char((from + i) & 0xFF);
  return b;
}

void SetIni(const std::string& path) {
  ListDefaultParamStruct params{};
  params.size = sizeof params;
  params.PluginInterfaceVersionLow = kInterfaceVersionLow;
  params.PluginInterfaceVersionHi = kInterfaceVersionHi;
  // Cuts a path that is too long and still terminates it.
  lstrcpynA(params.DefaultIniName, path.c_str(), sizeof params.DefaultIniName);
  ThePlugin().setParams(&params);
}

SCROLLINFO Bar(HWND w, int bar) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  EXPECT_TRUE(GetScrollInfo(w, bar, &si));
  return si;
}

// nMax is the last position, not the count: nMax 99 with a page of 20 starts its last page at 80.
// With nMax 4 the sum is negative, and the start is 0.
int LastPageStart(const SCROLLINFO& si) {
  int start = si.nMax + 1 - int(si.nPage);
  return start > 0 ? start : 0;
}

// SetKeyboardState changes the key table of this thread, which GetKeyState reads. The message is
// sent, not posted, so the view handles it while Ctrl still counts as down. The fresh table also
// releases every other key.
void Send(HWND w, UINT msg, WPARAM wp, bool ctrl) {
  BYTE keys[256] = {};
  if (ctrl) keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  SendMessageA(w, msg, wp, msg == WM_KEYDOWN ? 1 : 0);
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
}

void Key(HWND w, WPARAM vk, bool ctrl) { Send(w, WM_KEYDOWN, vk, ctrl); }

void KeyWith(HWND w, WPARAM vk, bool shift, bool ctrl) {
  BYTE keys[256] = {};
  if (ctrl) keys[VK_CONTROL] = 0x80;
  if (shift) keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  SendMessageA(w, WM_KEYDOWN, vk, 1);
  keys[VK_CONTROL] = keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
}

// Leaves out the status line at the bottom, whose text would otherwise count as ink even for an
// empty page.
int Ink(HWND w) {
  UpdateWindow(w);
  scoped::WindowDc dc(w);
  RECT rows = pelltest::ClientRect(w);
  rows.bottom -= StatusHeight(w);
  return pelltest::InkIn(dc, rows);
}

int Highlighted(HWND w) {
  UpdateWindow(w);
  COLORREF c = GetSysColor(COLOR_HIGHLIGHT);
  // A COLORREF holds red in its lowest byte, the captured pixels hold blue there. Red 00, green
  // 78, blue D7 is 0xD77800 as a COLORREF and 0x0078D7 as a pixel.
  DWORD want = DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
  int n = 0;
  for (DWORD px : PixelsOf(w, pelltest::ClientRect(w))) n += px == want;
  return n;
}

SIZE CellOf(HFONT font) {
  scoped::WindowDc screen(nullptr);
  scoped::Selection selected(screen, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(screen, &tm);
  return SIZE{tm.tmAveCharWidth, tm.tmHeight};
}

SIZE CellOf(HWND w) {
  scoped::WindowDc dc(w);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0)));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  return {tm.tmAveCharWidth, tm.tmHeight};
}

// The row is read off the screen, then `text` is drawn over it the way the
// viewer draws (two cells for a wide character), and read again.
bool Shows(HWND w, int row, const std::wstring& text) {
  // A paint still pending would leave the old rows on the screen for the capture.
  UpdateWindow(w);
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0));
  SIZE cell = CellOf(font);
  std::vector<DWORD> shown = RowPixels(w, row, cell.cy);
  {
    scoped::WindowDc dc(w);
    scoped::Selection selected(dc, font);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    RECT line{0, row * cell.cy, pelltest::ClientRect(w).right, (row + 1) * cell.cy};
    // One entry more than needed keeps the array from being empty for an empty text.
    std::vector<INT> dx(text.size() + 1, 0);
    for (size_t i = 0; i < text.size(); ++i) {
      // A surrogate pair is joined before its width is looked up: D83D DE00 becomes 0x10000 +
      // 0xF400 + 0x200 = 0x1F600.
      uint32_t cp = text[i];
      if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size())
        cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      // The high half of a pair carries the whole advance and the low half keeps 0, so the pair
      // takes the cells of one character.
      if (text[i] < 0xDC00 || text[i] > 0xDFFF) dx[i] = int(pell::viewer::CellsOf(cp)) * cell.cx;
    }
    // The opaque rectangle wipes the whole row first. That is why text left after the expected end
    // makes the check fail, and why an empty text stands for a blank row.
    ExtTextOutW(dc, 0, line.top, ETO_OPAQUE | ETO_CLIPPED, &line, text.c_str(), UINT(text.size()), dx.data());
    GdiFlush();
  }
  std::vector<DWORD> expected = RowPixels(w, row, cell.cy);
  // Has the view paint over the drawn text, so that the next check reads the view's own output
  // again.
  InvalidateRect(w, nullptr, FALSE);
  UpdateWindow(w);
  // Two failed captures would be equal, both being empty.
  return !shown.empty() && shown == expected;
}

// One text row and 3 pixels more, the same height that StatusBand uses.
int StatusHeight(HWND w) { return CellOf(w).cy + 3; }

// Read, drawn over the way the viewer draws it, read again, like Shows.
namespace {

RECT StatusBand(HWND w, SIZE cell) {
  RECT rc = pelltest::ClientRect(w);
  return RECT{0, rc.bottom - (cell.cy + 3), rc.right, rc.bottom};
}

}  // namespace

std::vector<DWORD> StatusPixels(HWND w) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0));
  return PixelsOf(w, StatusBand(w, CellOf(font)));
}

// Overwrites the status line to get its expected pixels, then has the view repaint it. The text
// starts half a cell in and 2 pixels down, with the font's own advances.
std::vector<DWORD> StatusPixelsOf(HWND w, const std::wstring& text) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0));
  SIZE cell = CellOf(font);
  RECT band = StatusBand(w, cell);
  {
    scoped::WindowDc dc(w);
    scoped::Selection selected(dc, font);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(COLOR_3DFACE));
    ExtTextOutW(dc, cell.cx / 2, band.top + 2, ETO_OPAQUE | ETO_CLIPPED, &band, text.c_str(), UINT(text.size()),
                nullptr);
    GdiFlush();
  }
  std::vector<DWORD> expected = PixelsOf(w, band);
  InvalidateRect(w, nullptr, FALSE);
  UpdateWindow(w);
  return expected;
}

bool StatusShows(HWND w, const std::wstring& text) {
  UpdateWindow(w);
  // Captured before StatusPixelsOf runs, which draws over the band.
  std::vector<DWORD> shown = StatusPixels(w);
  return !shown.empty() && shown == StatusPixelsOf(w, text);
}

// Tells hex from text by the two scroll ranges alone, so a text with just the same line count and
// width would pass for hex. Test files need ranges that differ.
bool InHex(HWND w, size_t size) {
  SCROLLINFO v{}, h{};
  v.cbSize = h.cbSize = sizeof v;
  v.fMask = h.fMask = SIF_RANGE;
  GetScrollInfo(w, SB_VERT, &v);
  GetScrollInfo(w, SB_HORZ, &h);
  // As many bytes a row as the window shows whole: 16, 8 or 4.
  for (int per : {16, 8, 4}) {
    // A row is 9 columns of offset, 3 a byte, a gap between groups of eight, 2 more and one
    // character a byte: 76, 43 or 27 columns for 16, 8 or 4 bytes. 35 bytes at 16 a row make 3
    // rows, so nMax is 2.
    int rows = int((size + per - 1) / per), width = 9 + 3 * per + (per / 8 ? per / 8 - 1 : 0) + 2 + per;
    if (v.nMax == (rows ? rows - 1 : 0) && h.nMax == width - 1) return true;
  }
  return false;
}

std::wstring Copied(HWND w) {
  pelltest::MarkClipboard();
  ThePlugin().command(w, lc_copy, 0);
  return pelltest::ClipboardText();
}

void ViewerPlugin::SetUp() {
  const Plugin& p = ThePlugin();
  ASSERT_NE(p.module, nullptr) << PELL_PLUGIN_FILE " not found beside the test";
  ASSERT_TRUE(p.load && p.close && p.open && p.setParams);
  // A class can be registered only once in a process, and SetUp runs for each test.
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "ViewerTestParent";
    return RegisterClassA(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  parent_ = CreateWindowExA(0, "ViewerTestParent", "viewer test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                            nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(parent_, nullptr);
  SetForegroundWindow(parent_);
  g_parentKeys = KeySeen{};
  char tmp[MAX_PATH];
  GetTempPathA(MAX_PATH, tmp);
  // The process id keeps test programs that run at the same time out of each other's folder.
  dir_ = std::string(tmp) + "pell-viewer-" + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(dir_.c_str(), nullptr);
}

void ViewerPlugin::TearDown() {
  // Destroying the parent also destroys any view a test left open in it.
  if (parent_) DestroyWindow(parent_);
  SetIni("");
  // The files go first, because RemoveDirectoryA removes only empty folders.
  for (const std::string& f : files_) DeleteFileA(f.c_str());
  RemoveDirectoryA((dir_ + "folder").c_str());
  RemoveDirectoryA(dir_.c_str());
}

// Replaces a file of the same name and notes the path for TearDown. The handle shares nothing, so
// it has to be closed before anyone else can open the file.
std::string ViewerPlugin::Write(const std::string& name, const std::string& bytes) {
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

// The file does not exist on return, but its path is noted so that TearDown deletes whatever gets
// written there.
std::string ViewerPlugin::FreshIni() {
  std::string ini = dir_ + "Pell.ini";
  files_.push_back(ini);
  DeleteFileA(ini.c_str());
  return ini;
}

HWND ViewerPlugin::Load(const std::string& path, int flags) {
  return ThePlugin().load(parent_, const_cast<char*>(path.c_str()), flags);
}

int ViewerPlugin::Open(HWND w, const std::string& path) { return ThePlugin().open(w, const_cast<char*>(path.c_str())); }

// Counts direct children only, each search starting after the last window found.
int ViewerPlugin::Children() const {
  int n = 0;
  for (HWND c = FindWindowExA(parent_, nullptr, nullptr, nullptr); c; c = FindWindowExA(parent_, c, nullptr, nullptr))
    ++n;
  return n;
}

int ViewerPluginLazy::RowInk(HWND w, int row) {
  UpdateWindow(w);
  scoped::WindowDc dc(w);
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0));
  scoped::Selection chosen(dc, font);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  RECT rc = pelltest::ClientRect(w);
  // Rows are numbered from 0 at the top of the client: at a height of 16, row 2 covers pixels 32
  // to 47.
  RECT band{rc.left, rc.top + row * tm.tmHeight, rc.right, rc.top + (row + 1) * tm.tmHeight};
  return pelltest::InkIn(dc, band);
}

}  // namespace pelltest::plugin
