// Text or hex, and the encoding chosen: the mode a file opens in, the H key,
// the top kept on the same bytes, and encodings chosen by menu and key.
#include "plugin_fixture.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "Commands.h"
#include "case_name.h"

using namespace pelltest::plugin;
using namespace pell::viewer;

namespace {

// The text of a byte string in a code page.
std::wstring Decoded(UINT codePage, const std::string& bytes) {
  std::wstring out(bytes.size() * 2 + 1, L'\0');
  int n = MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), &out[0], int(out.size()));
  out.resize(n > 0 ? size_t(n) : 0);
  return out;
}

struct ModeCase {
  friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::string bytes;
  bool hex;  // as it opens
};

// Lines of text, so that the line count and the hex row count differ.
const ModeCase kModeCases[] = {
    {"Text", Lines(40), false},
    {"Utf8", "caf\xC3\xA9\n" + Lines(30), false},
    {"Utf16WithBom",
     std::string("\xFF\xFE"
                 "a\0\n\0b\0\n\0c\0\n\0d\0",
                 16) +
         std::string(200, ' '),
     false},
    {"Nul", std::string("one\ntwo\0\nthree\n", 15) + Lines(30), true},
    {"ControlByte", "one\x01\n" + Lines(30), true},
    {"Random", Binary(), true},
};

class ViewerMode : public ViewerPlugin, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ViewerMode, OpensAsItsBytesSayAndHSwitchesBothWays) {
  const ModeCase& c = GetParam();
  HWND w = Load(Write("mode.bin", c.bytes));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(InHex(w, c.bytes.size()), c.hex);
  EXPECT_GT(Ink(w), 0);
  Key(w, 'H');
  EXPECT_EQ(InHex(w, c.bytes.size()), !c.hex) << "after H";
  EXPECT_GT(Ink(w), 0);
  Key(w, 'H');
  EXPECT_EQ(InHex(w, c.bytes.size()), c.hex) << "after H twice";
  // Ctrl+H is no mode key.
  Key(w, 'H', true);
  EXPECT_EQ(InHex(w, c.bytes.size()), c.hex) << "after Ctrl+H";
  // Another file chooses its mode anew.
  ASSERT_EQ(Open(w, Write("other.txt", Lines(3))), 0);
  EXPECT_FALSE(InHex(w, Lines(3).size())) << "text after ListOpnFile";
  Key(w, 'H');
  ASSERT_EQ(Open(w, Write("again.bin", c.bytes)), 0);
  EXPECT_EQ(InHex(w, c.bytes.size()), c.hex) << "after ListOpnFile";
  ThePlugin().close(w);
}

// Back from hex, the top is the line that holds the bytes hex showed there,
// also where the index of the lines had not got to yet.
TEST_F(ViewerPluginLazy, BackFromHexBeyondTheIndexedPartTheTopHoldsTheSameBytes) {
  std::string text = Lines(kLazyLines);
  HWND w = Load(Write("big.txt", text));
  ASSERT_NE(w, nullptr);
  ASSERT_LT(Bar(w, SB_VERT).nMax, kLazyLines - 1) << "the whole file indexed by ListLoad: nothing lazy to test";
  Key(w, 'H');
  ASSERT_TRUE(InHex(w, text.size()));
  Key(w, VK_END, true);
  for (int i = 0; i < 3; ++i) Key(w, VK_PRIOR);
  size_t offset = size_t(Bar(w, SB_VERT).nPos) * 16;
  Key(w, 'H');
  ASSERT_FALSE(InHex(w, text.size()));
  int holding = int(std::count(text.begin(), text.begin() + long(offset), '\n'));
  EXPECT_EQ(Bar(w, SB_VERT).nPos, holding);
  ThePlugin().close(w);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerMode, ::testing::ValuesIn(kModeCases), pelltest::CaseName());

TEST_F(ViewerPlugin, HKeepsTheTopOnTheSameBytes) {
  // Lines of 32 bytes: line i starts at row 2 i.
  std::string text;
  for (int i = 0; i < 400; ++i) {
    std::string line = "line " + std::to_string(i);
    text += line + std::string(31 - line.size(), '.') + "\n";
  }
  HWND w = Load(Write("lines.txt", text));
  ASSERT_NE(w, nullptr);
  for (int i = 0; i < 10; ++i) Key(w, VK_DOWN);
  Key(w, 'H');
  EXPECT_EQ(Bar(w, SB_VERT).nPos, 20);
  Key(w, VK_DOWN);  // row 21: the second half of line 10
  Key(w, 'H');
  EXPECT_EQ(Bar(w, SB_VERT).nPos, 10);
  EXPECT_TRUE(Shows(w, 0, L"line 10" + std::wstring(24, L'.')));
  ThePlugin().close(w);
}

struct EncodingChoice {
  friend void PrintTo(const EncodingChoice& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::string bytes;
  UINT command;
  WPARAM key;
  std::wstring detected;  // the first line as the file says
  std::wstring chosen;    // and as chosen; empty: the code page's text of the bytes
  UINT codePage;
};

const EncodingChoice kEncodingChoices[] = {
    {"AnsiOverUtf8", "caf\xC3\xA9", kCmdAnsi, 'A', L"caf\u00E9", L"", CP_ACP},
    {"OemOverAnsi", "\xE9t\xE9", kCmdOem, 'S', L"", L"", CP_OEMCP},
    {"Utf8OverAnsi", "\xE9t\xC3\xA9", kCmdUtf8, 'U', L"", L"\uFFFDt\u00E9", 0},
    {"Utf16LeOverUtf8Bom",
     "\xEF\xBB\xBF"
     "ab",
     kCmdUtf16LE, 'L', L"ab", L"\uBBEF\u61BF\uFFFD", 0},
    {"Utf16BeOverLeBom",
     std::string("\xFF\xFE"
                 "a\0",
                 4),
     kCmdUtf16BE, 'B', L"a", L"\uFFFE\u6100", 0},
    {"Utf8OverUtf16Bom",
     std::string("\xFF\xFE"
                 "a\0",
                 4),
     kCmdUtf8, 'U', L"a", L"\uFFFD\uFFFDa\u00B7", 0},
    {"AutoAfterAnsi", "caf\xC3\xA9", kCmdAuto, 'D', L"caf\u00E9", L"caf\u00E9", 0},
};

class ViewerEncoding : public ViewerPlugin, public ::testing::WithParamInterface<EncodingChoice> {};

TEST_P(ViewerEncoding, MenuCommandAndKeyReadTheFileAsChosenUntilAnotherFileOpens) {
  const EncodingChoice& c = GetParam();
  std::wstring detected = c.detected.empty() ? Decoded(CP_ACP, c.bytes) : c.detected;
  std::wstring chosen = c.chosen.empty() ? Decoded(c.codePage, c.bytes) : c.chosen;
  if (c.command != kCmdAuto) {
    ASSERT_NE(chosen, detected) << "the code pages read these bytes alike";
  }
  std::string path = Write("enc.txt", c.bytes);
  HWND w = Load(path);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(Shows(w, 0, detected));
  if (c.command == kCmdAuto) Key(w, 'A');
  SendMessageA(w, WM_COMMAND, c.command, 0);
  EXPECT_TRUE(Shows(w, 0, chosen)) << "by the menu's command";
  ASSERT_EQ(Open(w, path), 0);
  EXPECT_TRUE(Shows(w, 0, detected)) << "after ListOpnFile";
  if (c.command == kCmdAuto) Key(w, 'A');
  Key(w, c.key);
  EXPECT_TRUE(Shows(w, 0, chosen)) << "by the key";
  ThePlugin().close(w);
  w = Load(path);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(Shows(w, 0, detected)) << "after ListLoad";
  ThePlugin().close(w);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerEncoding, ::testing::ValuesIn(kEncodingChoices), pelltest::CaseName());

}  // namespace
