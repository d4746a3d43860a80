#include "CommandLine.h"

#include <gtest/gtest.h>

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
    {"prog\t\x01\x1f" "file", 1, "file"},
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
    EXPECT_EQ(form::CommandArgument(c.text, c.index), c.expected)
        << "text [" << c.text << "] index " << c.index;
  }
}

TEST(CommandArgument, NeverReadsPastTheEnd) {
  // The text ends inside a quoted stretch; the buffer has nothing after it.
  const char text[] = {'p', ' ', '"', 'a', 0};
  EXPECT_EQ(form::CommandArgument(text, 1), "\"a");
  EXPECT_EQ(form::CommandArgument(text, 2), "");
}

}  // namespace
