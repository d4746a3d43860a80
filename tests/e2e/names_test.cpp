// File names in any language, under locales whose ANSI code page lacks
// them: which file reaches the plug-in (the probe opens the name it is given
// and logs the first bytes it reads), what the boxes show, what is created,
// and where an exe in such a folder finds its plug-in and its settings.
//
// Each ctest entry runs this program under one locale (Wine takes its code
// page from LANG and LC_ALL); the rows of that code page run, and the rows
// marked for any code page, whose names no ANSI code page holds.
//
// The fixture starts the host with an 8-bit command line from a folder of
// 8-bit names; these tests start it with a UTF-16 one, from folders of any
// name, and read boxes, files and the log by their UTF-16 names.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BuildNames.h"
#include "Lister.h"
#include "ModulePath.h"
#include "pell_driver.h"

using namespace pelltest;

namespace {

constexpr UINT kAnyCodePage = 0;
constexpr int64_t kTooBig = 20971520 + 1;

// --- Names in the forms the system and the tests use ------------------------

std::wstring Wide(const std::string& ansi) {
  int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
  std::wstring out(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, out.data(), n);
  return out;
}

std::string Narrow(UINT codePage, DWORD flags, const std::wstring& text, BOOL* usedDefault) {
  int n = WideCharToMultiByte(codePage, flags, text.c_str(), -1, nullptr, 0, nullptr, usedDefault);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(codePage, flags, text.c_str(), -1, out.data(), n, nullptr, usedDefault);
  return out;
}

// What the code page's lossy conversion makes of it, as an 8-bit command
// line hands it on: '?' for what it lacks, a best fit for some letters.
std::string Lossy(const std::wstring& text) { return Narrow(CP_ACP, 0, text, nullptr); }

// The name in the code page, when the code page holds it exactly.
std::optional<std::string> Exact(const std::wstring& text) {
  BOOL usedDefault = FALSE;
  std::string out = Narrow(CP_ACP, WC_NO_BEST_FIT_CHARS, text, &usedDefault);
  if (usedDefault) return std::nullopt;
  return out;
}

// The 8-bit form of the file's short path; empty when it has none.
std::string ShortAnsi(const std::wstring& path) {
  wchar_t buffer[MAX_PATH * 2];
  DWORD n = GetShortPathNameW(path.c_str(), buffer, MAX_PATH * 2);
  if (n == 0 || n >= MAX_PATH * 2) return {};
  return Exact(buffer).value_or("");
}

// --- Files by UTF-16 name ----------------------------------------------------

// What a folder (ending with a backslash) holds, removed; the folder stays.
void RemoveContents(const std::wstring& dir) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = fd.cFileName;
    if (name == L"." || name == L"..") continue;
    std::wstring path = dir + name;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      RemoveContents(path + L"\\");
      RemoveDirectoryW(path.c_str());
    } else {
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path.c_str());
    }
  } while (FindNextFileW(h, &fd));
  FindClose(h);
}

// Text of a standard message box's text control, in UTF-16.
std::wstring BoxTextW(HWND box) {
  for (HWND c : ChildWindows(box)) {
    if (ClassName(c) != "Static" || GetDlgCtrlID(c) != 0xFFFF) continue;
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(c, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &length)) return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(c, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, kTimeoutMs,
                        &got);
    text.resize(got);
    return text;
  }
  return {};
}

// --- The host started by a UTF-16 command line --------------------------------

// What a test of this kind may install beside the exe.
enum class Probe { Full, Wide, Both, Viewer };

const char* FileOf(Probe probe) {
  switch (probe) {
    case Probe::Full: return "probes\\probe_full" PELL_PLUGIN_SUFFIX;
    case Probe::Wide: return "probes\\probe_wide" PELL_PLUGIN_SUFFIX;
    case Probe::Both: return "probes\\probe_both" PELL_PLUGIN_SUFFIX;
    default: return PELL_PLUGIN_FILE;
  }
}

class Names : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    wdir_ = Wide(Dir());
  }

  void TearDown() override {
    agent_.reset();
    if (host_.hProcess) {
      if (WaitForSingleObject(host_.hProcess, 0) == WAIT_TIMEOUT) {
        ADD_FAILURE() << "host still running at the end of the test; terminated";
        TerminateProcess(host_.hProcess, 99);
        WaitForSingleObject(host_.hProcess, 5000);
      }
      CloseHandle(host_.hProcess);
      CloseHandle(host_.hThread);
      host_ = {};
    }
    // Names the 8-bit removal of the fixture cannot spell.
    if (!getenv("PELL_KEEP_TEMP")) RemoveContents(wdir_);
    HostFixture::TearDown();
  }

  const std::wstring& WDir() const { return wdir_; }

  void InstallIn(const std::wstring& folder, Probe probe) {
    std::wstring from = Wide(ExeFolderOf() + FileOf(probe));
    ASSERT_TRUE(CopyFileW(from.c_str(), (folder + L"" PELL_PLUGIN_FILE).c_str(), FALSE)) << FileOf(probe);
    probe_ = probe;
  }

  void WriteIn(const std::wstring& path, const std::string& bytes) {
    ASSERT_TRUE(WriteBytes(path, bytes)) << Utf8(path);
  }

  // The exe at `exe` with this exact command line, its current folder its own.
  void Launch(const std::wstring& exe, const std::wstring& commandLine) {
    ASSERT_EQ(host_.hProcess, nullptr) << "one start per test";
    std::wstring folder = exe.substr(0, exe.find_last_of(L'\\') + 1);
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    STARTUPINFOW si{};
    si.cb = sizeof si;
    ASSERT_TRUE(
        CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &host_))
        << "CreateProcess failed: " << GetLastError();
  }
  // The exe of Dir() on this file, quoted.
  void LaunchOn(const std::wstring& file) {
    Launch(WDir() + L"" PELL_HOST_FILE, L"\"PellLoader.exe\" \"" + file + L"\"");
  }

  std::vector<HWND> HostBoxes() const { return MessageBoxesOf(host_.dwProcessId); }

  bool HostRunning() const { return host_.hProcess && WaitForSingleObject(host_.hProcess, 0) == WAIT_TIMEOUT; }

  HWND WaitMain() {
    HWND found = nullptr;
    WaitUntil([&] {
      auto all = TopLevelWindows(host_.dwProcessId, kFormClass, false);
      if (!all.empty()) found = all.front();
      return found != nullptr || !HostRunning();
    });
    main_ = found;
    return found;
  }

  HWND WaitPlugin() {
    const char* cls = probe_ == Probe::Viewer ? kViewClass : kProbeClass;
    HWND found = nullptr;
    if (main_) {
      WaitUntil([&] {
        found = FindWindowExA(main_, nullptr, cls, nullptr);
        return found != nullptr || !HostRunning();
      });
    }
    plugin_ = found;
    return found;
  }

  // Started and showing its plug-in's window; false with a failure else.
  bool Shown() {
    if (WaitMain() && WaitPlugin()) return true;
    std::string boxes;
    for (HWND box : MessageBoxesOf(host_.dwProcessId)) boxes += " \"" + Utf8(BoxTextW(box)) + "\"";
    ADD_FAILURE() << "no plug-in window; main window " << (main_ ? "shown" : "missing") << ", running=" << HostRunning()
                  << ", boxes:" << (boxes.empty() ? " none" : boxes);
    return false;
  }

  long WaitHostExit(DWORD ms = kTimeoutMs) {
    if (!host_.hProcess || WaitForSingleObject(host_.hProcess, ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(host_.hProcess, &code);
    return static_cast<long>(code);
  }

  void CloseWithExitZero() {
    PostMessageA(main_, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitHostExit(), 0);
  }

  // The next box, in full as the fixture's ExpectBox checks it, its text
  // read in UTF-16; left open.
  std::optional<MessageBoxInfo> ExpectBoxW(BoxKind kind, const std::wstring& text, HWND owner,
                                           HWND previous = nullptr) {
    if (previous && !WaitUntil([&] { return !IsWindow(previous) || !HostRunning(); })) {
      ADD_FAILURE() << "the previous box stays open";
      return std::nullopt;
    }
    HWND box = nullptr;
    WaitUntil([&] {
      auto all = MessageBoxesOf(host_.dwProcessId);
      if (!all.empty()) box = all.front();
      return box != nullptr || !HostRunning();
    });
    if (!box) {
      ADD_FAILURE() << "no message box; running=" << HostRunning();
      return std::nullopt;
    }
    MessageBoxInfo info = ReadMessageBox(box);
    const bool question = kind == BoxKind::Question;
    EXPECT_EQ(info.caption, "Pell");
    std::wstring shown = BoxTextW(box);
    EXPECT_TRUE(shown == text) << "shows \"" << Utf8(shown) << "\", not \"" << Utf8(text) << "\"";
    EXPECT_EQ(info.owner, owner);
    const std::vector<int> buttons = question ? std::vector<int>{IDOK, IDCANCEL} : std::vector<int>{IDOK};
    EXPECT_EQ(ButtonIds(info), buttons);
    EXPECT_STREQ(ToString(ReadIconKind(box)), ToString(question ? IconKind::Question : IconKind::Error));
    EXPECT_EQ(MessageBoxesOf(host_.dwProcessId).size(), 1u);
    return info;
  }

  void ExpectErrorThenExitW(const std::wstring& text, HWND owner, HWND previous = nullptr) {
    auto box = ExpectBoxW(BoxKind::Error, text, owner, previous);
    if (!box) return;
    AnswerMessageBox(box->hwnd, IDOK);
    EXPECT_EQ(WaitHostExit(), 1);
  }

  std::vector<LogLine> LogIn(const std::wstring& folder, const std::string& event) const {
    std::vector<LogLine> out;
    for (const LogLine& l : ParseLog(ReadBytes(folder + L"probe.log")))
      if (event.empty() || l.event == event) out.push_back(l);
    return out;
  }

  // The probe ran in the host under this process's code page, not under
  // one a running wineserver kept from an earlier locale.
  void ExpectHostCodePage(const std::wstring& folder) {
    auto attach = LogIn(folder, "attach");
    ASSERT_FALSE(attach.empty()) << "the plug-in was not loaded";
    EXPECT_EQ(attach[0].Int("acp"), static_cast<long long>(GetACP()));
  }

  HostAgent* AgentInHost() {
    if (!agent_) {
      auto agent = std::make_unique<HostAgent>();
      std::string failure = agent->LoadInto(host_.dwProcessId, main_);
      if (!failure.empty()) {
        ADD_FAILURE() << failure;
        return nullptr;
      }
      agent_ = std::move(agent);
    }
    return agent_.get();
  }

 private:
  std::wstring wdir_;
  Probe probe_ = Probe::Full;
  PROCESS_INFORMATION host_{};
  std::unique_ptr<HostAgent> agent_;
};

bool ForThisCodePage(UINT codePage) { return codePage == kAnyCodePage || codePage == GetACP(); }

template <typename Row, size_t N>
std::vector<Row> RowsHere(const Row (&rows)[N]) {
  std::vector<Row> out;
  for (const Row& r : rows)
    if (ForThisCodePage(r.codePage)) out.push_back(r);
  return out;
}

// The test program runs in the locale its ctest entry names.
TEST(NamesLocale, TheCodePageIsTheOneOfTheLocale) {
  const char* expected = getenv("PELL_EXPECT_ACP");
  if (!expected) GTEST_SKIP() << "run outside its ctest entry";
  EXPECT_EQ(GetACP(), static_cast<UINT>(atoi(expected)))
      << "LANG=" << (getenv("LANG") ? getenv("LANG") : "") << ": is the locale generated (scripts/bootstrap.sh)?";
}

// --- Decoys: what a lossy form of the name would find --------------------------

// Beside a name the code page lacks: a neighbour that the '?' of its lossy
// form would match as a wildcard (each '?' an 'x'), and its best-fit twin
// where the lossy form has no '?'. Neither may ever be shown or created.
struct Decoys {
  std::wstring neighbour;  // empty when there is none
  std::wstring twin;
};

Decoys DecoysOf(const std::wstring& dir, const std::wstring& name) {
  Decoys d;
  std::string lossy = Lossy(name);
  if (Exact(name) || lossy.empty()) return d;
  if (lossy.find('?') != std::string::npos) {
    for (char& c : lossy)
      if (c == '?') c = 'x';
    d.neighbour = dir + Wide(lossy);
  } else {
    d.twin = dir + Wide(lossy);
  }
  return d;
}

const char kRealContent[] = "the real file\r\n";
const char kNeighbourContent[] = "the neighbour\r\n";
const char kTwinContent[] = "the twin\r\n";

// --- An existing file: which entry point gets what, and opens which file --------

// How the name reaches the plug-in.
enum class Given {
  Exact,      // ListLoad, the name in the code page: the 8-bit form of before
  ShortForm,  // ListLoad, the 8-bit short path
  Wide,       // ListLoadW, the UTF-16 name
};

struct ExistingCase {
  const char* name;
  UINT codePage;
  const wchar_t* file;
  Probe probe;
  Given given;
};

const ExistingCase kExisting[] = {
    // No ANSI code page holds an emoji.
    {"EmojiAsShortForm", kAnyCodePage, L"\U0001F600 smile.txt", Probe::Full, Given::ShortForm},
    {"EmojiToListLoadW", kAnyCodePage, L"\U0001F600 smile.txt", Probe::Wide, Given::Wide},
    {"EmojiToListLoadWBesideListLoad", kAnyCodePage, L"\U0001F600 smile.txt", Probe::Both, Given::Wide},
    {"PlainNameToListLoadWAlone", kAnyCodePage, L"plain name.txt", Probe::Wide, Given::Wide},
    {"PlainNameStillToListLoad", kAnyCodePage, L"plain name.txt", Probe::Both, Given::Exact},
    // Western European (1252).
    {"GreekAsShortForm", 1252, L"\u03A9\u03BC\u03AD\u03B3\u03B1.txt", Probe::Full, Given::ShortForm},
    {"CjkAsShortForm", 1252, L"\u30C6\u30AD\u30B9\u30C8.txt", Probe::Full, Given::ShortForm},
    {"BestFitTwinNeverShown", 1252, L"\u0141\u00F3d\u017A.txt", Probe::Full, Given::ShortForm},
    {"AccentsAsBefore", 1252, L"caf\u00E9 \u00C4\u00D6\u00DC \u20AC.txt", Probe::Both, Given::Exact},
    // Cyrillic (1251).
    {"GreekAsShortForm", 1251, L"\u03A9\u03BC\u03AD\u03B3\u03B1.txt", Probe::Full, Given::ShortForm},
    {"GreekToListLoadW", 1251, L"\u03A9\u03BC\u03AD\u03B3\u03B1.txt", Probe::Wide, Given::Wide},
    {"GreekToListLoadWBesideListLoad", 1251, L"\u03A9\u03BC\u03AD\u03B3\u03B1.txt", Probe::Both, Given::Wide},
    {"BestFitTwinNeverShown", 1251, L"caf\u00E9.txt", Probe::Full, Given::ShortForm},
    {"CyrillicAsBefore", 1251, L"\u041F\u0440\u0438\u0432\u0435\u0442.txt", Probe::Both, Given::Exact},
    // Greek (1253).
    {"CyrillicAsShortForm", 1253, L"\u041F\u0440\u0438\u0432\u0435\u0442.txt", Probe::Full, Given::ShortForm},
    {"CjkToListLoadW", 1253, L"\u30C6\u30AD\u30B9\u30C8.txt", Probe::Wide, Given::Wide},
    {"GreekAsBefore", 1253, L"\u03A9\u03BC\u03AD\u03B3\u03B1.txt", Probe::Full, Given::Exact},
    // Japanese (932): a double-byte code page.
    {"HangulAsShortForm", 932, L"\uD55C\uAE00.txt", Probe::Full, Given::ShortForm},
    {"BestFitTwinNeverShown", 932, L"caf\u00E9.txt", Probe::Full, Given::ShortForm},
    {"HangulToListLoadW", 932, L"\uD55C\uAE00.txt", Probe::Wide, Given::Wide},
    // 表 is 0x95 0x5C: its second byte is a backslash.
    {"Trail5CAsBefore", 932, L"\u8868\u793A.txt", Probe::Full, Given::Exact},
    // Simplified Chinese (936).
    {"HangulAsShortForm", 936, L"\uD55C\uAE00.txt", Probe::Full, Given::ShortForm},
    {"ChineseAsBefore", 936, L"\u4E2D\u6587.txt", Probe::Full, Given::Exact},
};

class ExistingName : public Names, public ::testing::WithParamInterface<ExistingCase> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ExistingName);

TEST_P(ExistingName, ReachesThePluginAsTheSameFile) {
  const ExistingCase& c = GetParam();
  const std::wstring path = WDir() + c.file;
  // ListLoadW alone takes every name; otherwise the code page decides.
  if (c.probe != Probe::Wide) {
    ASSERT_EQ(Exact(c.file).has_value(), c.given == Given::Exact) << "the row does not fit this code page";
  }
  WriteIn(path, kRealContent);
  Decoys decoys = DecoysOf(WDir(), c.file);
  if (!decoys.neighbour.empty()) WriteIn(decoys.neighbour, kNeighbourContent);
  if (!decoys.twin.empty()) WriteIn(decoys.twin, kTwinContent);
  InstallIn(WDir(), c.probe);
  LaunchOn(path);
  ASSERT_TRUE(Shown());
  EXPECT_TRUE(HostBoxes().empty());
  ExpectHostCodePage(WDir());

  auto ansiLoads = LogIn(WDir(), "ListLoad");
  auto wideLoads = LogIn(WDir(), "ListLoadW");
  ASSERT_EQ(ansiLoads.size() + wideLoads.size(), 1u) << "one load";
  const LogLine& load = c.given == Given::Wide ? wideLoads.at(0) : ansiLoads.at(0);
  switch (c.given) {
    case Given::Exact: EXPECT_EQ(load.Get("file"), Exact(path).value()); break;
    case Given::ShortForm: {
      std::string expected = ShortAnsi(path);
      ASSERT_FALSE(expected.empty()) << "the volume keeps no short name";
      EXPECT_EQ(load.Get("file"), expected);
      EXPECT_NE(load.Get("file"), Lossy(path));
      break;
    }
    case Given::Wide: EXPECT_EQ(load.Get("file"), Utf8(path)); break;
  }
  EXPECT_EQ(load.Get("opened"), "1") << load.raw;
  EXPECT_EQ(load.Get("head"), kRealContent) << "another file was opened";

  CloseWithExitZero();
  EXPECT_EQ(ReadBytes(path), kRealContent);
  if (!decoys.neighbour.empty()) {
    EXPECT_EQ(ReadBytes(decoys.neighbour), kNeighbourContent);
  }
  if (!decoys.twin.empty()) {
    EXPECT_EQ(ReadBytes(decoys.twin), kTwinContent);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ExistingName, ::testing::ValuesIn(RowsHere(kExisting)), CaseName());

// --- A missing file: offered by its real name, created under it alone -----------

struct MissingCase {
  const char* name;
  UINT codePage;
  const wchar_t* file;
  int answer;
};

const MissingCase kMissing[] = {
    {"EmojiCreated", kAnyCodePage, L"\U0001F600 new.txt", IDOK},
    {"EmojiCancelled", kAnyCodePage, L"\U0001F600 new.txt", IDCANCEL},
    {"CyrillicCreated", 1252, L"\u041D\u043E\u0432\u044B\u0439.txt", IDOK},
    {"BestFitTwinNotCreated", 1252, L"\u0141\u00F3d\u017A neu.txt", IDOK},
    {"GreekCreated", 1251, L"\u039D\u03AD\u03BF.txt", IDOK},
    {"BestFitTwinNotCreated", 1251, L"caf\u00E9 neu.txt", IDOK},
    {"GreekCancelled", 1251, L"\u03A9\u03BC\u03AD\u03B3\u03B1.txt", IDCANCEL},
    {"CyrillicCreated", 1253, L"\u041D\u043E\u0432\u044B\u0439.txt", IDOK},
    {"HangulCreated", 932, L"\uD55C\uAE00 \uC0C8.txt", IDOK},
    {"BestFitTwinNotCreated", 932, L"caf\u00E9 neu.txt", IDOK},
    {"HangulCreated", 936, L"\uD55C\uAE00 \uC0C8.txt", IDOK},
};

class MissingName : public Names, public ::testing::WithParamInterface<MissingCase> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(MissingName);

TEST_P(MissingName, IsOfferedByItsRealNameAndCreatedUnderIt) {
  const MissingCase& c = GetParam();
  const std::wstring path = WDir() + c.file;
  ASSERT_FALSE(Exact(c.file).has_value()) << "the row does not fit this code page";
  // A neighbour too big to show: a lossy name would be judged by its size.
  Decoys decoys = DecoysOf(WDir(), c.file);
  if (!decoys.neighbour.empty()) {
    ASSERT_TRUE(pelltest::MakeSizedFile(decoys.neighbour, kTooBig));
  }
  InstallIn(WDir(), Probe::Full);
  LaunchOn(path);
  ASSERT_TRUE(WaitMain());
  auto question = ExpectBoxW(BoxKind::Question, L"File not found:\r" + path + L"\r\rCreate it?", main_);
  ASSERT_TRUE(question);
  EXPECT_TRUE(LogIn(WDir(), "").empty()) << "the checks come before the plug-in";
  AnswerMessageBox(question->hwnd, c.answer);

  if (c.answer == IDOK) {
    ASSERT_TRUE(WaitPlugin()) << "not handed on after its creation";
    EXPECT_EQ(SizeOf(path), 0);
    auto load = LogIn(WDir(), "ListLoad");
    ASSERT_EQ(load.size(), 1u);
    EXPECT_EQ(load[0].Get("file"), ShortAnsi(path));
    EXPECT_EQ(load[0].Get("opened"), "1") << load[0].raw;
    CloseWithExitZero();
  } else {
    EXPECT_EQ(WaitHostExit(), 0);
    EXPECT_FALSE(PathExists(path));
    EXPECT_TRUE(LogIn(WDir(), "").empty());
  }
  if (!decoys.twin.empty()) {
    EXPECT_FALSE(PathExists(decoys.twin)) << "the best-fit twin was created";
  }
  if (!decoys.neighbour.empty()) {
    EXPECT_EQ(SizeOf(decoys.neighbour), kTooBig);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, MissingName, ::testing::ValuesIn(RowsHere(kMissing)), CaseName());

// --- Boxes that end the run show the real name ----------------------------------

struct ErrorCase {
  const char* name;
  UINT codePage;
  const wchar_t* file;      // the command-line file
  const wchar_t* existing;  // made with 16 bytes, or with kTooBig bytes when `big`
  bool big;
  Probe probe;
  const char* config;   // probe.cfg
  const wchar_t* text;  // before the name; the name follows unless `nameless`
  bool nameless;
  bool loaded;  // ListLoad or ListLoadW was called
};

const ErrorCase kErrors[] = {
    {"TooBig", kAnyCodePage, L"\U0001F600 big.bin", L"\U0001F600 big.bin", true, Probe::Full, "", L"File too big:\r",
     false, false},
    {"NotLoaded", kAnyCodePage, L"\U0001F600.txt", L"\U0001F600.txt", false, Probe::Full, "load=zero\n",
     L"Could not load file:\r", false, true},
    {"NotLoadedByListLoadW", kAnyCodePage, L"\U0001F600.txt", L"\U0001F600.txt", false, Probe::Wide, "load=zero\n",
     L"Could not load file:\r", false, true},
    {"FaultInListLoadW", kAnyCodePage, L"\U0001F600.txt", L"\U0001F600.txt", false, Probe::Wide, "load=fault\n",
     L"Exception in ListLoadW", true, true},
    // A pattern names a file for the checks but has no short form.
    {"NoShortForm", kAnyCodePage, L"\U0001F600*.txt", L"\U0001F600 one.txt", false, Probe::Full, "",
     L"The plugin cannot take this file name:\r", false, false},
};

class ErrorName : public Names, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorName, EndsTheRunWithOneBoxShowingTheRealName) {
  const ErrorCase& c = GetParam();
  const std::wstring existing = WDir() + c.existing;
  if (c.big) {
    ASSERT_TRUE(pelltest::MakeSizedFile(existing, kTooBig));
  } else {
    WriteIn(existing, kRealContent);
  }
  InstallIn(WDir(), c.probe);
  if (*c.config) WriteIn(WDir() + L"probe.cfg", c.config);
  const std::wstring path = WDir() + c.file;
  LaunchOn(path);
  ASSERT_TRUE(WaitMain());
  ExpectErrorThenExitW(c.nameless ? std::wstring(c.text) : c.text + path, main_);
  EXPECT_EQ(LogIn(WDir(), "ListLoad").size() + LogIn(WDir(), "ListLoadW").size(), c.loaded ? 1u : 0u);
  if (!c.loaded && c.probe == Probe::Full && !c.big) {
    // Loaded to see its exports, then freed before the box.
    auto log = LogIn(WDir(), "");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].event, "detach");
    EXPECT_EQ(log[1].Get("freelibrary"), "1");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, ErrorName, ::testing::ValuesIn(RowsHere(kErrors)), CaseName());

// --- The exe in a folder, or under a name, the code page lacks ---------------------

struct ExeCase {
  const char* name;
  UINT codePage;
  const wchar_t* folder;  // below Dir(), ending with a backslash; empty: Dir()
  const wchar_t* exe;
};

const ExeCase kExes[] = {
    {"InEmojiFolder", kAnyCodePage, L"\U0001F600 Pell\\", L"PellLoader.exe"},
    {"InGreekFolder", 1251, L"\u03A9\u03BC\u03AD\u03B3\u03B1\\", L"PellLoader.exe"},
    {"InCyrillicFolder", 1253, L"\u041F\u0430\u043F\u043A\u0430\\", L"PellLoader.exe"},
    // 表 is 0x95 0x5C: an 8-bit cut after the last 0x5C ends inside it.
    {"RenamedWith5CTrail", 932, L"", L"\u30C6\u30AD\u30B9\u30C8\u8868\u793A.exe"},
};

class ExeName : public Names, public ::testing::WithParamInterface<ExeCase> {
 protected:
  std::wstring Folder() const { return WDir() + GetParam().folder; }
  std::wstring Exe() const { return Folder() + GetParam().exe; }
  void Prepare() {
    if (*GetParam().folder) {
      ASSERT_TRUE(CreateDirectoryW(Folder().c_str(), nullptr));
    }
    ASSERT_TRUE(CopyFileW((WDir() + L"" PELL_HOST_FILE).c_str(), Exe().c_str(), FALSE));
  }
  void LaunchExe(const std::wstring& file) { Launch(Exe(), L"\"" + Exe() + L"\" \"" + file + L"\""); }
};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ExeName);

TEST_P(ExeName, FindsItsPluginAndKeepsItsSettingsBesideItself) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  if (*GetParam().folder) {
    ASSERT_FALSE(Exact(Folder())) << "the row does not fit this code page";
  } else {
    ASSERT_NE(Lossy(Exe()).find("\x95\\"), std::string::npos) << "the row does not fit this code page";
  }
  InstallIn(Folder(), Probe::Full);
  WriteIn(Folder() + L"Pell.ini", "[Win]\r\nLeft=150\r\nTop=120\r\nWidth=500\r\nHeight=300\r\nMax=0\r\n");
  WriteIn(WDir() + L"shown.txt", kRealContent);
  LaunchExe(WDir() + L"shown.txt");
  ASSERT_TRUE(Shown());
  ExpectHostCodePage(Folder());
  EXPECT_EQ(Describe(WindowRect(main_)), Describe(RECT{150, 120, 650, 420})) << "the settings were not read";
  auto load = LogIn(Folder(), "ListLoad");
  ASSERT_EQ(load.size(), 1u);
  EXPECT_EQ(load[0].Get("file"), Dir() + "shown.txt");
  EXPECT_EQ(load[0].Get("head"), kRealContent);

  // Moved as a user drags it; the close writes where the start read.
  RECT moved{170, 130, 690, 440};
  SetWindowPos(main_, nullptr, moved.left, moved.top, moved.right - moved.left, moved.bottom - moved.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_TRUE(WaitUntil([&] {
    RECT now = WindowRect(main_);
    return EqualRect(&now, &moved) != 0;
  }));
  CloseWithExitZero();
  std::string ini = ReadBytes(Folder() + L"Pell.ini");
  EXPECT_EQ(IniValue(ini, "Win", "Left"), "170") << ini;
  EXPECT_EQ(IniValue(ini, "Win", "Top"), "130") << ini;
  EXPECT_EQ(IniValue(ini, "Win", "Width"), "520") << ini;
  EXPECT_EQ(IniValue(ini, "Win", "Height"), "310") << ini;
}

TEST_P(ExeName, WithoutPluginTheBoxShowsTheRealFolder) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  LaunchExe(L"");
  ASSERT_TRUE(WaitMain());
  ExpectErrorThenExitW(L"Plugin not found:\r" + Folder() + L"" PELL_PLUGIN_FILE, main_);
}

INSTANTIATE_TEST_SUITE_P(Table, ExeName, ::testing::ValuesIn(RowsHere(kExes)), CaseName());

// --- The built-in viewer: ListLoadW, and the file shown is the one named -----------

TEST_F(Names, ViewerShowsTheFileANameOutsideTheCodePageNames) {
  const std::wstring path = WDir() + L"\U0001F600 \u03A9\u041F\u30C6\uD55C.txt";
  WriteIn(path, "one\r\ntwo\r\nthree\r\n");
  Decoys decoys = DecoysOf(WDir(), L"\U0001F600 \u03A9\u041F\u30C6\uD55C.txt");
  ASSERT_FALSE(decoys.neighbour.empty());
  WriteIn(decoys.neighbour, "neighbour\r\n");
  InstallIn(WDir(), Probe::Viewer);
  LaunchOn(path);
  ASSERT_TRUE(Shown());
  EXPECT_TRUE(HostBoxes().empty());
  int height = ViewerRowHeight();
  ASSERT_GT(height, 0);
  ViewerRows rows(plugin_, height);
  EXPECT_TRUE(rows.PaintAndWait([&] { return rows.Inked(6) == 3; })) << rows.Inked(6) << " rows shown, not 3";
  CloseWithExitZero();
}

// --- The built-in viewer reads text in the code page's double-byte form ----------

// Loaded into this process, which runs under the case's code page, and read
// back through its copy of everything: the text as the viewer decoded it.
struct DoubleByteText {
  const char* name;
  UINT codePage;
  std::string bytes;
  std::wstring text;
};

const DoubleByteText kDoubleByteTexts[] = {
    // A trail byte that is a backslash, a kana, and a half-width kana.
    {"Japanese", 932, "\x95\x5C\x8E\xA6 \x82\xA0\xB1", L"\u8868\u793A \u3042\uFF71"},
    {"Chinese", 936, "\xB1\xED\xCA\xBE x", L"\u8868\u793A x"},
};

TEST(ViewerText, DecodesTheCodePagesDoubleByteText) {
  HMODULE viewer = LoadLibraryA((ExeFolderOf() + PELL_PLUGIN_FILE).c_str());
  ASSERT_TRUE(viewer);
  auto load = reinterpret_cast<ListLoadProc*>(reinterpret_cast<void*>(GetProcAddress(viewer, "ListLoad")));
  auto send =
      reinterpret_cast<ListSendCommandProc*>(reinterpret_cast<void*>(GetProcAddress(viewer, "ListSendCommand")));
  auto close =
      reinterpret_cast<ListCloseWindowProc*>(reinterpret_cast<void*>(GetProcAddress(viewer, "ListCloseWindow")));
  ASSERT_TRUE(load && send && close);
  int ran = 0;
  for (const DoubleByteText& c : kDoubleByteTexts) {
    if (!ForThisCodePage(c.codePage)) continue;
    ++ran;
    char temp[MAX_PATH];
    ASSERT_TRUE(GetTempPathA(MAX_PATH, temp));
    std::string path = std::string(temp) + "pell-dbcs-" + std::to_string(GetCurrentProcessId()) + ".txt";
    ASSERT_TRUE(WriteBytes(path, c.bytes));
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr,
                                  nullptr, nullptr);
    HWND view = load(parent, const_cast<char*>(path.c_str()), 0);
    EXPECT_TRUE(view) << c.name;
    if (view) {
      MarkClipboard();
      EXPECT_EQ(send(view, lc_selectall, 0), LISTPLUGIN_OK);
      EXPECT_EQ(send(view, lc_copy, 0), LISTPLUGIN_OK);
      EXPECT_TRUE(ClipboardText() == c.text) << c.name << ": " << Utf8(ClipboardText());
      close(view);
    }
    DestroyWindow(parent);
    DeleteFileA(path.c_str());
  }
  if (!ran) GTEST_SKIP() << "no double-byte text for code page " << GetACP();
}

// --- Typed characters -----------------------------------------------------------

// The loop takes messages in UTF-16; an ANSI window still gets characters
// in the code page, as the system converts them, byte by byte.
class AnsiWindow : public HostFixture {};

TEST_F(AnsiWindow, GetsTypedCharactersInTheCodePageAsBefore) {
  WriteConfig("log_chars=1\n");
  HWND main = StartShown(Plugin::Full);
  ASSERT_TRUE(main);
  std::wstring typed = L"A\x1B";
  for (const wchar_t* letter : {L"\u00E9", L"\u0416", L"\u03A9", L"\u3042", L"\u4E2D"})
    if (Exact(letter)) typed += letter;
  std::vector<long long> expected;
  for (wchar_t c : typed) {
    std::string bytes = Exact(std::wstring(1, c)).value_or("");
    for (unsigned char byte : bytes) expected.push_back(byte);
  }
  for (wchar_t c : typed) PostMessageW(plugin_, WM_CHAR, c, 1);
  ASSERT_TRUE(WaitUntil([&] { return Log("char").size() >= expected.size(); }));
  PostMessageA(main, kProbeMark, 1, 0);
  ASSERT_TRUE(WaitLog("parent_mark"));
  std::vector<long long> got;
  for (const LogLine& l : Log("char")) got.push_back(l.Int("wp"));
  EXPECT_EQ(got, expected) << "code page " << GetACP();
  CloseAndExpectExitZero(main);
}

// --- Drops ----------------------------------------------------------------------

// A drop whose first name is empty (one without files) goes on as it did.
TEST_F(Names, EmptyDroppedNameStillReachesListOpnFile) {
  InstallIn(WDir(), Probe::Full);
  Launch(WDir() + L"" PELL_HOST_FILE, L"\"PellLoader.exe\"");
  ASSERT_TRUE(Shown());
  WriteDropList({});
  ASSERT_TRUE(SendProbe(kProbeDrop));
  ASSERT_TRUE(WaitUntil([&] { return !LogIn(WDir(), "DragFinish").empty(); }));
  auto opened = LogIn(WDir(), "ListOpnFile");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].Get("file_null"), "0");
  EXPECT_EQ(opened[0].Get("file"), "");
  EXPECT_TRUE(HostBoxes().empty());
  CloseWithExitZero();
}

// A real drop of a file the code page lacks.

TEST_F(Names, DroppedNameReachesListOpnFileAsTheSameFile) {
  // Beside the test exe, outside the Wine prefix, so Wine names it on Z:.
  std::wstring files = Wide(NewFolderIn(ExeFolderOf(), "names"));
  ASSERT_FALSE(files.empty()) << "no folder for the dropped file beside the exe";
  const std::wstring name = L"\U0001F600 dropped \u03A9\u041F.txt";
  const std::wstring dropped = files + name;
  WriteIn(dropped, kRealContent);
  InstallIn(WDir(), Probe::Full);
  Launch(WDir() + L"" PELL_HOST_FILE, L"\"PellLoader.exe\"");
  bool shown = Shown() && WaitAcceptsFiles(main_);
  std::optional<UnixRun> run;
  if (shown) {
    RECT client = ClientRect(main_);
    POINT at{client.right / 2, client.bottom / 2};
    ClientToScreen(main_, &at);
    std::string xdnd = UnixPath(ExeFolderOf() + "pell_xdnd");
    std::string folder = UnixPath(Narrow(CP_ACP, 0, files, nullptr));
    if (!folder.empty() && folder.back() != '/') folder += '/';
    run = RunUnix(Dir(), "'" + xdnd + "' -n Wine " + std::to_string(at.x) + " " + std::to_string(at.y) + " '" + folder +
                             Utf8(name) + "'");
  }
  if (shown && run && run->code == 0) {
    EXPECT_TRUE(WaitUntil([&] { return !LogIn(WDir(), "DragFinish").empty(); })) << run->output;
    auto opened = LogIn(WDir(), "ListOpnFile");
    if (opened.size() == 1) {
      EXPECT_EQ(opened[0].Get("file"), ShortAnsi(dropped));
      EXPECT_EQ(opened[0].Get("head"), kRealContent) << "another file was opened";
    } else {
      ADD_FAILURE() << opened.size() << " ListOpnFile calls; " << run->output;
    }
    EXPECT_TRUE(HostBoxes().empty());
    CloseWithExitZero();
  } else {
    ADD_FAILURE() << "no drop: shown=" << shown << (run ? " " + run->output : " the X client did not finish");
  }
  DeleteFileW(dropped.c_str());
  RemoveDirectoryW(files.c_str());
}

}  // namespace
