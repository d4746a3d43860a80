// The status line: what it reads, the rows it takes from the text, hidden
// and kept so; a file the view could not open said there.
#include "plugin_fixture.h"

#include <string>

#include "Commands.h"
#include "window_query.h"

using namespace pelltest::plugin;
using namespace pell::viewer;

namespace {

// The code page is the system's own, so the expected text follows the machine: "ANSI 1252" where
// GetACP gives 1252.
std::wstring Ansi() { return L"ANSI " + std::to_wstring(GetACP()); }

// Presses and releases at one point, in client pixels. The release matters: without it the view
// would still see the button held, as in a drag.
void Click(HWND w, int x, int y) {
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

TEST_F(ViewerPlugin, StatusLineReadsTheTopRowOrTheCaretTheModeAndTheLines) {
  HWND w = Load(Write("notes.txt", Lines(100)));
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(StatusShows(w, L"notes.txt   Ln 1, Col 1   0%   " + Ansi() + L"   Text   100 lines"));
  Key(w, VK_END, true);
  // nPos counts rows from 0 and the status line counts from 1, hence top + 1 below.
  int top = Bar(w, SB_VERT).nPos;
  ASSERT_GT(top, 0);
  EXPECT_TRUE(StatusShows(
      w, L"notes.txt   Ln " + std::to_wstring(top + 1) + L", Col 1   100%   " + Ansi() + L"   Text   100 lines"));
  // A click puts the caret on row 2, cell 3: byte 17 of 790.
  Key(w, VK_HOME, true);
  SIZE cell = CellOf(w);
  Click(w, 3 * cell.cx + 1, 2 * cell.cy + 1);
  EXPECT_TRUE(StatusShows(w, L"notes.txt   Ln 3, Col 4   2%   " + Ansi() + L"   Text   100 lines"));
  Key(w, 'W');
  EXPECT_TRUE(StatusShows(w, L"notes.txt   Ln 3, Col 4   2%   " + Ansi() + L"   Text, wrap   100 lines"));
  Key(w, 'H');
  // The caret's byte is kept across the views: 17 is 11 in hex, and the share stays 2%.
  EXPECT_TRUE(StatusShows(w, L"notes.txt   Offset 00000011   2%   " + Ansi() + L"   Hex   790 bytes"));
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, StatusLineWhileIndexingCountsTheLinesKnownSoFar) {
  HWND w = Load(Write("lazy.txt", Lines(600000)));
  ASSERT_NE(w, nullptr);
  // Paints at once without running the message loop, so the background index has had no chance to
  // finish and the full count must not show yet.
  UpdateWindow(w);
  EXPECT_FALSE(StatusShows(w, L"lazy.txt   Ln 1, Col 1   0%   " + Ansi() + L"   Text   600,000 lines"));
  ASSERT_TRUE(PumpUntil([&] { return Bar(w, SB_VERT).nMax + 1 >= 600000; }));
  EXPECT_TRUE(StatusShows(w, L"lazy.txt   Ln 1, Col 1   0%   " + Ansi() + L"   Text   600,000 lines"));
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, StatusLineTakesItsHeightFromTheRowsAndHidesFromTheMenu) {
  std::string ini = FreshIni();
  SetIni(ini);
  std::string path = Write("rows.txt", Lines(300));
  HWND w = Load(path);
  ASSERT_NE(w, nullptr);
  int height = pelltest::ClientRect(w).bottom, cy = CellOf(w).cy;
  // Only whole rows count. With a height of 400, a status line of 20 and rows of 16, the page is
  // 380 / 16 = 23 rows, and 400 / 16 = 25 once the line is hidden.
  EXPECT_EQ(int(Bar(w, SB_VERT).nPage), (height - StatusHeight(w)) / cy);
  SendMessageA(w, WM_COMMAND, kCmdStatusLine, 0);
  EXPECT_EQ(int(Bar(w, SB_VERT).nPage), height / cy);
  // The top is row 0 and the lines are numbered from 0, so the last row on the page shows the line
  // of its own index.
  EXPECT_TRUE(Shows(w, height / cy - 1, L"line " + std::to_wstring(height / cy - 1)))
      << "a row where the status line was";
  EXPECT_EQ(GetPrivateProfileIntA("Pell2", "StatusLine", -1, ini.c_str()), 0);
  ThePlugin().close(w);

  w = Load(path);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(int(Bar(w, SB_VERT).nPage), height / cy) << "hidden as the user left it";
  SendMessageA(w, WM_COMMAND, kCmdStatusLine, 0);
  EXPECT_EQ(int(Bar(w, SB_VERT).nPage), (height - StatusHeight(w)) / cy);
  EXPECT_EQ(GetPrivateProfileIntA("Pell2", "StatusLine", -1, ini.c_str()), 1);
  ThePlugin().close(w);
}

// The reason is the system's, as it answers an open of the same file.
std::wstring Reason(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  // Taken before CloseHandle, which could replace the error.
  DWORD error = GetLastError();
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  wchar_t text[256] = {};
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, 256, nullptr);
  // System messages end in a full stop and a line break. Both are trimmed, since the status line
  // goes on after the reason.
  std::wstring r = text;
  while (!r.empty() && (r.back() == L'\n' || r.back() == L'\r' || r.back() == L'.' || r.back() == L' ')) r.pop_back();
  return r;
}

TEST_F(ViewerPlugin, AFileNotOpenedIsSaidInTheStatusLineOverTheFileKept) {
  HWND w = Load(Write("kept.txt", Lines(20)));
  ASSERT_NE(w, nullptr);
  std::string locked = Write("locked.txt", "x"), folder = dir_ + "folder";
  CreateDirectoryA(folder.c_str(), nullptr);
  // A share mode of 0 refuses every other open while this handle lives, so it stays open through
  // the loop. The folder fails for another reason: CreateFile opens a directory only with a flag
  // that is not passed here.
  HANDLE lock = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  const struct {
    const char* name;
    std::string path;
  } cases[] = {{"missing.txt", dir_ + "missing.txt"}, {"locked.txt", locked}, {"folder", folder}};
  // The whole file is in view: all of it read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring reason = Reason(c.path);
    ASSERT_FALSE(reason.empty());
    // A failed open must leave the old file in place: its name, its position and its first row are
    // still there after each case.
    EXPECT_EQ(Open(w, c.path), LISTPLUGIN_ERROR);
    std::wstring name(c.name, c.name + strlen(c.name));
    EXPECT_TRUE(StatusShows(w, L"Could not open " + name + L": " + reason + L"   kept.txt   Ln 1, Col 1   100%   " +
                                   Ansi() + L"   Text   20 lines"));
    EXPECT_TRUE(Shows(w, 0, L"line 0"));
  }
  CloseHandle(lock);
  // The next open that succeeds takes the message away along with the old file.
  EXPECT_EQ(Open(w, Write("next.txt", Lines(3))), LISTPLUGIN_OK);
  EXPECT_TRUE(StatusShows(w, L"next.txt   Ln 1, Col 1   100%   " + Ansi() + L"   Text   3 lines"));
  ThePlugin().close(w);
}

}  // namespace
