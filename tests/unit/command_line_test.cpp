#include "CommandLine.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

struct Case {
  const char* text;
  int index;
  const char* expected;
};

const Case kCases[] = {
    {"prog file.txt", 1, "file.txt"},
    {"prog file.txt", 0, "prog"},
    {"\"C:\\Program Files\\p.exe\" \"a b.txt\"", 0, "C:\\Program Files\\p.exe"},
    {"\"C:\\Program Files\\p.exe\" \"a b.txt\"", 1, "a b.txt"},
    // An empty quoted pair counts as a blank, wherever blanks are skipped.
    {"prog \"\" file", 1, "file"},
    {"prog \"\"file", 1, "file"},
    {"prog \"\"", 1, ""},
    {"prog \"\"\"", 1, "\""},
    {"prog", 1, ""},
    {"", 0, ""},
    {"prog   \"a b\"   c", 2, "c"},
    {"prog a b c", 1, "a"},
    {"prog a b c", 3, "c"},
    {"prog a b c", 4, ""},
    // Control bytes separate arguments like spaces.
    {"prog\t\x01\x1f"
     "file",
     1, "file"},
    // Bytes above 0x7F belong to arguments (compared unsigned).
    {"prog \xe4\xf6\xfc.txt x", 1, "\xe4\xf6\xfc.txt"},
    // Quoted stretches inside an argument keep their marks and blanks.
    {"prog a\"b c\"d e", 1, "a\"b c\"d"},
    {"prog a\"b c\"d e", 2, "e"},
    // An unmatched mark runs to the end of the text.
    {"prog \"abc def", 1, "\"abc def"},
    {"prog \"abc", 1, "\"abc"},
    // Only a mark at both ends is removed; inner marks stay.
    {"prog \"a\"b\"", 1, "a\"b"},
    {"prog \"x\"", 1, "x"},
    {"prog \"", 1, "\""},
    {"\"prog\"file x", 0, "\"prog\"file"},
    {"\"prog\"file x", 1, "x"},
    {"  prog  f", 1, "f"},
};

TEST(CommandArgument, FollowsTheScanningRules) {
  for (const Case& c : kCases) {
    EXPECT_EQ(form::CommandArgument(c.text, c.index), c.expected) << "text [" << c.text << "] index " << c.index;
  }
}

TEST(CommandArgument, NeverReadsPastTheEnd) {
  // The text ends inside a quoted stretch; the buffer has nothing after it.
  const char text[] = {'p', ' ', '"', 'a', 0};
  EXPECT_EQ(form::CommandArgument(text, 1), "\"a");
  EXPECT_EQ(form::CommandArgument(text, 2), "");
}

// Each byte as the UTF-16 unit of the same value.
std::wstring Widened(const char* text) {
  std::wstring wide;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) wide += static_cast<wchar_t>(*p);
  return wide;
}

TEST(CommandArgument, ScansUtf16TextByTheSameRules) {
  for (const Case& c : kCases) {
    EXPECT_EQ(form::CommandArgument(Widened(c.text).c_str(), c.index), Widened(c.expected))
        << "text [" << c.text << "] index " << c.index;
  }
  const wchar_t text[] = {L'p', L' ', L'"', L'a', 0};
  EXPECT_EQ(form::CommandArgument(text, 1), L"\"a");
  EXPECT_EQ(form::CommandArgument(text, 2), L"");
}

TEST(CommandArgument, UnitsAbove0xFFBelongToArguments) {
  const struct {
    const wchar_t* text;
    int index;
    const wchar_t* expected;
  } cases[] = {
      {L"prog \u03A9\u03BC\u03AD\u03B3\u03B1.txt x", 1, L"\u03A9\u03BC\u03AD\u03B3\u03B1.txt"},
      // The ideographic space and the no-break space are no blanks.
      {L"prog a\u3000b\u00A0c d", 1, L"a\u3000b\u00A0c"},
      {L"prog a\u3000b\u00A0c d", 2, L"d"},
      // A unit whose low byte is a blank or a mark is neither: U+0120, U+0122.
      {L"prog a\u0120b \u0122c\u0122", 1, L"a\u0120b"},
      {L"prog a\u0120b \u0122c\u0122", 2, L"\u0122c\u0122"},
      // A surrogate pair (an emoji) stays whole inside quotes and out.
      {L"prog \"\U0001F600 x.txt\" \U0001F600", 1, L"\U0001F600 x.txt"},
      {L"prog \"\U0001F600 x.txt\" \U0001F600", 2, L"\U0001F600"},
      // Units of any value, up to 0xFFFF, end nothing.
      {L"prog \xFFFF\xD800\"\xDC00 y\" z", 1, L"\xFFFF\xD800\"\xDC00 y\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(form::CommandArgument(c.text, c.index), c.expected) << "index " << c.index;
  }
}

TEST(IsHelpRequest, TakesTheThreeSpellingsAloneInAnyCase) {
  const struct {
    const wchar_t* argument;
    bool help;
  } cases[] = {
      {L"/?", true},
      {L"-h", true},
      {L"--help", true},
      {L"-H", true},
      {L"--HeLp", true},
      // Near misses name files, or other switches.
      {L"", false},
      {L"/", false},
      {L"?", false},
      {L"/??", false},
      {L"-h ", false},
      {L" -h", false},
      {L"--hel", false},
      {L"--helpx", false},
      {L"-help", false},
      {L"/h", false},
      {L"-?", false},
      {L"help", false},
      // A letter that looks like an ASCII one is no match.
      {L"-\uFF48", false},
      {L"--\uFF48elp", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(form::IsHelpRequest(c.argument), c.help) << "argument of " << wcslen(c.argument) << " units";
  }
  // The whole argument counts, past a NUL too.
  EXPECT_FALSE(form::IsHelpRequest(std::wstring(L"-h\0x", 4)));
}

}  // namespace
