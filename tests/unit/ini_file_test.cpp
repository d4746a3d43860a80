/*
 * Checks reading and writing of settings in an INI file. The fixture points the global
 * g_iniFileName at a file in a folder of its own, and the calls that name no file work on that
 * one. Tests either write raw text and read it through the Ini functions, or write through them
 * and inspect the raw text.
 */
#include "VekIniFile.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps the \r\n pairs, which some checks search for.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is destroyed at the end of the statement, which closes the file before the
// Ini functions open it.
void WriteAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class IniFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The test's name keeps the folders of different tests apart. Leftovers are tolerated:
    // creating an existing folder just fails, and the old file is deleted below.
    folder_ = std::string(temp) + "pell_ini_" + std::to_string(GetCurrentProcessId()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    CreateDirectoryA(folder_.c_str(), nullptr);
    g_iniFileName = folder_ + "\\Pell.ini";
    DeleteFileA(g_iniFileName.c_str());
  }
  void TearDown() override {
    DeleteFileA(g_iniFileName.c_str());
    RemoveDirectoryA(folder_.c_str());
  }
  std::string folder_;
};

TEST_F(IniFile, MissingValuesGiveTheCallersDefaultExactly) {
  for (int32_t def : {0, -1, 200, INT_MIN, INT_MAX}) {
    EXPECT_EQ(IniReadInt("Win", "Left", def), def) << "no file";
  }
  WriteAll(g_iniFileName, "[Win]\nTop=5\n[Other]\nLeft=9\n");
  for (int32_t def : {0, -1, 200, INT_MIN}) {
    EXPECT_EQ(IniReadInt("Win", "Left", def), def) << "key absent";
    EXPECT_EQ(IniReadInt("Nope", "Top", def), def) << "section absent";
  }
}

// The default 77 is none of the values written, so a read that fell back to it would show.
TEST_F(IniFile, WrittenValuesReadBackAndAreDecimalText) {
  for (int32_t v : {0, 1, -1, 600, INT_MIN, INT_MAX}) {
    IniWriteInt("Win", "Left", v);
    EXPECT_EQ(IniReadInt("Win", "Left", 77), v);
    EXPECT_EQ(IniReadString("Win", "Left", "?"), std::to_string(v));
  }
}

TEST_F(IniFile, WritesAddAndReplaceKeysAndKeepEverythingElse) {
  WriteAll(g_iniFileName, "; a comment\r\n[Other]\r\nx=keep me\r\n[Win]\r\nLeft=1\r\nTop=2\r\n");
  IniWriteInt("Win", "Left", -30);
  IniWriteInt("Win", "Max", 1);
  std::string text = ReadAll(g_iniFileName);
  EXPECT_NE(text.find("; a comment"), std::string::npos) << text;
  EXPECT_NE(text.find("[Other]\r\nx=keep me"), std::string::npos) << text;
  EXPECT_NE(text.find("Left=-30"), std::string::npos) << text;
  EXPECT_NE(text.find("Top=2"), std::string::npos) << text;
  EXPECT_EQ(IniReadInt("Win", "Max", 0), 1);
  // The closing \r ties the search to the whole old line, which must be replaced and not joined by
  // a second Left.
  EXPECT_EQ(text.find("Left=1\r"), std::string::npos) << text;
}

TEST_F(IniFile, FirstWriteCreatesTheFile) {
  IniWriteInt("Win", "Width", 600);
  IniWriteInt("Win", "Height", 400);
  std::string text = ReadAll(g_iniFileName);
  EXPECT_NE(text.find("[Win]"), std::string::npos) << text;
  EXPECT_NE(text.find("Width=600"), std::string::npos) << text;
  EXPECT_NE(text.find("Height=400"), std::string::npos) << text;
}

// The default of 200 stands in for an absent key, not for a bad value: even the empty B gives 0,
// and "12 x" is not cut to 12. A dollar sign marks hexadecimal, so $1F is 1 * 16 + 15 = 31, and a
// minus may precede it.
TEST_F(IniFile, ValuesThatAreNoIntegerReadAsZero) {
  WriteAll(g_iniFileName, "[Win]\nA=abc\nB=\nC=12 x\nD=$1F\nE=-$10\n");
  EXPECT_EQ(IniReadInt("Win", "A", 200), 0);
  EXPECT_EQ(IniReadInt("Win", "B", 200), 0);
  EXPECT_EQ(IniReadInt("Win", "C", 200), 0);
  EXPECT_EQ(IniReadInt("Win", "D", 200), 31);
  EXPECT_EQ(IniReadInt("Win", "E", 200), -16);
}

// An empty section or key is not treated as absent: the text is empty despite the default, and the
// integer is 0, as for other text that is no number.
TEST_F(IniFile, EmptySectionOrKeyGivesEmptyTextWithoutTheDefault) {
  WriteAll(g_iniFileName, "[Win]\nLeft=5\n");
  EXPECT_EQ(IniReadString("", "Left", "dflt"), "");
  EXPECT_EQ(IniReadString("Win", "", "dflt"), "");
  EXPECT_EQ(IniReadInt("", "Left", 200), 0);
  EXPECT_EQ(IniReadInt("Win", "", 200), 0);
  // Names the file explicitly, which must reach the same value as the global does.
  EXPECT_EQ(IniReadString("Win", "Left", "", g_iniFileName), "5");
}

TEST_F(IniFile, LongValuesComeBackCutTo2047Characters) {
  std::string value(3000, 'v');
  WriteAll(g_iniFileName, "[Win]\nK=" + value + "\n");
  EXPECT_EQ(IniReadString("Win", "K", ""), value.substr(0, 2047));
}

// The write neither throws nor creates the folder, so the read that follows finds no file and
// returns its default. TearDown can still remove the test's folder, since nothing was added to it.
TEST_F(IniFile, WriteIntoAMissingFolderIsSwallowed) {
  g_iniFileName = folder_ + "\\no such folder\\Pell.ini";
  IniWriteInt("Win", "Left", 5);
  EXPECT_EQ(IniReadInt("Win", "Left", 200), 200);
  EXPECT_EQ(GetFileAttributesA((folder_ + "\\no such folder").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
