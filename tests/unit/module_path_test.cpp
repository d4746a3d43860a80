#include "ModulePath.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::string g_path;
std::wstring g_widePath;

template <typename Char>
const std::basic_string<Char>& Path() {
  if constexpr (sizeof(Char) == 1) {
    return g_path;
  } else {
    return g_widePath;
  }
}

// The two ways the platform reports a cut path: older systems fill the
// whole buffer without a terminating zero, newer ones cut one character
// earlier and terminate; both answer the buffer's size.
template <typename Char>
unsigned long CutWithoutZero(Char* buffer, unsigned long size) {
  const auto& path = Path<Char>();
  unsigned long n = path.size() < size ? path.size() : size;
  memcpy(buffer, path.data(), n * sizeof(Char));
  if (n < size) buffer[n] = 0;
  return n;
}

template <typename Char>
unsigned long CutWithZero(Char* buffer, unsigned long size) {
  const auto& path = Path<Char>();
  if (path.size() < size) {
    memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(Char));
    return path.size();
  }
  memcpy(buffer, path.data(), (size - 1) * sizeof(Char));
  buffer[size - 1] = 0;
  return size;
}

template <typename Char>
unsigned long Fails(Char*, unsigned long) {
  return 0;
}

TEST(WholeModulePath, NeverReturnsACutPath) {
  for (size_t length : {10u, 259u, 260u, 261u, 262u, 521u, 522u, 700u, 5000u}) {
    g_path = "C:\\" + std::string(length - 3, 'd');
    EXPECT_EQ(WholeModulePath(CutWithoutZero<char>), g_path) << length;
    EXPECT_EQ(WholeModulePath(CutWithZero<char>), g_path) << length;
    // UTF-16 paths go by units: a path of Greek letters as long.
    g_widePath = L"C:\\" + std::wstring(length - 3, L'\u03A9');
    EXPECT_EQ(WholeModulePath(CutWithoutZero<wchar_t>), g_widePath) << length;
    EXPECT_EQ(WholeModulePath(CutWithZero<wchar_t>), g_widePath) << length;
  }
}

TEST(WholeModulePath, AFailedQueryGivesNothing) {
  EXPECT_EQ(WholeModulePath(Fails<char>), "");
  EXPECT_EQ(WholeModulePath(Fails<wchar_t>), L"");
}

}  // namespace
