// The view's font: a Japanese one for Japanese text where the system has
// one, and one per DPI.
#include "plugin_fixture.h"

#include "Scoped.h"

using namespace pelltest::plugin;

namespace {

int CALLBACK FoundFont(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// Japanese text is drawn in a Japanese font where the system has one, else
// in the font of any other text.
TEST_F(ViewerPlugin, JapaneseTextTakesAJapaneseFontWhereThereIsOne) {
  auto charsetOf = [](HWND w) {
    scoped::WindowDc dc(w);
    scoped::Selection chosen(dc, reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0)));
    return GetTextCharset(dc);
  };
  HWND plain = Load(Write("plain.txt", "plain"));
  HWND kana = Load(Write("kana.txt", "\xE3\x81\x82\xE3\x81\x84"));
  ASSERT_TRUE(plain && kana);
  LOGFONTW want{};
  want.lfCharSet = SHIFTJIS_CHARSET;
  bool systemHasOne = false;
  {
    scoped::WindowDc dc(nullptr);
    EnumFontFamiliesExW(dc, &want, FoundFont, reinterpret_cast<LPARAM>(&systemHasOne), 0);
  }
  if (systemHasOne)
    EXPECT_EQ(charsetOf(kana), SHIFTJIS_CHARSET);
  else
    EXPECT_EQ(SendMessageA(kana, WM_GETFONT, 0, 0), SendMessageA(plain, WM_GETFONT, 0, 0));
  EXPECT_NE(charsetOf(plain), SHIFTJIS_CHARSET);
  // Another file in the same window: the font follows it.
  ASSERT_EQ(Open(kana, Write("plain2.txt", "plain")), LISTPLUGIN_OK);
  EXPECT_EQ(SendMessageA(kana, WM_GETFONT, 0, 0), SendMessageA(plain, WM_GETFONT, 0, 0));
  ThePlugin().close(kana);
  ThePlugin().close(plain);
}

TEST_F(ViewerPlugin, FontFollowsTheDpiAndIsKeptPerDpi) {
  HWND w = Load(Write("dpi.txt", Lines(200)));
  ASSERT_NE(w, nullptr);
  HFONT at96 = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0));
  ASSERT_NE(at96, nullptr);
  LOGFONTW lf{};
  ASSERT_TRUE(GetObjectW(at96, sizeof lf, &lf));
  {
    scoped::WindowDc screen(nullptr);
    EXPECT_EQ(lf.lfHeight, -MulDiv(10, GetDeviceCaps(screen, LOGPIXELSY), 72)) << "the font of old";
  }
  const UINT page = Bar(w, SB_VERT).nPage;

  SendMessageA(w, WM_DPICHANGED, MAKEWPARAM(144, 144), 0);
  HFONT at144 = reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0));
  ASSERT_NE(at144, at96);
  ASSERT_TRUE(GetObjectW(at144, sizeof lf, &lf));
  EXPECT_EQ(lf.lfHeight, -20);
  EXPECT_LT(Bar(w, SB_VERT).nPage, page) << "rows of the larger font";
  EXPECT_GT(Ink(w), 0);

  HWND second = Load(Write("dpi2.txt", "x"));
  ASSERT_NE(second, nullptr);
  SendMessageA(second, WM_DPICHANGED, MAKEWPARAM(144, 144), 0);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(second, WM_GETFONT, 0, 0)), at144) << "one font per DPI";
  ThePlugin().close(second);

  // The parent's change comes without a DPI: the window's own is asked.
  SendMessageA(w, 0x02E3 /* WM_DPICHANGED_AFTERPARENT */, 0, 0);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0)), at96);
  EXPECT_EQ(Bar(w, SB_VERT).nPage, page);
  SendMessageA(w, WM_DPICHANGED, MAKEWPARAM(144, 144), 0);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(w, WM_GETFONT, 0, 0)), at144);
  // The font of a window closed is still one to draw with.
  ThePlugin().close(w);
  EXPECT_TRUE(GetObjectW(at144, sizeof lf, &lf));
}

}  // namespace
