// Reading a file in a code page chosen by name: the text shown, found
// (case folded by that code page) and copied, and the menu's rows.
#include "plugin_fixture.h"

#include <ostream>
#include <string>

#include "Commands.h"
#include "case_name.h"

using namespace pelltest::plugin;
using namespace pell::viewer;

namespace {

struct PageCase {
  friend void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  UINT id;
  std::string bytes;
  const wchar_t* text;    // the bytes read in that code page
  const wchar_t* search;  // found without matching case
  const wchar_t* found;   // the match as copied
};

const PageCase kPages[] = {
    {"ShiftJis", 932, "\x93\xFA\x96\x7B\x8C\xEA", L"\u65E5\u672C\u8A9E", L"\u672C\u8A9E", L"\u672C\u8A9E"},
    {"Gbk", 936, "\xD6\xD0\xCE\xC4", L"\u4E2D\u6587", L"\u6587", L"\u6587"},
    {"Korean", 949, "\xC7\xD1\xB1\xB9", L"\uD55C\uAD6D", L"\uAD6D", L"\uAD6D"},
    {"Big5", 950, "\xA4\xA4\xA4\xE5", L"\u4E2D\u6587", L"\u6587", L"\u6587"},
    {"Cyrillic", 1251, "\xCF\xF0\xE8\xE2\xE5\xF2", L"\u041F\u0440\u0438\u0432\u0435\u0442",
     L"\u043F\u0440\u0438\u0432\u0435\u0442", L"\u041F\u0440\u0438\u0432\u0435\u0442"},
    {"Koi8R", 20866, "\xF0\xD2\xC9\xD7\xC5\xD4", L"\u041F\u0440\u0438\u0432\u0435\u0442", L"\u0412\u0415\u0422",
     L"\u0432\u0435\u0442"},
    {"Greek", 1253, "\xC1\xE8\xDE\xED\xE1", L"\u0391\u03B8\u03AE\u03BD\u03B1", L"\u0398\u0389\u039D",
     L"\u03B8\u03AE\u03BD"},
    {"Iso8859Cyrillic", 28595, "\xBF\xE0\xD8\xD2\xD5\xE2", L"\u041F\u0440\u0438\u0432\u0435\u0442",
     L"\u043F\u0440\u0438\u0432\u0435\u0442", L"\u041F\u0440\u0438\u0432\u0435\u0442"},
};

class ViewerCodePage : public ViewerPlugin, public ::testing::WithParamInterface<PageCase> {};

TEST_P(ViewerCodePage, IsShownFoundAndCopiedInTheCodePageChosen) {
  const PageCase& c = GetParam();
  if (!IsValidCodePage(c.id)) GTEST_SKIP() << "the system lacks code page " << c.id;
  HWND w = Load(Write("page.txt", c.bytes));
  ASSERT_NE(w, nullptr);
  ASSERT_FALSE(Shows(w, 0, c.text)) << "read so already";
  SendMessageW(w, WM_COMMAND, kCmdCodePage + c.id, 0);
  EXPECT_TRUE(Shows(w, 0, c.text));
  ASSERT_EQ(ThePlugin().searchW(w, const_cast<wchar_t*>(c.search), lcs_findfirst), LISTPLUGIN_OK);
  EXPECT_EQ(Copied(w), c.found);
  // Another file is read as it says again.
  ASSERT_EQ(Open(w, Write("page2.txt", c.bytes)), LISTPLUGIN_OK);
  EXPECT_FALSE(Shows(w, 0, c.text));
  ThePlugin().close(w);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerCodePage, ::testing::ValuesIn(kPages), pelltest::CaseName());

// A command of no named code page, or of one the system lacks, reads
// nothing anew.
TEST_F(ViewerPlugin, CommandsOfNoNamedCodePageChangeNothing) {
  HWND w = Load(Write("none.txt", "caf\xE9"));
  ASSERT_NE(w, nullptr);
  std::wstring shown(L"caf\u00E9");
  ASSERT_TRUE(Shows(w, 0, shown));
  for (UINT id : {1u, 437u, 850u, 65001u}) {
    SendMessageW(w, WM_COMMAND, kCmdCodePage + id, 0);
    EXPECT_TRUE(Shows(w, 0, shown)) << id;
  }
  ThePlugin().close(w);
}

}  // namespace
