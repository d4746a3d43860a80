// The real host with the built Pell2.wlx beside it, driven from outside:
// showing a file, closing on Escape, and files that are unreadable, empty,
// binary, badly encoded, one enormous line or devices. Each run must end
// the way it is written here: never a crash or a hang.
#include <windows.h>
#include <dlgs.h>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "pell_driver.h"

using namespace pelltest;

namespace {

class ViewerInHost : public HostFixture {
 protected:
  // The viewer's rows on this file, or nothing with a failure; the view is
  // plugin_.
  std::optional<ViewerRows> StartViewer(const std::string& file) {
    if (!StartShown(Plugin::Viewer, "\"PellLoader.exe\" \"" + file + "\"")) return std::nullopt;
    return RowsOf(plugin_);
  }

  // A key as the view gets it while it has the focus, sent so that its
  // handling is over (and was not stuck) when this returns.
  static void Key(HWND view, WPARAM key) {
    DWORD_PTR result;
    EXPECT_TRUE(SendMessageTimeoutA(view, WM_KEYDOWN, key, 1, SMTO_ABORTIFHUNG, kTimeoutMs, &result))
        << "key 0x" << std::hex << key << " not handled";
  }

  // Typed keys go to the window with the focus: the view must have it, in
  // the active window, which is the foreground one, before they are typed,
  // or they reach nothing.
  void TypeIntoView(const std::string& keys) {
    DWORD thread = GetWindowThreadProcessId(plugin_, nullptr);
    ASSERT_TRUE(WaitUntil([&] {
      GUITHREADINFO info{};
      info.cbSize = sizeof info;
      return GetGUIThreadInfo(thread, &info) && info.hwndFocus == plugin_ && info.hwndActive == main_ &&
             GetForegroundWindow() == main_;
    })) << "the view never had the focus";
    PressKeys(keys);
  }

  void ExpectClosedNormally() {
    ASSERT_TRUE(main_);
    EXPECT_TRUE(MessageBoxes().empty());
    CloseAndExpectExitZero(main_);
  }
};

// A double-click on the exe: no file, no box, and a way to open one.
TEST_F(ViewerInHost, AStartWithoutAFileShowsAnEmptyViewAndCtrlOOpensAFileInIt) {
  WriteFile("three.txt", "one\r\ntwo\r\nthree\r\n");
  ASSERT_TRUE(StartShown(Plugin::Viewer, kPlainStart));
  EXPECT_TRUE(MessageBoxes().empty());
  auto rows = RowsOf(plugin_);
  ASSERT_TRUE(rows);
  EXPECT_TRUE(rows->PaintAndWait([&] { return rows->Ink(0) > 0 && rows->Ink(1) == 0; }))
      << "the hint's row " << rows->Ink(0) << ", the next " << rows->Ink(1);

  TypeIntoView("ctrl+o");
  HWND dialog = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    for (HWND w : TopLevelWindows(Pid(), kDialogClass, true))
      if (WindowText(w) == "Open") dialog = w;
    return dialog != nullptr;
  })) << "Ctrl+O in the view opened no dialog";
  std::string path = Dir() + "three.txt";
  ASSERT_TRUE(SetDlgItemTextA(dialog, cmb13, path.c_str()) || SetDlgItemTextA(dialog, edt1, path.c_str()));
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  EXPECT_TRUE(rows->PaintAndWait([&] { return rows->Inked(10) == 3; })) << rows->Inked(10) << " rows inked";
  ExpectClosedNormally();
}

TEST_F(ViewerInHost, ShowsTheFileFillingTheWindowAndClosesOnEscape) {
  std::string text;
  for (int i = 0; i < 500; ++i) text += "line " + std::to_string(i) + "\tof the file\r\n";
  WriteFile("shown.txt", text);
  HWND main = StartShown(Plugin::Viewer, "\"PellLoader.exe\" shown.txt");
  ASSERT_TRUE(main);
  HWND view = plugin_;
  EXPECT_TRUE(MessageBoxes().empty());

  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  EXPECT_TRUE(WaitUntil([&] {
    return GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &gui) && gui.hwndFocus == view;
  })) << "the viewer does not have the keyboard focus";

  SetWindowPos(main, nullptr, 30, 40, 700, 500, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(WaitUntil([&] { return FillsClientArea(view); }));

  PostMessageA(view, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  EXPECT_EQ(WaitExit(), 0);
}

TEST_F(ViewerInHost, UnreadableFileIsReportedAsNotLoaded) {
  WriteFile("locked.txt", "no one may read this");
  std::string locked = Dir() + "locked.txt";
  HANDLE lock = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  HWND main = StartToMainWindow(Plugin::Viewer, "\"PellLoader.exe\" locked.txt");
  auto box = ExpectBox({BoxKind::Error, "Could not load file:\rlocked.txt", main});
  CloseHandle(lock);
  ASSERT_TRUE(main);
  ASSERT_TRUE(box);
  Answer(*box, IDOK);
  EXPECT_EQ(WaitExit(), 1);
}

TEST_F(ViewerInHost, ConsoleDeviceIsRefusedAsNotLoaded) {
  // No console to read in a GUI process, and nothing a view could map.
  HWND main = StartToMainWindow(Plugin::Viewer, "\"PellLoader.exe\" CON");
  ASSERT_TRUE(main);
  ExpectErrorThenExit("Could not load file:\rCON", main);
}

TEST_F(ViewerInHost, EmptyFileShowsAnEmptyView) {
  WriteFile("empty.txt", "");
  auto rows = StartViewer("empty.txt");
  ASSERT_TRUE(rows);
  for (WPARAM k : {VK_END, VK_NEXT, VK_RIGHT, VK_DOWN}) Key(plugin_, k);
  EXPECT_TRUE(rows->PaintAndWait([&] { return rows->Ink(0) == 0; })) << rows->Ink(0);
  ExpectClosedNormally();
  EXPECT_EQ(FileSize("empty.txt"), 0);
}

TEST_F(ViewerInHost, NulDeviceShowsAsAnEmptyFile) {
  auto rows = StartViewer("NUL");
  ASSERT_TRUE(rows);
  EXPECT_TRUE(rows->PaintAndWait([&] { return rows->Ink(0) == 0; })) << rows->Ink(0);
  ExpectClosedNormally();
}

TEST_F(ViewerInHost, SingleLineOf20MiBPagesToItsEndWithoutHanging) {
  // Exactly the size limit: the host lets it through.
  std::string line(20971520, 'w');
  for (size_t i = 0; i < line.size(); i += 61) line[i] = ' ';
  WriteFile("one line.txt", line);
  line.clear();
  DWORD start = GetTickCount();
  auto rows = StartViewer("one line.txt");
  ASSERT_TRUE(rows);
  EXPECT_TRUE(rows->PaintAndWait([&] { return rows->Ink(1) == 0; })) << "not painted";
  EXPECT_GT(rows->Ink(0), 0);
  // To the far end of the line, back, and there again from the middle.
  for (WPARAM k : {VK_END, VK_LEFT, VK_HOME, VK_END}) Key(plugin_, k);
  EXPECT_TRUE(rows->PaintAndWait([&] { return rows->Ink(0) > 0; }));
  EXPECT_LT(GetTickCount() - start, 2 * kTimeoutMs);
  ExpectClosedNormally();
}

// ---------------------------------------------------------------------------
// Find and copy as the user does them: keys and the host's Find dialog.

TEST_F(ViewerInHost, FindScrollsToAMatchFarDownAndCopiesIt) {
  std::string text;
  for (int i = 0; i < 120000; ++i) text += "line " + std::to_string(i) + "\r\n";
  text += "the Needle is here\r\n";
  for (int i = 0; i < 1000; ++i) text += "after " + std::to_string(i) + "\r\n";
  WriteFile("big.txt", text);
  auto rows = StartViewer("big.txt");
  ASSERT_TRUE(rows);
  ASSERT_TRUE(rows->PaintAndWait([&] { return rows->Ink(0) > 0; }));
  EXPECT_EQ(rows->HighlightInView(), 0);
  // F7 in the view goes up to the host, which opens its dialog.
  PostMessageA(plugin_, WM_KEYDOWN, VK_F7, 0x00410001);
  HWND dialog = WaitFindDialog();
  ASSERT_TRUE(dialog) << "F7 in the viewer opened no Find dialog";
  FindNext(dialog, L"needle");
  // The dialog's own selection must not count for the view's.
  DWORD_PTR ignored;
  ASSERT_TRUE(SendMessageTimeoutA(dialog, WM_COMMAND, IDCANCEL, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &ignored));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
  // The match is selected, so in view: before the search nothing was.
  EXPECT_TRUE(rows->PaintAndWait([&] { return rows->HighlightInView() > 0; })) << "no match in view";
  MarkClipboard();
  TypeIntoView("ctrl+c");
  EXPECT_TRUE(WaitUntil([] { return ClipboardText() == L"Needle"; })) << Utf8(ClipboardText());
  ExpectClosedNormally();
}

// The host's Find dialog, put over the rows, moves off the match it found
// there, its size kept, and the match is seen.
TEST_F(ViewerInHost, TheFindDialogMovesOffTheMatchItCovers) {
  auto rows = [] {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
  };
  WriteFile("cover.txt", rows());
  auto view = StartViewer("cover.txt");
  ASSERT_TRUE(view);
  ASSERT_TRUE(view->PaintAndWait([&] { return view->Ink(0) > 0; }));
  PostMessageA(plugin_, WM_KEYDOWN, VK_F7, 0x00410001);
  HWND dialog = WaitFindDialog();
  ASSERT_TRUE(dialog) << "F7 in the viewer opened no Find dialog";
  // Over the view, its top on row 4: the row under its middle holds the match.
  POINT origin{0, 0};
  ClientToScreen(plugin_, &origin);
  RECT before{};
  GetWindowRect(dialog, &before);
  const int height = view->Height(), boxHeight = before.bottom - before.top;
  SetWindowPos(dialog, nullptr, origin.x + 20, origin.y + 4 * height, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  int row = 4 + boxHeight / 2 / height;
  ASSERT_LT(row + 4, ClientRect(plugin_).bottom / height) << "no room for the match's context below it";
  RECT match{origin.x, origin.y + row * height, origin.x + ClientRect(plugin_).right, origin.y + (row + 1) * height};
  RECT box{}, both{};
  GetWindowRect(dialog, &box);
  ASSERT_TRUE(IntersectRect(&both, &box, &match)) << "the dialog does not cover the match's row";
  FindNext(dialog, (L"line " + std::to_wstring(row)).c_str());
  EXPECT_TRUE(WaitUntil([&] {
    GetWindowRect(dialog, &box);
    return !IntersectRect(&both, &box, &match);
  })) << "the dialog still covers the match";
  EXPECT_EQ(box.bottom - box.top, boxHeight);
  EXPECT_EQ(box.left, origin.x + 20) << "moved up or down only";
  EXPECT_TRUE(view->PaintAndWait([&] { return view->HighlightInView() > 0; })) << "the match is not seen";
  DWORD_PTR ignored;
  ASSERT_TRUE(SendMessageTimeoutA(dialog, WM_COMMAND, IDCANCEL, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &ignored));
  ExpectClosedNormally();
}

TEST_F(ViewerInHost, SelectAllAndCopyPutTheWholeTextOnTheClipboard) {
  WriteFile("greek.txt", "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1\r\n\tsecond line\r\nlast");
  auto rows = StartViewer("greek.txt");
  ASSERT_TRUE(rows);
  // Up and idle: its first row drawn.
  ASSERT_TRUE(rows->PaintAndWait([&] { return rows->Ink(0) > 0; }));
  MarkClipboard();
  TypeIntoView("ctrl+a ctrl+c");
  EXPECT_TRUE(WaitUntil([] { return ClipboardText() == L"\u03A9\u03BC\u03AD\u03B3\u03B1\r\n\tsecond line\r\nlast"; }))
      << Utf8(ClipboardText());
  ExpectClosedNormally();
}

// The host's first window is narrower than a hex row of 16 bytes: its rows
// show as many as fit whole, characters included, so End has nothing to
// scroll to and the picture stays as it was.
TEST_F(ViewerInHost, HexRowsShowWholeInTheFirstWindow) {
  std::string bytes;
  for (int i = 0; i < 30; ++i)
    bytes += std::string(
        "\x01"
        "ABCDEFGHIJKLMNO",
        16);
  WriteFile("rows.bin", bytes);
  auto rows = StartViewer("rows.bin");
  ASSERT_TRUE(rows);
  // The picture to keep is the first whole one: the same in two paints in a
  // row, not one that the first window's layout, still under way on a loaded
  // machine, goes on to change.
  int shown = 0;
  ASSERT_TRUE(WaitUntil([&] {
    int now = PaintNow(plugin_) ? rows->InkInView() : 0;
    bool same = now > 0 && now == shown;
    shown = now;
    return same;
  }));
  Key(plugin_, VK_END);
  EXPECT_TRUE(rows->PaintAndWait([&] { return rows->InkInView() == shown; })) << "End scrolled the rows sideways";
  Key(plugin_, VK_RIGHT);
  EXPECT_TRUE(rows->PaintAndWait([&] { return rows->InkInView() == shown; })) << "a row is cut at the edge";
  ExpectClosedNormally();
}

// ---------------------------------------------------------------------------
// A file that changes while shown. Wine keeps a process from cutting,
// replacing or deleting a file that another has mapped; the system's own
// commands do it, as a file server or another machine does.

class ChangedFileInViewer : public ViewerInHost {
 protected:
  // `script` names the files as $1, $2...
  bool FromOutside(const std::string& script, const std::vector<std::string>& names) {
    std::string args;
    for (const std::string& n : names) args += " '" + UnixPath(Dir() + n) + "'";
    auto run = RunUnix(Dir(), "set --" + args + "\n" + script);
    return run && run->code == 0;
  }

  // Ctrl+A Ctrl+C until the clipboard holds `text`, as the view shows it
  // once it has looked at the file again.
  bool CopiesAll(const std::wstring& text) {
    return WaitUntil([&] {
      MarkClipboard();
      TypeIntoView("ctrl+a ctrl+c");
      return WaitUntil([&] { return ClipboardText() == text; }, 1000);
    });
  }

  static std::string Numbered(int from, int to) {
    std::string s;
    for (int i = from; i < to; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
  }
};

std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

TEST_F(ChangedFileInViewer, CutUnderTheViewKeepsTheHostAndShowsWhatCanBeRead) {
  const std::string text = Numbered(0, 200000);
  WriteFile("cut.txt", text);
  auto rows = StartViewer("cut.txt");
  ASSERT_TRUE(rows);
  ASSERT_TRUE(rows->PaintAndWait([&] { return rows->Ink(0) > 0; }));
  TypeIntoView("ctrl+end");
  ASSERT_TRUE(FromOutside("truncate -s 300005 \"$1\"", {"cut.txt"}));
  // Each of these reads bytes past the cut first.
  EXPECT_TRUE(CopiesAll(Wide(text.substr(0, 300005)))) << Utf8(ClipboardText()).size() << " characters copied";
  PostMessageA(plugin_, WM_KEYDOWN, VK_F7, 0x00410001);
  HWND dialog = WaitFindDialog();
  ASSERT_TRUE(dialog) << "F7 in the viewer opened no Find dialog";
  FindNext(dialog, L"line 20000");
  DWORD_PTR ignored;
  ASSERT_TRUE(SendMessageTimeoutA(dialog, WM_COMMAND, IDCANCEL, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &ignored));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
  EXPECT_TRUE(rows->PaintAndWait([&] { return rows->HighlightInView() > 0; })) << "no match in view";
  InvalidateRect(plugin_, nullptr, TRUE);
  TypeIntoView("ctrl+end");
  EXPECT_TRUE(rows->PaintAndWait([&] { return rows->Ink(0) > 0; }));
  ExpectClosedNormally();
}

// What the file becomes, and what the view shows then. (That a view at the
// end stays there the in-process tests read from its scroll bar.)
struct FileChange {
  const char* name;
  std::string script;  // on $1, the file shown, and $2, another
  std::string shows;
  bool atEnd;  // the view is at the end before
};

const std::string kShown = [] {
  std::string s;
  for (int i = 0; i < 20000; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}();

const FileChange kFileChanges[] = {
    {"Appended", "printf 'one more\\r\\nand the last' >> \"$1\"", kShown + "one more\r\nand the last", true},
    {"Truncated", "truncate -s 1000 \"$1\"", kShown.substr(0, 1000), false},
    {"ReplacedByRename", "printf 'another\\r\\nfile' > \"$2\" && mv -f \"$2\" \"$1\"", "another\r\nfile", false},
    {"Deleted", "rm \"$1\"", kShown, false},
};

class FollowedFileInViewer : public ChangedFileInViewer, public ::testing::WithParamInterface<FileChange> {};

TEST_P(FollowedFileInViewer, ShowsWhatTheFileHoldsNow) {
  const FileChange& c = GetParam();
  WriteFile("followed.txt", kShown);
  auto rows = StartViewer("followed.txt");
  ASSERT_TRUE(rows);
  ASSERT_TRUE(rows->PaintAndWait([&] { return rows->Ink(0) > 0; }));
  if (c.atEnd) TypeIntoView("ctrl+end");
  ASSERT_TRUE(FromOutside(c.script, {"followed.txt", "other.txt"}));
  EXPECT_TRUE(CopiesAll(Wide(c.shows))) << Utf8(ClipboardText()).size() << " characters copied";
  ExpectClosedNormally();
}

INSTANTIATE_TEST_SUITE_P(, FollowedFileInViewer, ::testing::ValuesIn(kFileChanges), CaseName());

// ---------------------------------------------------------------------------
// Text that is not what it claims to be.

struct BadText {
  const char* name;
  std::string bytes;
  int lines;  // rows that show text, or rows of bytes in the hex view
};

std::string Utf16(std::initializer_list<unsigned> units, bool be) {
  std::string s;
  for (unsigned u : units) {
    char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    s += be ? std::string{hi, lo} : std::string{lo, hi};
  }
  return s;
}

const BadText kBadTexts[] = {
    // Not text: it opens in hex, 8 bytes a row in the host's first window.
    {"Nuls", std::string(40, '\0'), 5},
    {"InvalidUtf8", "ok \xC3\xA9 then \xC3\x28 \xED\xA0\x80 \xF8\x88\x80\x80\x80 \xC0\xAF \xE2\x82\r\nsecond\n", 2},
    {"InvalidUtf8AfterBom", "\xEF\xBB\xBF\xFF\xFE\xC3\n\x80\x80\x80\n\xF4\x90\x80\x80", 3},
    {"InvalidUtf16LE", Utf16({0xFEFF, 0xD800, 'a', 0xDC00, 0xDBFF, 0xD800, 0, 0xFFFF, '\n', 0xDFFF}, false) + "\x41",
     2},
    {"InvalidUtf16BE", Utf16({0xFEFF, 0xDC00, 0xD800, '\r', 0xDBFF, 0, 'b'}, true) + "\xD8", 2},
};

class BadTextInViewer : public ViewerInHost, public ::testing::WithParamInterface<BadText> {};

TEST_P(BadTextInViewer, ShowsPlaceholdersOnTheFileLinesOnly) {
  WriteFile("bad.txt", GetParam().bytes);
  auto rows = StartViewer("bad.txt");
  ASSERT_TRUE(rows);
  int lines = GetParam().lines;
  // The rows below the file's lines are cleared by the same paint.
  EXPECT_TRUE(rows->PaintAndWait([&] { return rows->Ink(lines) == 0; })) << "not painted";
  for (int row = 0; row < lines; ++row) EXPECT_GT(rows->Ink(row), 0) << "row " << row << " empty";
  for (WPARAM k : {VK_END, VK_RIGHT, VK_NEXT, VK_HOME}) Key(plugin_, k);
  EXPECT_TRUE(rows->PaintAndWait([&] { return rows->Ink(0) > 0; }));
  ExpectClosedNormally();
  EXPECT_EQ(ReadFile("bad.txt"), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(, BadTextInViewer, ::testing::ValuesIn(kBadTexts), CaseName());

}  // namespace
