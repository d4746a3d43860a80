#include "ModulePath.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

std::string g_path;

// The two ways the platform reports a cut path: older systems fill the
// whole buffer without a terminating zero, newer ones cut one character
// earlier and terminate; both answer the buffer's size.
unsigned long CutWithoutZero(char* buffer, unsigned long size) {
  unsigned long n = g_path.size() < size ? g_path.size() : size;
  memcpy(buffer, g_path.data(), n);
  if (n < size) buffer[n] = 0;
  return n;
}

unsigned long CutWithZero(char* buffer, unsigned long size) {
  if (g_path.size() < size) {
    memcpy(buffer, g_path.c_str(), g_path.size() + 1);
    return g_path.size();
  }
  memcpy(buffer, g_path.data(), size - 1);
  buffer[size - 1] = 0;
  return size;
}

unsigned long Fails(char*, unsigned long) { return 0; }

TEST(WholeModulePath, NeverReturnsACutPath) {
  for (size_t length : {10u, 259u, 260u, 261u, 262u, 521u, 522u, 700u, 5000u}) {
    g_path = "C:\\" + std::string(length - 3, 'd');
    EXPECT_EQ(WholeModulePath(CutWithoutZero), g_path) << length;
    EXPECT_EQ(WholeModulePath(CutWithZero), g_path) << length;
  }
}

TEST(WholeModulePath, AFailedQueryGivesNothing) { EXPECT_EQ(WholeModulePath(Fails), ""); }

}  // namespace
