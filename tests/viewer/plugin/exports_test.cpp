// ListLoad and ListOpnFile with files that are empty, cannot be read, or
// take the place of the one shown.
#include "plugin_fixture.h"

#include <string>

using namespace pelltest::plugin;

namespace {

TEST_F(ViewerPlugin, EmptyFileLoadsAndShowsNothing) {
  HWND w = Load(Write("empty.txt", ""));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 0);
  EXPECT_EQ(Bar(w, SB_HORZ).nMax, 0);
  EXPECT_EQ(Ink(w), 0);
  ThePlugin().close(w);
}

TEST_F(ViewerPlugin, UnreadableFileGivesNoWindow) {
  Write("locked.txt", "secret");
  HANDLE lock = CreateFileA((dir_ + "locked.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  CreateDirectoryA((dir_ + "folder").c_str(), nullptr);
  for (std::string path : {dir_ + "missing.txt", dir_ + "folder", dir_ + "locked.txt"}) {
    EXPECT_EQ(Load(path), nullptr) << path;
  }
  CloseHandle(lock);
  EXPECT_EQ(Children(), 0);
}

// A host started without a file passes an empty name.
TEST_F(ViewerPlugin, AnEmptyNameOpensAViewThatSaysHowToOpenAFile) {
  const std::wstring hint = L"Drop a file here, or press Ctrl+O to open one.";
  auto loadW =
      reinterpret_cast<ListLoadWProc*>(reinterpret_cast<void*>(GetProcAddress(ThePlugin().module, "ListLoadW")));
  ASSERT_NE(loadW, nullptr);
  WCHAR none[] = L"";
  for (HWND w : {Load(""), loadW(parent_, none, lcp_forceshow)}) {
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Bar(w, SB_VERT).nMax, 0);
    EXPECT_TRUE(Shows(w, 0, hint));
    // The first file opened takes the hint's place, an empty one too.
    EXPECT_EQ(Open(w, Write("empty.txt", "")), 0);
    EXPECT_FALSE(Shows(w, 0, hint));
    EXPECT_EQ(Ink(w), 0);
    ThePlugin().close(w);
  }
  EXPECT_EQ(Children(), 0);
}

TEST_F(ViewerPlugin, OpnFileReplacesTheContentInTheSameWindow) {
  std::string many = Write("many.txt", Lines(1000));
  std::string three = Write("three.txt", "a\nbb\nccc");
  std::string empty = Write("empty.txt", "");
  HWND w = Load(many);
  ASSERT_NE(w, nullptr);
  Key(w, VK_NEXT);
  ASSERT_GT(Bar(w, SB_VERT).nPos, 0);

  EXPECT_EQ(Open(w, three), 0);
  EXPECT_TRUE(IsWindow(w));
  EXPECT_EQ(Children(), 1);
  SCROLLINFO v = Bar(w, SB_VERT);
  EXPECT_EQ(v.nMax, 2);
  EXPECT_EQ(v.nPos, 0);
  EXPECT_EQ(Bar(w, SB_HORZ).nMax, 2);
  int inkThree = Ink(w);
  EXPECT_GT(inkThree, 0);

  // A file that cannot be read leaves the shown one in place.
  EXPECT_NE(Open(w, dir_ + "missing.txt"), 0);
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 2);
  EXPECT_EQ(Ink(w), inkThree);

  EXPECT_EQ(Open(w, empty), 0);
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 0);
  EXPECT_EQ(Ink(w), 0);

  EXPECT_EQ(Open(w, many), 0);
  EXPECT_EQ(Bar(w, SB_VERT).nMax, 999);
  ThePlugin().close(w);
}

}  // namespace
