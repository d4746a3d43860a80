// Hostile input to the real exe: settings files that are huge, binary,
// read-only or no file at all; command lines that are huge, broken or name
// devices; and the built-in viewer on files that are empty, binary, badly
// encoded or one enormous line. Each run must end the way it is written
// here: never a crash, a hang or a settings file that lost its content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"
#include "viewer_screen.h"

using namespace pelltest;

namespace {

class BadInput : public E2eHost {
 protected:
  std::string Ini() const { return ReadFile("Pell.ini"); }

  // Shown, then closed normally: exit 0.
  void ExpectShownAndClosed(HWND main) {
    ASSERT_TRUE(main);
    EXPECT_TRUE(MessageBoxes().empty());
    CloseAndExpectExitZero(main);
  }

  // The one box of a run: its text, answered with `answer`.
  void ExpectBox(const std::string& text, int answer) {
    auto box = WaitMessageBox();
    ASSERT_TRUE(box) << "no message box; running=" << Running();
    EXPECT_EQ(box->caption, "Pell");
    EXPECT_EQ(box->text, text);
    Answer(*box, answer);
  }

  std::string LoadedFile() {
    auto load = Log("ListLoad");
    if (load.size() == 1) return load[0].Get("file");
    // Built by appending: GCC 12 at -O3 sees a false overlap in "<" + string.
    return std::string("<").append(std::to_string(load.size())).append(" ListLoad lines>");
  }
};

// --- Pell.ini --------------------------------------------------------------

TEST_F(BadInput, IniValueLineOver64KiBReadsAsNoIntegerAndKeepsTheFileReadable) {
  // The long value is cut at the read buffer, so it is no integer: 0.
  const std::string longNote(70000, 'n');
  WriteFile("Pell.ini", "[Win]\r\nLeft=" + std::string(70000, '7') + "\r\nTop=210\r\nWidth=640\r\nHeight=480\r\n" +
                            "[Notes]\r\nLong=" + longNote + "\r\n");
  HWND main = StartShown();
  ASSERT_TRUE(main);
  EXPECT_EQ(Describe(WindowRect(main)), Describe(RECT{0, 210, 640, 690}));
  ExpectShownAndClosed(main);
  std::string ini = Ini();
  EXPECT_EQ(IniValue(ini, "Win", "Left"), "0");
  EXPECT_EQ(IniValue(ini, "Win", "Top"), "210");
  EXPECT_EQ(IniValue(ini, "Notes", "Long"), longNote) << "another section's long line was not kept";
}

TEST_F(BadInput, IniWithBinaryBytesAndNulsStillGivesItsPlacementAndTakesTheNewOne) {
  std::string junk;
  for (int b = 0; b < 256; ++b) junk += static_cast<char>(b);
  junk += std::string(64, '\0') + "\x01\xff\xfe[\x00]=\x00\r\n";
  WriteFile("Pell.ini", "[Win]\r\nLeft=250\r\nTop=260\r\nWidth=500\r\nHeight=300\r\n" + junk + junk);
  HWND main = StartShown();
  ASSERT_TRUE(main);
  EXPECT_EQ(Describe(WindowRect(main)), Describe(RECT{250, 260, 750, 560}));
  SetWindowPos(main, nullptr, 270, 280, 520, 320, SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(WaitUntil([&] { return WindowRect(main).left == 270; }));
  ExpectShownAndClosed(main);
  std::string ini = Ini();
  EXPECT_EQ(IniValue(ini, "Win", "Left"), "270");
  EXPECT_EQ(IniValue(ini, "Win", "Width"), "520");
}

TEST_F(BadInput, IniWithThousandsOfSectionsFindsWinAtTheEndAndKeepsThemAll) {
  std::string text;
  const int kSections = 5000;
  for (int i = 0; i < kSections; ++i) text += "[S" + std::to_string(i) + "]\r\nk=" + std::to_string(i) + "\r\n";
  text += "[Win]\r\nLeft=321\r\nTop=234\r\nWidth=456\r\nHeight=345\r\n";
  WriteFile("Pell.ini", text);
  HWND main = StartShown();
  ASSERT_TRUE(main);
  EXPECT_EQ(Describe(WindowRect(main)), Describe(RECT{321, 234, 777, 579}));
  ExpectShownAndClosed(main);
  std::string ini = Ini();
  // Each section still holds its own key (one pass: the file is large).
  std::vector<std::string> lines = Lines(ini);
  int kept = 0;
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const std::string n = std::to_string(kept);
    if (lines[i] == "[S" + n + "]" && lines[i + 1] == "k=" + n) ++kept;
  }
  EXPECT_EQ(kept, kSections);
  EXPECT_EQ(IniValue(ini, "Win", "Max"), "0");
}

TEST_F(BadInput, IniWithoutWinSectionGivesDefaultsAndGainsTheSection) {
  WriteFile("Pell.ini", "[Other]\r\nLeft=5\r\n");
  HWND main = StartShown();
  ASSERT_TRUE(main);
  EXPECT_EQ(Describe(WindowRect(main)), Describe(RECT{200, 200, 800, 600}));
  ExpectShownAndClosed(main);
  std::string ini = Ini();
  EXPECT_EQ(IniValue(ini, "Other", "Left"), "5");
  EXPECT_EQ(SectionEntries(ini, "Win"), (std::vector<IniEntry>{{"Left", "200"}, {"Top", "200"}, {"Width", "600"},
                                                              {"Height", "400"}, {"Max", "0"}}));
}

TEST_F(BadInput, ReadOnlyIniIsReadAndTheCloseEndsNormallyLeavingItAsItWas) {
  const std::string before = "[Win]\r\nLeft=220\r\nTop=230\r\nWidth=500\r\nHeight=300\r\nMax=0\r\n";
  WriteFile("Pell.ini", before);
  ASSERT_TRUE(SetFileAttributesA((Dir() + "Pell.ini").c_str(), FILE_ATTRIBUTE_READONLY));
  HWND main = StartShown();
  ASSERT_TRUE(main);
  EXPECT_EQ(Describe(WindowRect(main)), Describe(RECT{220, 230, 720, 530}));
  SetWindowPos(main, nullptr, 300, 310, 400, 350, SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(WaitUntil([&] { return WindowRect(main).left == 300; }));
  ExpectShownAndClosed(main);
  EXPECT_NE(GetFileAttributesA((Dir() + "Pell.ini").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  // Wine run by root opens a read-only file for writing all the same; the
  // host cannot keep what the platform lets anyone overwrite.
  HANDLE w = CreateFileA((Dir() + "Pell.ini").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (w != INVALID_HANDLE_VALUE) {
    CloseHandle(w);
    GTEST_SKIP() << "this platform does not refuse writes to a read-only file; content not compared";
  }
  EXPECT_EQ(Ini(), before);
}

TEST_F(BadInput, IniThatIsAFolderGivesDefaultsAndStaysAFolder) {
  ASSERT_TRUE(CreateDirectoryA((Dir() + "Pell.ini").c_str(), nullptr));
  HWND main = StartShown();
  ASSERT_TRUE(main);
  EXPECT_EQ(Describe(WindowRect(main)), Describe(RECT{200, 200, 800, 600}));
  ExpectShownAndClosed(main);
  DWORD attributes = GetFileAttributesA((Dir() + "Pell.ini").c_str());
  EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// --- Command lines ---------------------------------------------------------

// A drive letter that names nothing on this machine.
std::string MissingDrive() {
  DWORD drives = GetLogicalDrives();
  for (char d = 'Y'; d > 'C'; --d)
    if (!(drives & (1u << (d - 'A')))) return std::string(1, d) + ":";
  return "";
}

// A file name that cannot be created: the question, OK, then the refusal
// without owner and exit 1; Cancel ends with 0 and creates nothing.
struct Uncreatable {
  const char* name;
  std::string (*file)(const std::string& dir);  // the command-line file
  std::string (*args)(const std::string& file);  // the text after the program's name
};

std::string Quote(const std::string& f) { return "\"" + f + "\""; }

const Uncreatable kUncreatable[] = {
    // Past the 259 characters that a creation takes.
    {"Name32000", [](const std::string& dir) { return dir + std::string(32000 - dir.size(), 'a'); }, Quote},
    // The quoted stretch runs to the end and keeps its opening mark.
    {"UnmatchedQuote", [](const std::string& dir) { return "\"" + dir + "my file.txt"; },
     [](const std::string& f) { return f; }},
    {"MissingDrive", [](const std::string&) { return MissingDrive() + "\\no folder\\file.txt"; }, Quote},
    // The system drops trailing blanks: the name is the current folder.
    {"OnlyBlanks", [](const std::string&) { return std::string("   "); }, Quote},
};

class UncreatableName : public BadInput, public ::testing::WithParamInterface<std::tuple<Uncreatable, int>> {};

TEST_P(UncreatableName, IsOfferedThenRefusedOrCancelled) {
  const Uncreatable& c = std::get<0>(GetParam());
  int answer = std::get<1>(GetParam());
  std::string file = c.file(Dir());
  ASSERT_FALSE(file.empty() || file[0] == ':') << "no free drive letter";
  InstallPlugin(Plugin::Full);
  Start("\"PellLoader.exe\" " + c.args(file));
  HWND main = WaitMainWindow();
  ASSERT_TRUE(main);
  auto question = WaitMessageBox();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->text, "File not found:\r" + file + "\r\rCreate it?");
  HWND first = question->hwnd;
  Answer(*question, answer);
  if (answer == IDOK) {
    auto refusal = WaitNextBox(first);
    ASSERT_TRUE(refusal) << "no refusal after OK";
    EXPECT_EQ(refusal->text, "Cannot create file:\r" + file);
    EXPECT_EQ(refusal->owner, nullptr);
    Answer(*refusal, IDOK);
    EXPECT_EQ(WaitExit(), 1);
  } else {
    EXPECT_EQ(WaitExit(), 0);
  }
  EXPECT_FALSE(FileExists("probe.log")) << "plug-in loaded for a file that does not exist";
}

INSTANTIATE_TEST_SUITE_P(, UncreatableName,
                         ::testing::Combine(::testing::ValuesIn(kUncreatable), ::testing::Values(IDOK, IDCANCEL)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == IDOK ? "Ok" : "Cancel");
                         });

TEST_F(BadInput, CommandLineOf32000CharactersIgnoresEverythingAfterTheFile) {
  WriteFile("shown.txt", "x");
  std::string line = "\"PellLoader.exe\" shown.txt";
  while (line.size() < 32000) line += " \"more args\" x";
  line.resize(32000);
  HWND main = StartShown(line);
  EXPECT_EQ(LoadedFile(), "shown.txt");
  ExpectShownAndClosed(main);
}

TEST_F(BadInput, UnmatchedQuoteAroundTheProgramNameLeavesNoFile) {
  // The whole text is the program's name: ListLoad gets an empty text.
  HWND main = StartShown("\"PellLoader.exe shown.txt");
  auto load = Log("ListLoad");
  ASSERT_EQ(load.size(), 1u);
  EXPECT_EQ(load[0].Get("file_null"), "0");
  EXPECT_EQ(load[0].Get("file"), "");
  ExpectShownAndClosed(main);
}

TEST_F(BadInput, BlanksOutsideQuotesAreNoArgument) {
  HWND main = StartShown("\"PellLoader.exe\"  \t   ");
  EXPECT_EQ(LoadedFile(), "");
  ExpectShownAndClosed(main);
}

TEST_F(BadInput, BytesAbove0x7FInTheNameReachThePluginUnchanged) {
  // In the ANSI code page: letters with accents, the euro sign, a no-break space.
  const std::string name = "caf\xE9 \xE4\xF6\xFC \x80\xA0\xFF.txt";
  WriteFile(name, "content");
  ASSERT_TRUE(FileExists(name));
  HWND main = StartShown("\"PellLoader.exe\" \"" + name + "\"");
  EXPECT_EQ(LoadedFile(), name);
  ExpectShownAndClosed(main);
  EXPECT_EQ(ReadFile(name), "content");
}

TEST_F(BadInput, MissingNameWithBytesAbove0x7FIsCreatedUnderThatName) {
  const std::string name = "neu \xC4\xD6\xDC\xDF.txt";
  InstallPlugin(Plugin::Full);
  Start("\"PellLoader.exe\" \"" + name + "\"");
  ASSERT_TRUE(WaitMainWindow());
  ExpectBox("File not found:\r" + name + "\r\rCreate it?", IDOK);
  HWND main = WaitMainWindow();
  ASSERT_TRUE(WaitProbeWindow(main));
  EXPECT_EQ(FileSize(name), 0);
  EXPECT_EQ(LoadedFile(), name);
  ExpectShownAndClosed(main);
}

// A device exists for the system's queries, so no question is asked and the
// name goes to the plug-in as it is.
class DeviceName : public BadInput, public ::testing::WithParamInterface<const char*> {};

TEST_P(DeviceName, GoesToThePluginWithoutQuestion) {
  HWND main = StartShown(std::string("\"PellLoader.exe\" ") + GetParam());
  ASSERT_TRUE(main);
  EXPECT_EQ(LoadedFile(), GetParam());
  ExpectShownAndClosed(main);
  // Nothing was created in the folder under the device's name.
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((Dir() + "*").c_str(), &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  do EXPECT_NE(lstrcmpiA(found.cFileName, GetParam()), 0) << "a file named " << GetParam();
  while (FindNextFileA(find, &found));
  FindClose(find);
}

INSTANTIATE_TEST_SUITE_P(, DeviceName, ::testing::Values("NUL", "CON"));

// --- The built-in viewer ---------------------------------------------------

class BadFileInViewer : public BadInput {
 protected:
  void SetUp() override {
    BadInput::SetUp();
    InstallPlugin(Plugin::Viewer);
  }

  HWND StartViewer(const std::string& file) {
    Start("\"PellLoader.exe\" \"" + file + "\"");
    HWND main = WaitMainWindow();
    if (!main) return nullptr;
    HWND view = nullptr;
    WaitUntil([&] { return (view = FindWindowExA(main, nullptr, "PellTextView", nullptr)) != nullptr || !Running(); });
    if (!view) ADD_FAILURE() << "no viewer window; boxes=" << MessageBoxes().size() << " running=" << Running();
    main_ = main;
    return view;
  }

  // Answers within the timeout: the window procedure is not stuck.
  static bool Responds(HWND w) {
    DWORD_PTR r;
    return SendMessageTimeoutA(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &r) != 0;
  }

  // Keys the way the view gets them while it has the focus.
  void Key(HWND view, WPARAM key) {
    PostMessageA(view, WM_KEYDOWN, key, 1);
    EXPECT_TRUE(Responds(view));
  }

  void ExpectClosedNormally() {
    ASSERT_TRUE(main_);
    EXPECT_TRUE(MessageBoxes().empty());
    CloseAndExpectExitZero(main_);
  }

  HWND main_ = nullptr;
};

TEST_F(BadFileInViewer, EmptyFileShowsAnEmptyView) {
  WriteFile("empty.txt", "");
  HWND view = StartViewer("empty.txt");
  ASSERT_TRUE(view);
  EXPECT_TRUE(Responds(view));
  for (WPARAM k : {VK_END, VK_NEXT, VK_RIGHT, VK_DOWN}) Key(view, k);
  EXPECT_TRUE(WaitUntil([&] { return InkInRow(view, 0) == 0; }, 3000)) << InkInRow(view, 0);
  ExpectClosedNormally();
  EXPECT_EQ(FileSize("empty.txt"), 0);
}

struct BadText {
  const char* name;
  std::string bytes;
  int lines;  // rows that show text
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
    {"Nuls", std::string(100000, '\0'), 1},
    {"InvalidUtf8", "ok \xC3\xA9 then \xC3\x28 \xED\xA0\x80 \xF8\x88\x80\x80\x80 \xC0\xAF \xE2\x82\r\nsecond\n", 2},
    {"InvalidUtf8AfterBom", "\xEF\xBB\xBF\xFF\xFE\xC3\n\x80\x80\x80\n\xF4\x90\x80\x80", 3},
    {"InvalidUtf16LE", Utf16({0xFEFF, 0xD800, 'a', 0xDC00, 0xDBFF, 0xD800, 0, 0xFFFF, '\n', 0xDFFF}, false) + "\x41",
     2},
    {"InvalidUtf16BE", Utf16({0xFEFF, 0xDC00, 0xD800, '\r', 0xDBFF, 0, 'b'}, true) + "\xD8", 2},
};

class BadTextInViewer : public BadFileInViewer, public ::testing::WithParamInterface<BadText> {};

TEST_P(BadTextInViewer, ShowsPlaceholdersOnTheFileLinesOnly) {
  WriteFile("bad.txt", GetParam().bytes);
  HWND view = StartViewer("bad.txt");
  ASSERT_TRUE(view);
  int lines = GetParam().lines;
  // The rows below the file's lines are cleared by the same paint.
  EXPECT_TRUE(WaitUntil([&] { return InkInRow(view, lines) == 0; }, 5000)) << "not painted";
  for (int row = 0; row < lines; ++row) EXPECT_GT(InkInRow(view, row), 0) << "row " << row << " empty";
  for (WPARAM k : {VK_END, VK_RIGHT, VK_NEXT, VK_HOME}) Key(view, k);
  EXPECT_TRUE(WaitUntil([&] { return InkInRow(view, 0) > 0; }, 5000));
  ExpectClosedNormally();
  EXPECT_EQ(ReadFile("bad.txt"), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(, BadTextInViewer, ::testing::ValuesIn(kBadTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BadFileInViewer, SingleLineOf20MiBPagesToItsEndWithoutHanging) {
  // Exactly the size limit: the host lets it through.
  std::string line(20971520, 'w');
  for (size_t i = 0; i < line.size(); i += 61) line[i] = ' ';
  WriteFile("one line.txt", line);
  line.clear();
  DWORD start = GetTickCount();
  HWND view = StartViewer("one line.txt");
  ASSERT_TRUE(view);
  EXPECT_TRUE(WaitUntil([&] { return InkInRow(view, 1) == 0; }, 5000)) << "not painted";
  EXPECT_GT(InkInRow(view, 0), 0);
  // To the far end of the line, back, and there again from the middle.
  for (WPARAM k : {VK_END, VK_LEFT, VK_HOME, VK_END}) Key(view, k);
  EXPECT_TRUE(WaitUntil([&] { return InkInRow(view, 0) > 0; }, 5000));
  EXPECT_LT(GetTickCount() - start, 2 * kTimeoutMs);
  ExpectClosedNormally();
}

TEST_F(BadFileInViewer, NulDeviceShowsAsAnEmptyFile) {
  HWND view = StartViewer("NUL");
  ASSERT_TRUE(view);
  EXPECT_TRUE(WaitUntil([&] { return InkInRow(view, 0) == 0; }, 5000)) << InkInRow(view, 0);
  ExpectClosedNormally();
}

TEST_F(BadFileInViewer, ConsoleDeviceIsRefusedAsNotLoaded) {
  // No console to read in a GUI process, and nothing a view could map.
  Start("\"PellLoader.exe\" CON");
  ExpectBox("Could not load file:\rCON", IDOK);
  EXPECT_EQ(WaitExit(), 1);
}

}  // namespace
