/*
 * Checks how a UTF-16 file name is turned into bytes for ANSI file calls. NameOf converts through
 * a code page and reports whether the result is exact; ShortAnsiForm offers another path to an
 * existing file when it is not. The first is tested on fixed strings, the second on real files in
 * a temporary folder, opened again through the ANSI call.
 */
#include "FileName.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(NameOf, TheCodePageHoldsANameOnlyWithoutBestFitOrDefault) {
  const struct {
    const wchar_t* wide;
    UINT codePage;
    bool exact;
    const char* ansi;  // when exact
  } cases[] = {
      {L"plain.txt", 1252, true, "plain.txt"},
      {L"", 1252, true, ""},
      // Wildcards the user typed are part of the name.
      {L"a?*.txt", 1251, true, "a?*.txt"},
      {L"caf\u00E9 \u20AC.txt", 1252, true, "caf\xE9 \x80.txt"},
      // Best fit would make it "cafe.txt", another file.
      {L"caf\u00E9.txt", 1251, false, ""},
      {L"\u0101", 1252, false, ""},
      {L"\u03A9\u03BC\u03AD\u03B3\u03B1", 1253, true, "\xD9\xEC\xDD\xE3\xE1"},
      {L"\u03A9\u03BC\u03AD\u03B3\u03B1", 1251, false, ""},
      // 932 has Greek letters, but none with an accent.
      {L"\u03A9\u03BC\u03AD\u03B3\u03B1", 932, false, ""},
      {L"\u041F\u0440\u0438\u0432\u0435\u0442", 1251, true, "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {L"\u041F\u0440\u0438\u0432\u0435\u0442", 1253, false, ""},
      {L"\u30C6\u30AD\u30B9\u30C8\u8868\u793A", 932, true, "\x83\x65\x83\x4C\x83\x58\x83\x67\x95\x5C\x8E\xA6"},
      {L"\u30C6\u30AD\u30B9\u30C8\u8868\u793A", 1252, false, ""},
      {L"\u4E2D\u6587", 936, true, "\xD6\xD0\xCE\xC4"},
      {L"\U0001F600", 932, false, ""},
      {L"\U0001F600", 936, false, ""},
      // UTF-8 holds every name that is text, and no lone surrogate.
      {L"\U0001F600", CP_UTF8, true, "\xF0\x9F\x98\x80"},
      {L"a\xD800"
       L"b",
       CP_UTF8, false, ""},
  };
  // The wide name must come back unchanged whether or not the conversion was exact. The bytes are
  // compared only for exact names, so the empty ansi in the other rows is a filler and not an
  // expectation.
  for (const auto& c : cases) {
    FileName name = NameOf(c.wide, c.codePage);
    EXPECT_EQ(name.wide, c.wide);
    EXPECT_EQ(name.exact, c.exact) << "code page " << c.codePage << ", " << name.wide.size() << " units";
    if (c.exact) {
      EXPECT_EQ(name.ansi, c.ansi) << "code page " << c.codePage;
    }
  }
}

// Gives each test a folder of its own files. The folder name depends on the process alone, and
// creating it fails if it exists, so TearDown has to empty and remove it before the next test
// starts.
class ShortForm : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    dir_ = std::wstring(temp) + L"pell_fn_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr));
  }
  void TearDown() override {
    for (const std::wstring& f : files_) DeleteFileW(f.c_str());
    RemoveDirectoryW(dir_.c_str());
  }
  // CREATE_NEW refuses a name that is already there, so a test cannot pick up old content. The
  // handle is closed before returning because it shares nothing, and an open one would block the
  // later read.
  std::wstring MakeFile(const std::wstring& name, const std::string& content) {
    std::wstring path = dir_ + name;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(h);
    files_.push_back(path);
    return path;
  }
  // Opens through CreateFileA, so the path must survive the ANSI code page. It reads at most 64
  // bytes, enough for the short contents used here; a failed open gives a text that matches none
  // of them.
  static std::string ReadByAnsiName(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "(cannot open)";
    char buffer[64];
    DWORD got = 0;
    ReadFile(h, buffer, sizeof buffer, &got, nullptr);
    CloseHandle(h);
    return std::string(buffer, got);
  }
  std::wstring dir_;
  std::vector<std::wstring> files_;
};

TEST_F(ShortForm, OpensTheSameFileWhereTheNameIsOutsideTheCodePage) {
  // Names that no single-byte code page holds whole.
  std::wstring greek = MakeFile(L"\u03A9\u03BC\u03AD\u03B3\u03B1 \u041F.txt", "greek");
  std::wstring emoji = MakeFile(L"\U0001F600.txt", "emoji");
  // The short form matters only if the plain conversion fails, so that is established first.
  // NameOf uses its default code page here.
  ASSERT_FALSE(NameOf(greek).exact);
  ASSERT_FALSE(NameOf(emoji).exact);
  for (const auto& [path, content] : {std::pair{greek, "greek"}, std::pair{emoji, "emoji"}}) {
    std::string shortForm = ShortAnsiForm(path);
    // Short names can be switched off per volume. An empty result for an existing file is then
    // taken as a property of the machine and skips the test.
    if (shortForm.empty()) GTEST_SKIP() << "this volume keeps no short names";
    EXPECT_EQ(ReadByAnsiName(shortForm), content) << shortForm;
  }
}

// The file made here matches the pattern in the second check, so an empty result shows that the
// pattern is not expanded to the file it would find.
TEST_F(ShortForm, NothingForAMissingFileOrAPattern) {
  MakeFile(L"\u03A9.txt", "x");
  EXPECT_EQ(ShortAnsiForm(dir_ + L"\u03A9\u03A9.txt"), "");
  EXPECT_EQ(ShortAnsiForm(dir_ + L"\u03A9*.txt"), "");
  EXPECT_EQ(ShortAnsiForm(L""), "");
}

}  // namespace
