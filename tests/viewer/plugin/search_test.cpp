// ListSearchText(W) on a view: each match selected and scrolled into view,
// and case by the system's rules.
#include "plugin_fixture.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "case_name.h"

using namespace pelltest::plugin;

namespace {

std::string FindFile() {
  std::string s = "alpha betamax Beta gamma\nbeta BETA\n";
  for (int i = 2; i < 500; ++i) s += "filler " + std::to_string(i) + "\n";
  s += "bEtA\n" + std::string(400, '.') + "BeTa" + std::string(100, '.') + "\n";
  return s;
}

// One call of ListSearchTextW (or ListSearchText) on the same window, in
// order: what it returns, what is selected then, and the line it shows.
struct FindStep {
  const char* what;
  const wchar_t* text;
  int flags;
  bool found;
  const wchar_t* selected;
  int line;  // -1: not looked at
  int column;
  bool narrow;
};

const FindStep kFindSteps[] = {
    {"first", L"beta", lcs_findfirst, true, L"beta", 0, 6, false},
    {"first whole word", L"beta", lcs_findfirst | lcs_wholewords, true, L"Beta", 0, 14, false},
    {"next whole word", L"beta", lcs_wholewords, true, L"beta", 1, 0, false},
    {"next", L"beta", 0, true, L"BETA", 1, 5, false},
    {"next far down", L"beta", 0, true, L"bEtA", 500, 0, false},
    {"next far right", L"beta", 0, true, L"BeTa", 501, 400, false},
    {"no next after the last", L"beta", 0, false, L"BeTa", 501, 400, false},
    {"previous", L"beta", lcs_backwards, true, L"bEtA", 500, 0, false},
    {"first with case", L"BETA", lcs_findfirst | lcs_matchcase, true, L"BETA", 1, 5, false},
    {"first from the bottom", L"beta", lcs_findfirst | lcs_backwards, true, L"BeTa", 501, 400, false},
    {"not found", L"zeta", lcs_findfirst, false, L"BeTa", -1, 0, false},
    {"8-bit entry point", L"gamma", lcs_findfirst, true, L"gamma", 0, 19, true},
};

TEST_F(ViewerPlugin, FindSelectsEachMatchAndScrollsItIntoView) {
  const Plugin& p = ThePlugin();
  ASSERT_TRUE(p.search && p.searchW && p.command);
  HWND w = Load(Write("find.txt", FindFile()));
  ASSERT_NE(w, nullptr);
  for (const FindStep& step : kFindSteps) {
    SCOPED_TRACE(step.what);
    int result;
    if (step.narrow) {
      char narrow[64];
      WideCharToMultiByte(CP_ACP, 0, step.text, -1, narrow, sizeof narrow, nullptr, nullptr);
      result = p.search(w, narrow, step.flags);
    } else {
      result = p.searchW(w, const_cast<WCHAR*>(step.text), step.flags);
    }
    EXPECT_EQ(result, step.found ? LISTPLUGIN_OK : LISTPLUGIN_ERROR);
    EXPECT_EQ(Copied(w), step.selected);
    if (step.line < 0) continue;
    SCROLLINFO v = Bar(w, SB_VERT), h = Bar(w, SB_HORZ);
    EXPECT_LE(v.nPos, step.line);
    EXPECT_LT(step.line, v.nPos + int(v.nPage));
    // A few rows of the text around the match, where the file has them.
    const int lastLine = v.nMax, around = 3;
    EXPECT_GE(step.line - v.nPos, std::min(around, step.line)) << "rows above the match";
    EXPECT_GE(v.nPos + int(v.nPage) - 1 - step.line, std::min(around, lastLine - step.line)) << "rows below the match";
    EXPECT_LE(h.nPos, step.column);
    EXPECT_LE(step.column + 4, h.nPos + int(h.nPage));
  }
  EXPECT_GT(Highlighted(w), 0);
  ThePlugin().close(w);
}

// Case beyond ASCII by the system's rules, in each encoding of a file.
struct FindCase {
  friend void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::string bytes;
  const wchar_t* text;
  const wchar_t* found;
  UINT codePage;  // the ANSI code page the row needs; 0: any
};

std::string Le(const std::wstring& s) {
  std::string out = "\xFF\xFE";
  for (wchar_t c : s) out += std::string{char(c & 0xFF), char(c >> 8)};
  return out;
}

std::string Be(const std::wstring& s) {
  std::string out = "\xFE\xFF";
  for (wchar_t c : s) out += std::string{char(c >> 8), char(c & 0xFF)};
  return out;
}

const FindCase kFindCases[] = {
    {"Utf8Cyrillic", "x \xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2", L"\u043f\u0440\u0438\u0432\u0435\u0442",
     L"\u041f\u0420\u0418\u0412\u0415\u0422", 0},
    {"Utf16LeGreek", Le(L"abc \u03a3\u039f\u03a6\u0399\u0391"), L"\u03c3\u03bf\u03c6\u03b9\u03b1",
     L"\u03a3\u039f\u03a6\u0399\u0391", 0},
    {"Utf16BeCyrillic", Be(L"x \u0434\u043e\u043c"), L"\u0414\u041e\u041c", L"\u0434\u043e\u043c", 0},
    {"AnsiLatin", "the CAF\xC9", L"caf\u00e9", L"CAF\u00c9", 1252},
};

class ViewerPluginFind : public ViewerPlugin, public ::testing::WithParamInterface<FindCase> {};

TEST_P(ViewerPluginFind, IgnoresCaseByTheSystemsRules) {
  const FindCase& c = GetParam();
  if (c.codePage && GetACP() != c.codePage) GTEST_SKIP() << "needs code page " << c.codePage;
  HWND w = Load(Write(std::string(c.name) + ".txt", c.bytes));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(ThePlugin().searchW(w, const_cast<WCHAR*>(c.text), lcs_findfirst), LISTPLUGIN_OK);
  EXPECT_EQ(Copied(w), c.found);
  EXPECT_EQ(ThePlugin().searchW(w, const_cast<WCHAR*>(c.text), lcs_findfirst | lcs_matchcase), LISTPLUGIN_ERROR);
  ThePlugin().close(w);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerPluginFind, ::testing::ValuesIn(kFindCases), pelltest::CaseName());

}  // namespace

// Escape typed while a long search runs stops it, in either direction: it
// finds nothing, and the key goes no further (the host would close). The
// same search without the key finds the text, at the file's other end.
TEST_F(ViewerPlugin, EscapeStopsALongSearch) {
  HWND w = Load(Write("long.txt", "Needle\n" + Lines(1000000) + "needle\n"));
  ASSERT_NE(w, nullptr);
  const struct {
    const wchar_t* text;
    int flags;
  } searches[] = {{L"needle", lcs_findfirst | lcs_matchcase},
                  {L"Needle", lcs_findfirst | lcs_matchcase | lcs_backwards}};
  for (const auto& s : searches) {
    SCOPED_TRACE(s.flags);
    PostMessageW(w, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_EQ(ThePlugin().searchW(w, const_cast<WCHAR*>(s.text), s.flags), LISTPLUGIN_ERROR);
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_KEYDOWN, WM_KEYUP, PM_NOREMOVE));
    EXPECT_EQ(ThePlugin().searchW(w, const_cast<WCHAR*>(s.text), s.flags), LISTPLUGIN_OK);
  }
  ThePlugin().close(w);
}
