/*
 * Checks the queries that tell whether a path names a file or a folder, and how large a file is.
 * Each test builds real entries in a fresh temporary folder and puts the same paths to
 * FindFileEntry, IsExistingFile and QueryFileSize, whose answers have to agree. The fixture
 * records what it creates so that it can remove it afterwards.
 */
#include "VekFProc.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

class FileQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps parallel runs apart and the counter keeps tests within one run apart.
    dir_ =
        std::wstring(temp) + L"pell_fq_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++counter_);
    ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr));
  }
  // RemoveDirectoryW takes only empty folders, so files go first, then folders in reverse order of
  // creation, which puts a nested one before its parent.
  void TearDown() override {
    for (const std::wstring& f : files_) DeleteFileW(f.c_str());
    for (auto it = dirs_.rbegin(); it != dirs_.rend(); ++it) RemoveDirectoryW(it->c_str());
    RemoveDirectoryW(dir_.c_str());
  }
  std::wstring MakeFile(const std::wstring& name, LONGLONG size) {
    std::wstring path = dir_ + L"\\" + name;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER at;
    at.QuadPart = size;
    // Setting the end leaves a hole: a 4 GiB file costs no disk.
    EXPECT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN));
    // Cuts or extends the file at the current pointer, so the seek has to come first.
    EXPECT_TRUE(SetEndOfFile(h));
    CloseHandle(h);
    files_.push_back(path);
    return path;
  }
  std::wstring MakeDir(const std::wstring& name) {
    std::wstring path = dir_ + L"\\" + name;
    EXPECT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    dirs_.push_back(path);
    return path;
  }
  static int counter_;
  std::wstring dir_;
  std::vector<std::wstring> files_, dirs_;
};
int FileQueries::counter_ = 0;

// The big size is 4 GiB + 3: a result that lost its high 32 bits would read 3.
TEST_F(FileQueries, ExistingFilesReportTheirExactSize) {
  const struct {
    const wchar_t* name;
    LONGLONG size;
  } cases[] = {{L"five.txt", 5}, {L"empty.txt", 0}, {L"big.bin", 0x100000003LL}};
  for (const auto& c : cases) {
    std::wstring path = MakeFile(c.name, c.size);
    // Starts as the opposite of the expected answer, so the check fails if the call leaves it
    // untouched.
    bool isFolder = true;
    EXPECT_TRUE(FindFileEntry(path, isFolder)) << c.name;
    EXPECT_FALSE(isFolder) << c.name;
    EXPECT_TRUE(IsExistingFile(path)) << c.name;
    EXPECT_EQ(QueryFileSize(path), c.size) << c.name;
  }
}

TEST_F(FileQueries, AFolderIsAnEntryButNoFile) {
  std::wstring sub = MakeDir(L"sub");
  bool isFolder = false;
  EXPECT_TRUE(FindFileEntry(sub, isFolder));
  EXPECT_TRUE(isFolder);
  EXPECT_FALSE(IsExistingFile(sub));
}

// A failed lookup must still set the flag to false, and the size is -1 because 0 is a valid size
// for an empty file. A folder path with a trailing backslash counts as no match, even though the
// folder exists.
TEST_F(FileQueries, NamesThatMatchNothing) {
  std::wstring sub = MakeDir(L"sub");
  const std::wstring cases[] = {dir_ + L"\\missing.txt", L"", sub + L"\\", dir_ + L"\\", dir_ + L"\\nothing*.none"};
  for (const std::wstring& path : cases) {
    bool isFolder = true;
    EXPECT_FALSE(FindFileEntry(path, isFolder)) << "[" << path.size() << "]";
    EXPECT_FALSE(isFolder);
    EXPECT_FALSE(IsExistingFile(path));
    EXPECT_EQ(QueryFileSize(path), -1);
  }
}

// Both patterns have a single match in the fresh folder, so the outcome does not depend on the
// order in which the system lists entries.
TEST_F(FileQueries, WildcardsAreMatchedAndTheFirstMatchDecides) {
  MakeFile(L"data7.txt", 7);
  MakeDir(L"folderonly");
  EXPECT_TRUE(IsExistingFile(dir_ + L"\\data?.txt"));
  EXPECT_EQ(QueryFileSize(dir_ + L"\\data*"), 7);
  bool isFolder = false;
  EXPECT_TRUE(FindFileEntry(dir_ + L"\\folder*", isFolder));
  EXPECT_TRUE(isFolder);
  EXPECT_FALSE(IsExistingFile(dir_ + L"\\folder*"));
}

}  // namespace
