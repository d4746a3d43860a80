// The words the viewer shows around its rows, by table: the status line,
// the Go to box read, the gutter's numbers, the line of a file not opened.
#include <gtest/gtest.h>

#include <string>

#include "GoToText.h"
#include "LineNumbers.h"
#include "StatusText.h"
#include "case_name.h"

using namespace pell::viewer;

namespace {

// Checks the viewer's short text builders and its number parser against literal results. Each
// table row carries an input and the wanted answer; a parameterized test passes the input to the
// function and, for the builders, makes a wstring from the buffer and the returned length. Text
// fills a plain StatusFacts, and Wrapped, InHex and Noticed take such a value by copy, change a
// field or two and return it, so they nest inside a table row. Two plain tests pass a buffer too
// small for the text and pin where it is cut.
StatusFacts Text(uint32_t line, uint32_t column, uint64_t position, uint64_t size, uint32_t lines, bool complete) {
  StatusFacts f;
  f.name = L"notes.txt";
  f.encoding = L"UTF-8";
  f.line = line;
  f.column = column;
  f.position = position;
  f.size = size;
  f.lines = lines;
  f.complete = complete;
  return f;
}

struct StatusCase {
  const char* name;
  StatusFacts facts;
  const wchar_t* text;
};

StatusFacts Wrapped(StatusFacts f) {
  f.wrap = true;
  return f;
}

// The offset shown and the position behind the percentage are separate facts, so a row sets both
// alike. The default 0x1A2B is 6,699, half of the 13,398 bytes the Hex row has as its size, hence
// its 50%.
StatusFacts InHex(StatusFacts f, uint64_t offset = 0x1A2B) {
  f.hex = true;
  f.offset = offset;
  return f;
}

StatusFacts Noticed(StatusFacts f, const wchar_t* notice) {
  f.notice = notice;
  return f;
}

class StatusTextTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusTextTest, Reads) {
  wchar_t out[256];
  uint32_t n = StatusText(GetParam().facts, out, 256);
  EXPECT_EQ(std::wstring(out, n), GetParam().text);
  // The wstring above takes n units and cannot tell whether a terminator follows, so that is
  // looked at by itself; n does not count it.
  EXPECT_EQ(out[n], 0);
}

// The percentage is the position's share of the size, rounded down: 500 of 2,000 is 25, and
// 0xFFFFFFF0 of 0xFFFFFFFF is 99 though 15 bytes remain. Multiplying that position by 100
// overflows 32 bits, and the LargestSize position overflows even 64, yet must read 100. An empty
// file has no size to divide by and reads 100%. A plus marks a count that is not complete, and 1
// takes the singular only when complete.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusTextTest,
    ::testing::Values(
        StatusCase{"Indexing", Text(12, 7, 500, 2000, 12345, false),
                   L"notes.txt   Ln 12, Col 7   25%   UTF-8   Text   12,345+ lines"},
        StatusCase{"Complete", Text(1234567, 1, 2000, 2000, 1234567, true),
                   L"notes.txt   Ln 1,234,567, Col 1   100%   UTF-8   Text   1,234,567 lines"},
        StatusCase{"OneLine", Text(1, 1, 0, 5, 1, true), L"notes.txt   Ln 1, Col 1   0%   UTF-8   Text   1 line"},
        StatusCase{"OneLineSoFar", Text(1, 1, 0, 5, 1, false),
                   L"notes.txt   Ln 1, Col 1   0%   UTF-8   Text   1+ lines"},
        StatusCase{"EmptyFile", Text(1, 1, 0, 0, 0, true), L"notes.txt   Ln 1, Col 1   100%   UTF-8   Text   0 lines"},
        StatusCase{"FarPastFourGiBOfPercent", Text(2, 3, 0xFFFFFFF0u, 0xFFFFFFFFu, 999, true),
                   L"notes.txt   Ln 2, Col 3   99%   UTF-8   Text   999 lines"},
        StatusCase{"Wrap", Wrapped(Text(3, 81, 10, 100, 1000, true)),
                   L"notes.txt   Ln 3, Col 81   10%   UTF-8   Text, wrap   1,000 lines"},
        StatusCase{"Hex", InHex(Text(1, 1, 0x1A2B, 0x3456, 0, true)),
                   L"notes.txt   Offset 00001A2B   50%   UTF-8   Hex   13,398 bytes"},
        // Past 4 GiB the offset takes the digits it needs, and the size its groups.
        StatusCase{"HexPastFourGiB", InHex(Text(1, 1, 0x13FFFFFFFull, 0x140000000ull, 0, true), 0x13FFFFFFFull),
                   L"notes.txt   Offset 13FFFFFFF   99%   UTF-8   Hex   5,368,709,120 bytes"},
        StatusCase{"HexLastBelowFourGiB", InHex(Text(1, 1, 0xFFFFFFFFull, 0x100000000ull, 0, true), 0xFFFFFFFFull),
                   L"notes.txt   Offset FFFFFFFF   99%   UTF-8   Hex   4,294,967,296 bytes"},
        StatusCase{"LargestSize", InHex(Text(1, 1, ~0ull, ~0ull, 0, true), ~0ull),
                   L"notes.txt   Offset FFFFFFFFFFFFFFFF   100%   UTF-8   Hex   18,446,744,073,709,551,615 bytes"},
        StatusCase{"Notice", Noticed(Text(1, 1, 0, 10, 2, true), L"Could not open x: gone"),
                   L"Could not open x: gone   notes.txt   Ln 1, Col 1   0%   UTF-8   Text   2 lines"}),
    pelltest::CaseName());

// The room includes the terminator: 12 units leave 11 for text, the nine of the name and two of
// the three spaces after it. The returned length is that of the cut text.
TEST(StatusText, CutToItsRoomAndEnded) {
  wchar_t out[12];
  uint32_t n = StatusText(Text(1, 1, 0, 10, 2, true), out, 12);
  EXPECT_EQ(std::wstring(out, n), L"notes.txt  ");
  EXPECT_EQ(out[11], 0);
}

struct GoToCase {
  const char* name;
  const wchar_t* text;
  // With hex set the text is read as a file offset, otherwise as a line number.
  bool hex, ok;
  uint64_t value;
};

class GoToTest : public ::testing::TestWithParam<GoToCase> {};

TEST_P(GoToTest, Reads) {
  GoToTarget t = ParseGoTo(GetParam().text, GetParam().hex);
  EXPECT_EQ(t.ok, GetParam().ok);
  // Refused rows hold 0 only as a filler; the value is compared just where the text was accepted.
  if (GetParam().ok) {
    EXPECT_EQ(t.value, GetParam().value);
  }
}

// Line numbers start at 1 and must fit 32 bits, so 0 and 4294967296 are refused, while offsets may
// be 0 and use all 64 bits. An offset is decimal unless 0x or 0X leads: 100 is a hundred and 1f is
// refused. Commas may stand between decimal digits, but not first, last, doubled or in a hex
// number. Spaces are dropped at the ends, not inside.
INSTANTIATE_TEST_SUITE_P(
    Table, GoToTest,
    ::testing::Values(
        GoToCase{"Line", L"42", false, true, 42}, GoToCase{"Spaces", L"  42 ", false, true, 42},
        GoToCase{"Grouped", L"12,345", false, true, 12345}, GoToCase{"TrailingComma", L"12,", false, false, 0},
        GoToCase{"LeadingComma", L",12", false, false, 0}, GoToCase{"TwoCommas", L"1,,2", false, false, 0},
        GoToCase{"LineZero", L"0", false, false, 0}, GoToCase{"Empty", L"", false, false, 0},
        GoToCase{"Blank", L"   ", false, false, 0}, GoToCase{"Null", nullptr, false, false, 0},
        GoToCase{"Letters", L"4a", false, false, 0}, GoToCase{"Inner space", L"4 2", false, false, 0},
        GoToCase{"Negative", L"-3", false, false, 0}, GoToCase{"HexPrefixInText", L"0x10", false, false, 0},
        GoToCase{"LargestLine", L"4294967295", false, true, 0xFFFFFFFFu},
        GoToCase{"PastThirtyTwoBits", L"4294967296", false, false, 0},
        GoToCase{"OffsetDecimal", L"100", true, true, 100}, GoToCase{"OffsetZero", L"0", true, true, 0},
        GoToCase{"OffsetHex", L"0x1aF0", true, true, 0x1AF0}, GoToCase{"OffsetHexUpper", L"0X10", true, true, 16},
        GoToCase{"OffsetHexAlone", L"0x", true, false, 0},
        GoToCase{"OffsetHexDigitsWithoutPrefix", L"1f", true, false, 0},
        GoToCase{"OffsetHexNoCommas", L"0x1,0", true, false, 0},
        GoToCase{"OffsetHexLargest", L"0xFFFFFFFF", true, true, 0xFFFFFFFFu},
        GoToCase{"OffsetHexPastThirtyTwoBits", L"0x100000000", true, true, 0x100000000ull},
        GoToCase{"OffsetDecimalPastThirtyTwoBits", L"5,368,709,120", true, true, 5368709120ull},
        GoToCase{"OffsetHexLargestOfAll", L"0xFFFFFFFFFFFFFFFF", true, true, ~0ull},
        GoToCase{"OffsetHexPastSixtyFourBits", L"0x10000000000000000", true, false, 0},
        GoToCase{"OffsetDecimalPastSixtyFourBits", L"18446744073709551616", true, false, 0}),
    [](const auto& info) {
      // GoogleTest stops the program on a parameter name with characters other than letters,
      // digits and underscores, and one row's name has a space in it.
      std::string n = info.param.name;
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

struct GutterCase {
  const char* name;
  // lines is a count but line is an index from 0: the last of 10 lines is 9 and is labelled 10.
  uint32_t lines, line;
  const wchar_t* label;
};

class GutterTest : public ::testing::TestWithParam<GutterCase> {};

TEST_P(GutterTest, RightAligned) {
  // The width follows from the line count alone, so the labels of one file line up: 12,345 lines
  // take five digits and a closing space, six cells, and index 41 fills them with three spaces, 42
  // and a space.
  uint32_t cells = GutterCells(GetParam().lines);
  wchar_t out[16];
  uint32_t n = GutterLabel(GetParam().line, cells, out);
  EXPECT_EQ(std::wstring(out, n), GetParam().label);
}

// A file of no lines still gets one digit and the label 1. The Largest row has the last index
// whose number, one higher, fits 32 bits; its ten digits and space fit the 16 units of the buffer.
INSTANTIATE_TEST_SUITE_P(Table, GutterTest,
                         ::testing::Values(GutterCase{"NoLines", 0, 0, L"1 "}, GutterCase{"Nine", 9, 8, L"9 "},
                                           GutterCase{"TenFirst", 10, 0, L" 1 "}, GutterCase{"TenLast", 10, 9, L"10 "},
                                           GutterCase{"Thousands", 12345, 41, L"   42 "},
                                           GutterCase{"Largest", 0xFFFFFFFFu, 0xFFFFFFFEu, L"4294967295 "}),
                         pelltest::CaseName());

struct OpenFailureCase {
  const char* name;
  const wchar_t* path;
  const wchar_t* reason;
  const wchar_t* text;
};

class OpenFailureTest : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(OpenFailureTest, OneLine) {
  wchar_t out[160];
  uint32_t n = OpenFailureText(GetParam().path, GetParam().reason, out, 160);
  EXPECT_EQ(std::wstring(out, n), GetParam().text);
}

// The name is what follows the last backslash, slash or drive colon. A line break inside the
// reason becomes one space, while breaks and a full stop at its end are dropped. When nothing of
// the reason is left, the colon before it goes too.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenFailureTest,
    ::testing::Values(OpenFailureCase{"SystemMessage", L"C:\\data\\log.txt",
                                      L"The system cannot find the file specified.\r\n",
                                      L"Could not open log.txt: The system cannot find the file specified"},
                      OpenFailureCase{"ForwardSlashes", L"C:/data/sub/a.b", L"Access is denied.\r\n",
                                      L"Could not open a.b: Access is denied"},
                      OpenFailureCase{"DriveOnly", L"D:x.txt", L"Gone.", L"Could not open x.txt: Gone"},
                      OpenFailureCase{"LinesJoined", L"f",
                                      L"The process cannot access the file\r\nbecause it is in use.\r\n",
                                      L"Could not open f: The process cannot access the file because it is in use"},
                      OpenFailureCase{"NoReason", L"C:\\f.txt", L"", L"Could not open f.txt"},
                      OpenFailureCase{"ReasonOnlyBreaks", L"C:\\f.txt", L"\r\n", L"Could not open f.txt"}),
    pelltest::CaseName());

// The cut falls wherever the room ends, here inside the file name: 19 units of text, and the
// terminator in the twentieth.
TEST(OpenFailureText, CutToItsRoom) {
  wchar_t out[20];
  uint32_t n = OpenFailureText(L"C:\\file.txt", L"Access is denied.", out, 20);
  EXPECT_EQ(std::wstring(out, n), L"Could not open file");
  EXPECT_EQ(out[19], 0);
}

}  // namespace
