// The command-line file checks of the real exe: the question for a missing
// file, its creation, and the refusals, all before the plug-in is loaded.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pell_driver.h"

using namespace pelltest;

namespace {

// 20 * 1024 * 1024 bytes, the largest size that still passes.
constexpr int64_t kLimit = 20971520;
constexpr int64_t k4GiB = int64_t{1} << 32;

class FileChecks : public HostFixture {
 protected:
  // The inner quotes keep a path with a space, such as "new file.txt", in one argument.
  std::string Quoted(const std::string& path) const { return "\"PellLoader.exe\" \"" + path + "\""; }

  // Starts on the file, expects the question about it and answers it.
  // Returns the question box (already answered) or nothing.
  std::optional<MessageBoxInfo> AnswerQuestion(const std::string& path, int answer) {
    if (!StartToMainWindow(Plugin::Full, Quoted(path))) {
      ADD_FAILURE() << "no main window";
      return std::nullopt;
    }
    auto box = ExpectQuestion(path);
    if (!box) return std::nullopt;
    // The checks come before the plug-in is loaded.
    EXPECT_FALSE(FileExists("probe.log"));
    Answer(*box, answer);
    // The box is already answered, so its window may be gone; callers pass its handle on as the
    // previous box when they expect another one.
    return box;
  }

  // The one error box that ends the run, after `previous` when given; then
  // exit code 1 and the plug-in never loaded.
  void ExpectFinalError(const std::string& text, HWND owner, HWND previous = nullptr) {
    ExpectErrorThenExit(text, owner, previous);
    EXPECT_FALSE(FileExists("probe.log")) << "plug-in loaded after a refused file";
  }

  // Reads the log as it stands, so call it once the plug-in window exists. The text must equal
  // what the command line named, and a second load fails the check as much as none.
  void ExpectListLoadOf(const std::string& file) {
    auto load = Log("ListLoad");
    ASSERT_EQ(load.size(), 1u);
    EXPECT_EQ(load[0].Get("file"), file);
  }
};

TEST_F(FileChecks, OkCreatesAnEmptyFileThatReachesListLoad) {
  std::string path = Dir() + "new file.txt";
  auto question = AnswerQuestion(path, IDOK);
  ASSERT_TRUE(question);
  ASSERT_TRUE(WaitPluginWindow()) << "plug-in not loaded after OK";
  // FileSize gives -1 for a missing file, so 0 proves that the file exists and is empty.
  EXPECT_EQ(FileSize("new file.txt"), 0);
  ExpectListLoadOf(path);
  EXPECT_TRUE(MessageBoxes().empty());
  CloseAndExpectExitZero(main_);
}

TEST_F(FileChecks, CancelCreatesNothingAndExitsWithZero) {
  ASSERT_TRUE(AnswerQuestion(Dir() + "new.txt", IDCANCEL));
  // The exit is awaited first, so that nothing can still be created after the two checks below.
  EXPECT_EQ(WaitExit(), 0);
  EXPECT_FALSE(FileExists("new.txt"));
  EXPECT_FALSE(FileExists("probe.log"));
}

TEST_F(FileChecks, FileSavedWhileTheQuestionIsOpenKeepsItsContent) {
  std::string path = Dir() + "late.txt";
  // AnswerQuestion is not used here, because the file has to appear between the question and its
  // answer.
  HWND main = StartToMainWindow(Plugin::Full, Quoted(path));
  ASSERT_TRUE(main);
  auto box = ExpectQuestion(path);
  ASSERT_TRUE(box);
  WriteFile("late.txt", "saved by another program\r\n");
  Answer(*box, IDOK);
  ASSERT_TRUE(WaitPluginWindow()) << "run did not go on to the plug-in";
  // Creation that truncates an existing file would leave this text empty.
  EXPECT_EQ(ReadFile("late.txt"), "saved by another program\r\n");
  ExpectListLoadOf(path);
  EXPECT_TRUE(MessageBoxes().empty());
  CloseAndExpectExitZero(main);
}

// A folder of that name does not count as an existing file, so the question still comes, and
// creating the file then fails. The steps of ExpectFinalError are spelled out because the main
// window must be examined while the box is still open.
TEST_F(FileChecks, FolderCannotBeCreatedAndItsBoxHasNoOwnerButHoldsTheTask) {
  std::string path = Dir() + "folder";
  ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
  auto question = AnswerQuestion(path, IDOK);
  ASSERT_TRUE(question);
  auto box = ExpectBox({BoxKind::Error, "Cannot create file:\r" + path, nullptr}, question->hwnd);
  ASSERT_TRUE(box);
  // Task-modal without owner: the main window is disabled while it shows.
  EXPECT_TRUE(IsWindow(main_));
  EXPECT_FALSE(IsWindowEnabled(main_));
  Answer(*box, IDOK);
  EXPECT_EQ(WaitExit(), 1);
  EXPECT_FALSE(FileExists("probe.log")) << "plug-in loaded after a refused file";
  EXPECT_TRUE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

// ---------------------------------------------------------------------------
// The longest path that may be created.

class FileChecksPathLength : public FileChecks, public ::testing::WithParamInterface<size_t> {};

// With its ending zero a path of 259 characters fills the 260 of MAX_PATH exactly; one more
// character no longer fits.
TEST_P(FileChecksPathLength, OnlyPathsUpTo259CharactersAreCreated) {
  const size_t length = GetParam();
  // Leaves room for at least one letter before ".txt". The lengths are unsigned, so a longer Dir()
  // would make the subtraction below wrap to a huge count. With a Dir() of 60 characters and a
  // length of 259, the name gets 195 letters and the 4 of ".txt".
  ASSERT_LT(Dir().size() + 4, length);
  std::string name = std::string(length - Dir().size() - 4, 'n') + ".txt";
  std::string path = Dir() + name;
  ASSERT_EQ(path.size(), length);
  auto question = AnswerQuestion(path, IDOK);
  ASSERT_TRUE(question);
  if (length <= 259) {
    ASSERT_TRUE(WaitPluginWindow());
    EXPECT_EQ(FileSize(name), 0);
    ExpectListLoadOf(path);
    CloseAndExpectExitZero(main_);
  } else {
    // This box has no owner, unlike the one for a file that is too big, and it follows the
    // question, whose handle is passed so that the two are not confused.
    ExpectFinalError("Cannot create file:\r" + path, nullptr, question->hwnd);
    EXPECT_FALSE(FileExists(name));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FileChecksPathLength, ::testing::Values(size_t{259}, size_t{260}),
                         [](const auto& info) { return std::to_string(info.param); });

// ---------------------------------------------------------------------------
// Files that exist: no question; the size decides.

struct SizeCase {
  const char* name;
  const char* file;  // created in Dir() with the size
  int64_t size;
  // Differs from file in the wildcard cases, where "big*.bin" has to find "big-a.bin".
  const char* argument;  // what the command line names, relative to Dir()
  bool passes;
};

class FileChecksSize : public FileChecks, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FileChecksSize, AtMost20MiBPassesAndReachesListLoadElseTooBig) {
  const SizeCase& c = GetParam();
  MakeSizedFile(c.file, c.size);
  // For a wildcard this stays the pattern: both ListLoad and the error box are expected to carry
  // it unchanged, not the name of the file it matched.
  std::string argument = Dir() + c.argument;
  HWND main = StartToMainWindow(Plugin::Full, Quoted(argument));
  ASSERT_TRUE(main);
  if (c.passes) {
    ASSERT_TRUE(WaitPluginWindow()) << "file refused";
    EXPECT_TRUE(MessageBoxes().empty());
    ExpectListLoadOf(argument);
    CloseAndExpectExitZero(main);
  } else {
    // No question came before, so there is no previous box to wait out, and the main window owns
    // this one.
    ExpectFinalError("File too big:\r" + argument, main);
  }
  // Checked on both paths, after the host has ended: neither loading nor refusing may truncate or
  // extend the file.
  EXPECT_EQ(FileSize(c.file), c.size) << "the checked file was changed";
}

INSTANTIATE_TEST_SUITE_P(Table, FileChecksSize,
                         ::testing::Values(SizeCase{"Exactly20MiB", "limit.bin", kLimit, "limit.bin", true},
                                           SizeCase{"OneByteMore", "over.bin", kLimit + 1, "over.bin", false},
                                           // The low half alone would pass.
                                           SizeCase{"Above4GiB", "huge.bin", k4GiB + 16, "huge.bin", false},
                                           SizeCase{"EmptyFile", "empty.txt", 0, "empty.txt", true},
                                           SizeCase{"WildcardFirstMatchSmallFile", "wild-a.txt", 3, "wild-?.txt", true},
                                           SizeCase{"WildcardFirstMatchTooBig", "big-a.bin", kLimit + 1, "big*.bin",
                                                    false}),
                         CaseName());

// ---------------------------------------------------------------------------
// No file named: nothing is checked.

class FileChecksNoFile : public FileChecks, public ::testing::WithParamInterface<const char*> {};

// Empty quotes must act like no argument at all: no question about a file without a name, and the
// plug-in still loads.
TEST_P(FileChecksNoFile, NoQuestionAndListLoadGetsEmptyText) {
  HWND main = StartShown(Plugin::Full, GetParam());
  ASSERT_TRUE(main);
  EXPECT_TRUE(MessageBoxes().empty());
  ExpectListLoadOf("");
  CloseAndExpectExitZero(main);
}

// The names go by position, so a third value would also be called EmptyQuotes, and test names
// within a suite must be unique.
INSTANTIATE_TEST_SUITE_P(Table, FileChecksNoFile, ::testing::Values("\"PellLoader.exe\"", "\"PellLoader.exe\" \"\""),
                         [](const auto& info) { return std::string(info.index == 0 ? "NoArgument" : "EmptyQuotes"); });

}  // namespace
