#include "PathText.h"

#include <gtest/gtest.h>

namespace {

TEST(FolderOf, CutsAfterTheLastSeparator) {
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {
      {"C:\\Tools\\PellLoader.exe", "C:\\Tools\\"},
      {"C:\\a/b\\c/PellLoader.exe", "C:\\a/b\\c/"},
      {"C:PellLoader.exe", "C:"},
      {"\\\\server\\share\\p.exe", "\\\\server\\share\\"},
      {"PellLoader.exe", ""},
      {"", ""},
      {"C:\\Tools\\", "C:\\Tools\\"},
      {"a:b\\c:d", "a:b\\c:"},
  };
  for (const auto& c : cases) EXPECT_EQ(form::FolderOf(c.path), c.folder) << c.path;
}

}  // namespace
