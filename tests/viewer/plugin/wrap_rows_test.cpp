// Wrapped rows: switched by the host, the W key and the load flag, one huge
// line wrapped, and rows counted anew after another encoding or the hex view.
#include "plugin_fixture.h"

#include <string>

#include "window_query.h"

using namespace pelltest::plugin;

namespace {

// Rows when wrapped at the window's width: a line of 1000 cells, and a short one.
int WrappedRows(int cols) { return (1000 + cols - 1) / cols + 1; }

TEST_F(ViewerPlugin, WrapFollowsNewParamsTheWKeyAndTheLoadFlag) {
  std::string path = Write("wide.txt", std::string(1000, 'x') + "\nshort\n");
  HWND w = Load(path);
  ASSERT_NE(w, nullptr);
  const int cols = int(Bar(w, SB_HORZ).nPage);
  ASSERT_GT(cols, 1);
  struct {
    const char* what;
    bool newParams;
    bool wrapped;
  } steps[] = {{"lc_newparams with wrap", true, true},
               {"lc_newparams without", true, false},
               {"W", false, true},
               {"W again", false, false}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.newParams)
      EXPECT_EQ(ThePlugin().command(w, lc_newparams, step.wrapped ? lcp_wraptext : 0), LISTPLUGIN_OK);
    else
      Key(w, 'W');
    EXPECT_EQ(Bar(w, SB_VERT).nMax + 1, step.wrapped ? WrappedRows(cols) : 2);
    EXPECT_EQ(Bar(w, SB_HORZ).nMax, step.wrapped ? 0 : 999);
  }
  ThePlugin().close(w);

  w = Load(path, lcp_forceshow | lcp_wraptext);
  ASSERT_NE(w, nullptr);
  SCROLLINFO v = Bar(w, SB_VERT);
  EXPECT_EQ(v.nMax + 1, WrappedRows(cols));
  // Line-exact in rows: the end shows the last rows, and the short line.
  Key(w, VK_END, true);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, LastPageStart(Bar(w, SB_VERT)));
  EXPECT_EQ(ThePlugin().searchW(w, const_cast<WCHAR*>(L"short"), lcs_findfirst), LISTPLUGIN_OK);
  EXPECT_EQ(Copied(w), L"short");
  KeyWith(w, VK_HOME, true, true);
  KeyWith(w, VK_RIGHT, true, false);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, 0) << "the caret went to the first row";
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, WrappedHugeLineScrollsToItsLastRow) {
  std::string path = Write("oneline.txt", std::string(4 << 20, 'x'));
  HWND w = Load(path);
  ASSERT_NE(w, nullptr);
  const int cols = int(Bar(w, SB_HORZ).nPage);
  ThePlugin().close(w);
  w = Load(path, lcp_forceshow | lcp_wraptext);
  ASSERT_NE(w, nullptr);
  SCROLLINFO v = Bar(w, SB_VERT);
  EXPECT_EQ(v.nMax + 1, ((4 << 20) + cols - 1) / cols);
  Key(w, VK_END, true);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, LastPageStart(Bar(w, SB_VERT)));
  EXPECT_GT(Ink(w), 0);
  Key(w, VK_PRIOR);
  EXPECT_GT(Ink(w), 0);
  Key(w, VK_HOME, true);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, 0);
  ThePlugin().close(w);
}

// Wrapped rows are those of the text shown: after another encoding or a
// trip through the hex view they are counted anew, and the top stays on its
// line.
TEST_F(ViewerPlugin, WrappedRowsFollowTheEncodingAndTheHexView) {
  // Read as UTF-16, these line ends pair up into 1000 characters of one line.
  HWND w = Load(Write("ends.txt", std::string(2000, '\n')), lcp_forceshow | lcp_wraptext);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 1999);
  RECT rc = pelltest::ClientRect(w);
  const int cols = rc.right / CellOf(w).cx;
  ASSERT_GT(cols, 1);
  Key(w, 'L');
  EXPECT_EQ(Bar(w, SB_VERT).nMax + 1, (1000 + cols - 1) / cols) << "rows of the UTF-16 text";
  ThePlugin().close(w);

  // Lines of two rows each: the 50th line starts at row 100, and on a row of
  // the hex view, which keeps the top to 16 bytes.
  ASSERT_GE(cols, 16);
  std::string two(size_t((cols + 1) / 16 + 1) * 16 - 1, 'x');
  std::string text;
  for (int i = 0; i < 200; ++i) text += two + "\n";
  w = Load(Write("two.txt", text), lcp_forceshow | lcp_wraptext);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(Bar(w, SB_VERT).nMax, 399);
  for (int i = 0; i < 100; ++i) SendMessageA(w, WM_VSCROLL, SB_LINEDOWN, 0);
  ASSERT_EQ(Bar(w, SB_VERT).nPos, 100);
  Key(w, 'H');
  Key(w, 'H');
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 399);
  EXPECT_EQ(Bar(w, SB_VERT).nPos, 100) << "the top on the same line";
  ThePlugin().close(w);
}

// A narrower window wraps every row anew, and draws every row anew: a
// shrinking child uncovers nothing that the system would have it repaint.
TEST_F(ViewerPlugin, NarrowerWrappedViewDrawsItsRowsAnew) {
  std::string line;
  for (int i = 0; i < 400; ++i) line += char('a' + i % 26);
  HWND w = Load(Write("letters.txt", line + "\n"), lcp_forceshow | lcp_wraptext);
  ASSERT_NE(w, nullptr);
  UpdateWindow(w);
  const int cell = CellOf(w).cx;
  const int cols = pelltest::ClientRect(w).right / cell;
  RECT outer;
  GetWindowRect(w, &outer);
  MoveWindow(w, 0, 0, outer.right - outer.left - 10 * cell, outer.bottom - outer.top, TRUE);
  const int narrow = pelltest::ClientRect(w).right / cell;
  ASSERT_LT(narrow, cols);
  std::wstring second;
  for (int i = narrow; i < 2 * narrow; ++i) second += wchar_t('a' + i % 26);
  EXPECT_TRUE(Shows(w, 1, second)) << "the second row starts at column " << narrow;
  ThePlugin().close(w);
}

}  // namespace
