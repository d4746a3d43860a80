/*
 * Checks the name made from a settings path and the lock taken on that path. NameOf feeds the name
 * tests, which compare pairs of paths and the form of the result. The lock test runs in a fixed
 * order on one folder: held by this thread, tried by a second one, freed and tried again, then
 * left behind by a thread that ends.
 */
#include "SettingsLock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The name of a path given as folder and file at the first '|'.
std::wstring NameOf(const std::wstring& path) {
  // Without a '|' the whole text goes in as the folder with an empty file: substr(0, npos) takes
  // everything.
  size_t split = path.find(L'|');
  std::wstring folder = path.substr(0, split), file = split == std::wstring::npos ? L"" : path.substr(split + 1);
  wchar_t name[support::kSettingsLockNameSize];
  support::SettingsLockName(folder.c_str(), file.c_str(), name);
  return name;
}

TEST(SettingsLockName, IsOneNameForOneFileWhateverTheCase) {
  const struct {
    const wchar_t* a;
    const wchar_t* b;
    bool same;
  } cases[] = {
      {L"C:\\Tools\\|Pell.ini", L"C:\\Tools\\|Pell.ini", true},
      {L"C:\\Tools\\|Pell.ini", L"c:\\TOOLS\\|pell.INI", true},
      {L"C:\\Tools\\|Pell.ini", L"C:\\|Tools\\Pell.ini", true},
      {L"C:\\Tools\\|Pell.ini", L"C:\\Tools\\Pell.ini|", true},
      {L"C:\\Tools\\|Pell.ini", L"C:\\Tools\\|Pell2.ini", false},
      {L"C:\\\u00C9t\u00E9\\\u0391\u03B2\\Pell.ini", L"C:\\\u00E9T\u00C9\\\u03B1\u0392\\PELL.ini", true},
      {L"C:\\Tools\\Pell.ini", L"C:\\Tool\\Pell.ini", false},
      {L"C:\\Tools\\Pell.ini", L"D:\\Tools\\Pell.ini", false},
      {L"C:\\Tools\\Pell.ini", L"C:\\Tools\\Pell.ini ", false},
      {L"C:\\A\\B", L"C:\\AB\\", false},
      {L"C:\\ab", L"C:\\ba", false},
      {L"", L"C:\\Tools\\Pell.ini", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::wstring(c.a).size() << " and " << std::wstring(c.b).size() << " units");
    EXPECT_EQ(NameOf(c.a) == NameOf(c.b), c.same);
  }
}

TEST(SettingsLockName, IsAFixedLengthNameWithoutBackslashes) {
  std::wstring longPath(4000, L'x');
  for (const std::wstring& path : {std::wstring(L""), std::wstring(L"C:\\Tools\\|Pell.ini"),
                                   std::wstring(L"\\\\server\\share\\|Pell.ini"), longPath}) {
    std::wstring name = NameOf(path);
    EXPECT_EQ(name.find(L'\\'), std::wstring::npos);
    // Searching backwards from position 0 can match at the very start alone, so 0 means the prefix
    // is there. It is 13 units long, and 8 hexadecimal digits after it make the 21.
    EXPECT_EQ(name.rfind(L"PellSettings.", 0), 0u);
    EXPECT_EQ(name.size(), 21u);
    EXPECT_EQ(name.find_first_not_of(L"0123456789ABCDEF", 13), std::wstring::npos);
  }
}

TEST(LockSettings, HoldsOffAnotherOwnerUntilUnlockedAndOutlivesADeadOne) {
  // A folder whose short form differs from its name: the other owner
  // below names it so.
  wchar_t temp[MAX_PATH], shortForm[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, temp), 0u);
  // The process id keeps two test runs at once out of each other's folder.
  std::wstring folder = std::wstring(temp) + L"Settings lock test " + std::to_wstring(GetCurrentProcessId()) + L"\\";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  DWORD n = GetShortPathNameW(folder.c_str(), shortForm, MAX_PATH);
  ASSERT_TRUE(n != 0 && n < MAX_PATH);
  // On a volume that keeps no short names both forms are equal and the contest below would show
  // nothing, so the test stops here.
  ASSERT_NE(std::wstring(shortForm), folder);
  const wchar_t file[] = L"Pell.ini";
  HANDLE lock = support::LockSettings(folder.c_str(), file);
  ASSERT_NE(lock, nullptr);

  // Another thread is another owner of the same mutex.
  struct Try {
    const wchar_t* folder;
    const wchar_t* file;
    HANDLE got;
    DWORD ms;
  } other{shortForm, file, nullptr, 0};
  LPTHREAD_START_ROUTINE attempt = [](void* arg) WINAPI -> DWORD {
    Try* t = static_cast<Try*>(arg);
    // The unsigned difference stays right even when the tick count wraps to zero between the two
    // readings.
    DWORD start = GetTickCount();
    t->got = support::LockSettings(t->folder, t->file);
    t->ms = GetTickCount() - start;
    // A mutex belongs to the thread that took it, so the release has to happen here. After the
    // first attempt `got` is expected to be null, which UnlockSettings then receives.
    support::UnlockSettings(t->got);
    return 0;
  };
  HANDLE thread = CreateThread(nullptr, 0, attempt, &other, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // The thread works on `other`, which lives on this stack, so its results are read after it has
  // ended.
  ASSERT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_EQ(other.got, nullptr) << "taken while held, through the folder's short form";
  EXPECT_GE(other.ms, 2000u) << "given up at once";
  EXPECT_LE(other.ms, 10000u) << "waited on too long";

  support::UnlockSettings(lock);
  thread = CreateThread(nullptr, 0, attempt, &other, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_NE(other.got, nullptr) << "not taken once free";

  // An owner that ends without unlocking leaves the mutex abandoned.
  other.folder = folder.c_str();
  LPTHREAD_START_ROUTINE dies = [](void* arg) WINAPI -> DWORD {
    support::LockSettings(static_cast<Try*>(arg)->folder, static_cast<Try*>(arg)->file);
    return 0;
  };
  thread = CreateThread(nullptr, 0, dies, &other, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
  CloseHandle(thread);
  DWORD start = GetTickCount();
  lock = support::LockSettings(folder.c_str(), file);
  EXPECT_NE(lock, nullptr) << "a dead owner's lock is taken over";
  // 2000 ms is the least a refused attempt takes above; less than that shows the lock was not
  // waited for in vain first.
  EXPECT_LT(GetTickCount() - start, 2000u);
  support::UnlockSettings(lock);
  RemoveDirectoryW(folder.c_str());
}

}  // namespace
