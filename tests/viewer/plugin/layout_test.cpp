// Rows and scroll ranges: tabs, files that are no text, one huge line, and
// files larger than what ListLoad indexes, whose ranges grow while shown.
#include "plugin_fixture.h"

#include <string>

#include "case_name.h"

using namespace pelltest::plugin;

namespace {

TEST_F(ViewerPlugin, TabsWidenTheHorizontalRangeOnceShown) {
  HWND w = Load(Write("tabs.txt", "\t\t\tx\nab"));
  ASSERT_NE(w, nullptr);
  UpdateWindow(w);
  EXPECT_EQ(Bar(w, SB_HORZ).nMax, 24);
  ThePlugin().close(w);
}

// Text that is no text at all, and a single line far wider than the window:
// each paints, scrolls to its last page and its last columns, still
// answers, and shows the same first page again once scrolled back.
struct HostileFile {
  const char* name;
  const char* file;
  std::string bytes;
  bool shows;  // whether the first page holds any ink
};

const HostileFile kHostileFiles[] = {
    {"Binary", "binary.bin", Binary(), true},
    {"OddUtf16", "odd16.txt",
     std::string("\xFF\xFE"
                 "a\0\n\0\x3D\xD8z",
                 9),
     true},
    {"BomAlone", "bom.txt", "\xEF\xBB\xBF", false},
    {"OneLineOf4MiB", "oneline.txt", std::string(4 << 20, 'x'), true},
};

class ViewerPluginHostile : public ViewerPlugin, public ::testing::WithParamInterface<HostileFile> {};

TEST_P(ViewerPluginHostile, PaintsScrollsToBothEndsAndStillAnswers) {
  const HostileFile& c = GetParam();
  HWND w = Load(Write(c.file, c.bytes));
  ASSERT_NE(w, nullptr);
  const int firstPage = Ink(w);
  EXPECT_EQ(firstPage > 0, c.shows) << firstPage;

  Key(w, VK_END, true);
  SCROLLINFO v = Bar(w, SB_VERT);
  EXPECT_EQ(v.nPos, LastPageStart(v)) << "Ctrl+End";
  EXPECT_EQ(Ink(w) > 0, c.shows) << "the last page";
  Key(w, VK_END);
  SCROLLINFO h = Bar(w, SB_HORZ);
  EXPECT_EQ(h.nPos, LastPageStart(h)) << "End";
  EXPECT_GE(Ink(w), 0) << "the last columns";
  EXPECT_NE(SendMessageA(w, WM_GETFONT, 0, 0), 0) << "the window no longer answers";

  Key(w, VK_HOME, true);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, 0);
  EXPECT_EQ(Bar(w, SB_HORZ).nPos, 0);
  EXPECT_EQ(Ink(w), firstPage) << "the first page shows otherwise once scrolled back";
  ThePlugin().close(w);
  EXPECT_FALSE(IsWindow(w));
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerPluginHostile, ::testing::ValuesIn(kHostileFiles), pelltest::CaseName());

// The horizontal range may grow with the index; End goes to the true end
// right away.
TEST_F(ViewerPlugin, EndReachesTheLastColumnsOfOneHugeLine) {
  const int width = 4 << 20;
  HWND w = Load(Write("oneline.txt", std::string(width, 'x')));
  ASSERT_NE(w, nullptr);
  EXPECT_LE(Bar(w, SB_HORZ).nMax, width - 1);
  Key(w, VK_END);
  SCROLLINFO h = Bar(w, SB_HORZ);
  EXPECT_EQ(h.nMax, width - 1);
  EXPECT_EQ(h.nPos, width - int(h.nPage));
  EXPECT_GT(Ink(w), 0);
  ThePlugin().close(w);
}

// The ranges of a file larger than what ListLoad indexes only grow, up to
// the true ones; every far end is the true one right away.
struct FarEnd {
  const char* what;
  UINT msg;
  WPARAM wp;
  bool ctrl;
};

const FarEnd kFarEnds[] = {
    {"Ctrl+End", WM_KEYDOWN, VK_END, true},
    {"bar to the bottom", WM_VSCROLL, SB_BOTTOM, false},
};

TEST_F(ViewerPluginLazy, FarEndRightAfterListLoadIsTheTrueLastLine) {
  std::string big = Write("big.txt", Lines(kLazyLines, "\r\n"));
  for (const FarEnd& end : kFarEnds) {
    SCOPED_TRACE(end.what);
    HWND w = Load(big);
    ASSERT_NE(w, nullptr);
    ASSERT_LT(Bar(w, SB_VERT).nMax, kLazyLines - 1) << "the whole file indexed by ListLoad: nothing lazy to test";
    Send(w, end.msg, end.wp, end.ctrl);
    SCROLLINFO v = Bar(w, SB_VERT);
    EXPECT_EQ(v.nMax, kLazyLines - 1);
    EXPECT_EQ(v.nPos, kLazyLines - int(v.nPage));
    EXPECT_GT(Ink(w), 0);
    ThePlugin().close(w);
  }
}

TEST_F(ViewerPluginLazy, ScrollRangeGrowsToTheLineCountAndNeverPastIt) {
  // The longest line comes last, so the horizontal range grows too.
  const int widest = 700;
  HWND w = Load(Write("big.txt", Lines(kLazyLines) + std::string(widest, 'w')));
  ASSERT_NE(w, nullptr);
  const int n = kLazyLines + 1;
  SCROLLINFO v = Bar(w, SB_VERT);
  EXPECT_GT(v.nMax + 1, int(v.nPage)) << "not even a screen known";
  EXPECT_LT(v.nMax, n - 1);
  EXPECT_LT(Bar(w, SB_HORZ).nMax, widest - 1);
  int seen = v.nMax, shrank = 0, beyond = 0;
  // Paging down meanwhile shows the lines there, at their true places.
  Key(w, VK_NEXT);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, int(v.nPage));
  EXPECT_TRUE(PumpUntil([&] {
    int now = Bar(w, SB_VERT).nMax;
    if (now < seen) ++shrank;
    if (now > n - 1) ++beyond;
    seen = now;
    return now == n - 1;
  })) << "the range stopped at "
      << seen;
  EXPECT_EQ(shrank, 0);
  EXPECT_EQ(beyond, 0);
  EXPECT_TRUE(PumpUntil([&] { return Bar(w, SB_HORZ).nMax == widest - 1; }));
  EXPECT_EQ(Bar(w, SB_VERT).nPos, int(v.nPage));
  ThePlugin().close(w);
}

TEST_F(ViewerPluginLazy, RowsPastAHugeFirstLineAppearOnceTheIndexReachesThem) {
  HWND w = Load(Write("huge-then-short.txt", std::string(9 << 20, 'x') + "\n" + Lines(40)));
  ASSERT_NE(w, nullptr);
  EXPECT_GT(RowInk(w, 0), 0);
  EXPECT_TRUE(PumpUntil([&] { return Bar(w, SB_VERT).nMax == 40; }));
  for (int row = 1; row < 4; ++row) EXPECT_GT(RowInk(w, row), 0) << "row " << row;
  ThePlugin().close(w);
}

TEST_F(ViewerPluginLazy, ANewFileTakesOverFromAnIndexStillGrowing) {
  std::string big = Write("big.txt", Lines(kLazyLines));
  HWND replaced = Load(big), witness = Load(big);
  ASSERT_NE(replaced, nullptr);
  ASSERT_NE(witness, nullptr);
  EXPECT_EQ(Open(replaced, Write("three.txt", "a\nbb\nccc")), 0);
  // By the time the other view's index is whole, the replaced one's old
  // steps would have run too.
  EXPECT_TRUE(PumpUntil([&] { return Bar(witness, SB_VERT).nMax == kLazyLines - 1; }));
  EXPECT_EQ(Bar(replaced, SB_VERT).nMax, 2);
  EXPECT_EQ(Bar(replaced, SB_HORZ).nMax, 2);
  // Closing a view whose index grows leaves nothing behind that runs.
  EXPECT_EQ(Open(replaced, big), 0);
  ThePlugin().close(witness);
  EXPECT_TRUE(PumpUntil([&] { return Bar(replaced, SB_VERT).nMax == kLazyLines - 1; }));
  ThePlugin().close(replaced);
  EXPECT_EQ(Children(), 0);
}

// Right after the load only the first part of a big file is indexed: what
// needs every line gets them all.
TEST_F(ViewerPlugin, WrapSelectAllAndFindRightAfterTheLoadSeeTheWholeFile) {
  const std::string text = Lines(100000, "\r\n") + "last words";
  const std::string path = Write("big.txt", text);
  HWND w = Load(path);
  ASSERT_NE(w, nullptr);
  ThePlugin().command(w, lc_newparams, lcp_wraptext);
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 100000) << "rows of every line";
  ThePlugin().close(w);

  w = Load(path);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(ThePlugin().command(w, lc_selectall, 0), LISTPLUGIN_OK);
  std::wstring copied = Copied(w);
  EXPECT_EQ(copied.size(), text.size());
  EXPECT_EQ(copied.substr(copied.size() - 10), L"last words");
  ThePlugin().close(w);

  w = Load(path);
  ASSERT_NE(w, nullptr);
  wchar_t words[] = L"last words";
  EXPECT_EQ(ThePlugin().searchW(w, words, lcs_findfirst), LISTPLUGIN_OK);
  SCROLLINFO v = Bar(w, SB_VERT);
  EXPECT_EQ(v.nMax, 100000);
  EXPECT_EQ(v.nPos + int(v.nPage), 100001) << "the last line in view";
  ThePlugin().close(w);
}

}  // namespace
