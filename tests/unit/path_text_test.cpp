#include "PathText.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(FolderOf, CutsAfterTheLastSeparator) {
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {
      {"C:\\Tools\\PellLoader.exe", "C:\\Tools\\"},
      {"C:\\a/b\\c/PellLoader.exe", "C:\\a/b\\c/"},
      {"C:PellLoader.exe", "C:"},
      {"\\\\server\\share\\p.exe", "\\\\server\\share\\"},
      {"PellLoader.exe", ""},
      {"", ""},
      {"C:\\Tools\\", "C:\\Tools\\"},
      {"a:b\\c:d", "a:b\\c:"},
  };
  for (const auto& c : cases) EXPECT_EQ(form::FolderOf(c.path), c.folder) << c.path;
}

// The system's lead-byte tables of the double-byte code pages.
bool Lead932(unsigned char b) { return IsDBCSLeadByteEx(932, b) != 0; }
bool Lead936(unsigned char b) { return IsDBCSLeadByteEx(936, b) != 0; }
bool Lead950(unsigned char b) { return IsDBCSLeadByteEx(950, b) != 0; }
bool Lead1252(unsigned char b) { return IsDBCSLeadByteEx(1252, b) != 0; }

// "テキスト表示" in code page 932: 表 is 0x95 0x5C, its second byte a backslash.
#define VIEWER_932 "\x83\x65\x83\x4C\x83\x58\x83\x67\x95\x5C\x8E\xA6"

TEST(FolderOf, NeverCutsInsideADoubleByteCharacter) {
  const struct {
    const char* what;
    form::LeadByteTest lead;
    const char* path;
    const char* folder;
  } cases[] = {
      {"exe name with a 0x5C trail byte", Lead932, "C:\\dir\\" VIEWER_932 ".exe", "C:\\dir\\"},
      {"folder name ending in one", Lead932, "C:\\" VIEWER_932 "\\\x95\x5C.exe", "C:\\" VIEWER_932 "\\"},
      {"no folder, name ending in one", Lead932, VIEWER_932, ""},
      {"a lead byte at the very end", Lead932, "C:\\a\\\x95", "C:\\a\\"},
      {"a lead byte before the final separator's place", Lead932, "C:\\a\x95\\b", "C:\\"},
      // In 950 and 936 a trail byte may be 0x5C as well (許 is 0xB3 0x5C).
      {"950", Lead950, "D:\\x\\\xB3\x5C.txt", "D:\\x\\"},
      {"936", Lead936, "D:\\\x81\x5C\\\x81\x5C", "D:\\\x81\x5C\\"},
      // A single-byte code page has no lead bytes: 0x5C always separates.
      {"1252", Lead1252, "C:\\\xE9\\\x95\x5C.exe", "C:\\\xE9\\\x95\x5C"},
      {"no table", nullptr, "C:\\dir\\" VIEWER_932 ".exe", "C:\\dir\\\x83\x65\x83\x4C\x83\x58\x83\x67\x95\x5C"},
  };
  for (const auto& c : cases) EXPECT_EQ(form::FolderOf(c.path, c.lead), c.folder) << c.what;
}

TEST(FolderOf, CutsUtf16PathsByTheSameRule) {
  const struct {
    const wchar_t* path;
    const wchar_t* folder;
  } cases[] = {
      {L"C:\\dir\\\u30C6\u30AD\u30B9\u30C8\u8868\u793A.exe", L"C:\\dir\\"},
      {L"C:\\\u03A9\u03BC\u03AD\u03B3\u03B1/\U0001F600\\p.exe", L"C:\\\u03A9\u03BC\u03AD\u03B3\u03B1/\U0001F600\\"},
      {L"C:p.exe", L"C:"},
      // A unit whose low byte is a separator is none: U+015C, U+013A.
      {L"C:\\a\u015Cb\u013Ac", L"C:\\"},
      {L"p.exe", L""},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(form::FolderOf(std::wstring(c.path)), c.folder);
}

}  // namespace
