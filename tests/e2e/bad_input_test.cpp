// Hostile input to the real exe: settings files that are huge, binary,
// read-only or no file at all, and command lines that are huge, broken or
// name devices. Each run must end the way it is written here: never a
// crash, a hang or a settings file that lost its content. (The built-in
// viewer's hostile files are in the viewer's tests.)
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "pell_driver.h"

using namespace pelltest;

namespace {

class BadInput : public HostFixture {
 protected:
  // Shown, then closed normally: exit 0.
  void ExpectShownAndClosed(HWND main) {
    ASSERT_TRUE(main);
    EXPECT_TRUE(MessageBoxes().empty());
    CloseAndExpectExitZero(main);
  }

  std::string LoadedFile() {
    auto load = Log("ListLoad");
    if (load.size() == 1) return load[0].Get("file");
    // Built by appending: GCC 12 at -O3 sees a false overlap in "<" + string.
    return std::string("<").append(std::to_string(load.size())).append(" ListLoad lines>");
  }
};

// --- Pell.ini --------------------------------------------------------------

// Pell.ini after the run, beside what the test wrote.
struct IniAfter {
  std::string before;
  std::string text;
  std::string path;
};

struct HostileIni {
  const char* name;
  std::string text;  // Pell.ini before the start
  // Pell.ini's attributes: FILE_ATTRIBUTE_DIRECTORY makes it a folder
  // (and the text is not written).
  DWORD attributes;
  RECT shown;                  // where the window opens
  std::optional<RECT> moveTo;  // where it is moved before the close
  void (*after)(const IniAfter& ini);
};

constexpr int kSections = 5000;

std::string Junk() {
  std::string junk;
  for (int b = 0; b < 256; ++b) junk += static_cast<char>(b);
  return junk + std::string(64, '\0') + std::string("\x01\xff\xfe[\x00]=\x00\r\n", 10);
}

std::string ManySections() {
  std::string text;
  for (int i = 0; i < kSections; ++i) text += "[S" + std::to_string(i) + "]\r\nk=" + std::to_string(i) + "\r\n";
  return text + "[Win]\r\nLeft=321\r\nTop=234\r\nWidth=456\r\nHeight=345\r\n";
}

const HostileIni kHostileInis[] = {
    // The long value is cut at the read buffer, so it is no integer: 0.
    {"ValueLineOver64KiB",
     "[Win]\r\nLeft=" + std::string(70000, '7') +
         "\r\nTop=210\r\nWidth=640\r\nHeight=480\r\n[Notes]\r\nLong=" + std::string(70000, 'n') + "\r\n",
     FILE_ATTRIBUTE_NORMAL,
     {0, 210, 640, 690},
     std::nullopt,
     [](const IniAfter& ini) {
       EXPECT_EQ(IniValue(ini.text, "Win", "Left"), "0");
       EXPECT_EQ(IniValue(ini.text, "Win", "Top"), "210");
       EXPECT_EQ(IniValue(ini.text, "Notes", "Long"), std::string(70000, 'n'))
           << "another section's long line was not kept";
     }},
    {"BinaryBytesAndNuls",
     "[Win]\r\nLeft=250\r\nTop=260\r\nWidth=500\r\nHeight=300\r\n" + Junk() + Junk(),
     FILE_ATTRIBUTE_NORMAL,
     {250, 260, 750, 560},
     RECT{270, 280, 790, 600},
     [](const IniAfter& ini) {
       EXPECT_EQ(IniValue(ini.text, "Win", "Left"), "270");
       EXPECT_EQ(IniValue(ini.text, "Win", "Width"), "520");
     }},
    // [Win] comes last.
    {"ThousandsOfSections",
     ManySections(),
     FILE_ATTRIBUTE_NORMAL,
     {321, 234, 777, 579},
     std::nullopt,
     [](const IniAfter& ini) {
       // Each section still holds its own key (one pass: the file is large).
       std::vector<std::string> lines = Lines(ini.text);
       int kept = 0;
       for (size_t i = 0; i + 1 < lines.size(); ++i) {
         const std::string n = std::to_string(kept);
         if (lines[i] == "[S" + n + "]" && lines[i + 1] == "k=" + n) ++kept;
       }
       EXPECT_EQ(kept, kSections);
       EXPECT_EQ(IniValue(ini.text, "Win", "Max"), "0");
     }},
    // Defaults, and the file gains the section.
    {"NoWinSection",
     "[Other]\r\nLeft=5\r\n",
     FILE_ATTRIBUTE_NORMAL,
     {200, 200, 800, 600},
     std::nullopt,
     [](const IniAfter& ini) {
       EXPECT_EQ(IniValue(ini.text, "Other", "Left"), "5");
       EXPECT_EQ(
           SectionEntries(ini.text, "Win"),
           (std::vector<IniEntry>{{"Left", "200"}, {"Top", "200"}, {"Width", "600"}, {"Height", "400"}, {"Max", "0"}}));
     }},
    // Read, and the close ends normally leaving it as it was.
    {"ReadOnly",
     "[Win]\r\nLeft=220\r\nTop=230\r\nWidth=500\r\nHeight=300\r\nMax=0\r\n",
     FILE_ATTRIBUTE_READONLY,
     {220, 230, 720, 530},
     RECT{300, 310, 700, 660},
     [](const IniAfter& ini) {
       EXPECT_NE(GetFileAttributesA(ini.path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
       // Wine run by root opens a read-only file for writing all the same;
       // the host cannot keep what the platform lets anyone overwrite.
       HANDLE w = CreateFileA(ini.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
       if (w != INVALID_HANDLE_VALUE) {
         CloseHandle(w);
         GTEST_SKIP() << "this platform does not refuse writes to a read-only file; content not compared";
       }
       EXPECT_EQ(ini.text, ini.before);
     }},
    // Defaults, and it stays a folder.
    {"AFolder",
     "",
     FILE_ATTRIBUTE_DIRECTORY,
     {200, 200, 800, 600},
     std::nullopt,
     [](const IniAfter& ini) {
       DWORD attributes = GetFileAttributesA(ini.path.c_str());
       EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
       EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
     }},
};

class HostileSettings : public BadInput, public ::testing::WithParamInterface<HostileIni> {};

TEST_P(HostileSettings, OpenWhereTheyReadAndTheCloseEndsNormally) {
  const HostileIni& c = GetParam();
  const std::string path = Dir() + "Pell.ini";
  if (c.attributes & FILE_ATTRIBUTE_DIRECTORY) {
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
  } else {
    WriteFile("Pell.ini", c.text);
    if (c.attributes != FILE_ATTRIBUTE_NORMAL) {
      ASSERT_TRUE(SetFileAttributesA(path.c_str(), c.attributes));
    }
  }
  HWND main = StartShown();
  ASSERT_TRUE(main);
  EXPECT_EQ(Describe(WindowRect(main)), Describe(c.shown));
  if (c.moveTo) {
    ASSERT_TRUE(MoveTo(main, *c.moveTo));
  }
  ExpectShownAndClosed(main);
  c.after({c.text, ReadFile("Pell.ini"), path});
}

INSTANTIATE_TEST_SUITE_P(Table, HostileSettings, ::testing::ValuesIn(kHostileInis), CaseName());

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
  std::string (*file)(const std::string& dir);   // the command-line file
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
  ASSERT_TRUE(StartToMainWindow(Plugin::Full, "\"PellLoader.exe\" " + c.args(file)));
  auto question = ExpectQuestion(file);
  ASSERT_TRUE(question);
  Answer(*question, answer);
  if (answer == IDOK) {
    ExpectErrorThenExit("Cannot create file:\r" + file, nullptr, question->hwnd);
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
  HWND main = StartShown(Plugin::Full, line);
  EXPECT_EQ(LoadedFile(), "shown.txt");
  ExpectShownAndClosed(main);
}

TEST_F(BadInput, UnmatchedQuoteAroundTheProgramNameLeavesNoFile) {
  // The whole text is the program's name: ListLoad gets an empty text.
  HWND main = StartShown(Plugin::Full, "\"PellLoader.exe shown.txt");
  auto load = Log("ListLoad");
  ASSERT_EQ(load.size(), 1u);
  EXPECT_EQ(load[0].Get("file_null"), "0");
  EXPECT_EQ(load[0].Get("file"), "");
  ExpectShownAndClosed(main);
}

TEST_F(BadInput, BlanksOutsideQuotesAreNoArgument) {
  HWND main = StartShown(Plugin::Full, "\"PellLoader.exe\"  \t   ");
  EXPECT_EQ(LoadedFile(), "");
  ExpectShownAndClosed(main);
}

TEST_F(BadInput, BytesAbove0x7FInTheNameReachThePluginUnchanged) {
  // In the ANSI code page: letters with accents, the euro sign, a no-break space.
  const std::string name = "caf\xE9 \xE4\xF6\xFC \x80\xA0\xFF.txt";
  WriteFile(name, "content");
  ASSERT_TRUE(FileExists(name));
  HWND main = StartShown(Plugin::Full, "\"PellLoader.exe\" \"" + name + "\"");
  EXPECT_EQ(LoadedFile(), name);
  ExpectShownAndClosed(main);
  EXPECT_EQ(ReadFile(name), "content");
}

TEST_F(BadInput, MissingNameWithBytesAbove0x7FIsCreatedUnderThatName) {
  const std::string name = "neu \xC4\xD6\xDC\xDF.txt";
  HWND main = StartToMainWindow(Plugin::Full, "\"PellLoader.exe\" \"" + name + "\"");
  ASSERT_TRUE(main);
  auto question = ExpectQuestion(name);
  ASSERT_TRUE(question);
  Answer(*question, IDOK);
  ASSERT_TRUE(WaitPluginWindow());
  EXPECT_EQ(FileSize(name), 0);
  EXPECT_EQ(LoadedFile(), name);
  ExpectShownAndClosed(main);
}

// A device exists for the system's queries, so no question is asked and the
// name goes to the plug-in as it is.
class DeviceName : public BadInput, public ::testing::WithParamInterface<const char*> {};

TEST_P(DeviceName, GoesToThePluginWithoutQuestion) {
  HWND main = StartShown(Plugin::Full, std::string("\"PellLoader.exe\" ") + GetParam());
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

}  // namespace
