// The [Pell2] settings kept: the mode and the wrap the user chose, read at
// the next load; names and files that are no settings.
#include "plugin_fixture.h"

#include <cstring>
#include <ostream>
#include <string>

#include "Commands.h"
#include "case_name.h"

using namespace pelltest::plugin;
using namespace pell::viewer;

namespace {

// Each test gets its own settings path, but SetUp does not hand it to the plugin: a test calls
// SetIni itself, and so decides when the file counts. The readers below go to the file, not to a
// window, and so tell what was written from what a view merely shows.
class ViewerSettingsTest : public ViewerPlugin {
 protected:
  void SetUp() override {
    ViewerPlugin::SetUp();
    ini_ = FreshIni();
  }
  // The default of -1 comes back as an unsigned number, and the cast makes it -1 again: a key
  // never written is told from a stored 0 or 1.
  int Mode() const { return int(GetPrivateProfileIntA("Pell2", "Mode", -1, ini_.c_str())); }
  int Wrap() const { return int(GetPrivateProfileIntA("Pell2", "Wrap", -1, ini_.c_str())); }
  bool IniExists() const { return GetFileAttributesA(ini_.c_str()) != INVALID_FILE_ATTRIBUTES; }
  std::string ini_;
};

TEST_F(ViewerSettingsTest, TheModeChosenIsWrittenAndReadAtTheNextLoad) {
  std::string text = Lines(60);
  std::string path = Write("set.txt", text);
  std::string binary = Write("set.bin", Binary());
  SetIni(ini_);
  // The binary file opens in hex by itself. Hex that the user did not ask for must leave no file
  // behind.
  HWND w = Load(binary);
  ASSERT_NE(w, nullptr);
  ThePlugin().close(w);
  EXPECT_FALSE(IniExists()) << "written without a change by the user";

  w = Load(path);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(InHex(w, text.size()));
  Key(w, 'H');
  // Read before the close: the key itself writes the mode, not the end of the window.
  EXPECT_EQ(Mode(), 1);
  ThePlugin().close(w);

  w = Load(path);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(InHex(w, text.size())) << "the mode read back";
  Key(w, 'H');
  EXPECT_EQ(Mode(), 0);
  // The same window takes the file again, now with 0 stored, and so returns to text.
  ASSERT_EQ(Open(w, path), 0);
  EXPECT_FALSE(InHex(w, text.size()));
  ThePlugin().close(w);

  // Without a settings file nothing is kept.
  SetIni("");
  w = Load(path);
  ASSERT_NE(w, nullptr);
  Key(w, 'H');
  ThePlugin().close(w);
  w = Load(path);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(InHex(w, text.size()));
  ThePlugin().close(w);
  // ini_ still holds the 0 of the second H. Had the last H been written there, this would read 1.
  EXPECT_EQ(Mode(), 0);
}

// A change the user did not see is kept for no later file: a file that is
// no text shows in hex whatever was chosen, and rows of bytes do not wrap.
TEST_F(ViewerSettingsTest, ChangesTheUserDidNotSeeAreNotKept) {
  std::string text = Lines(60);
  std::string path = Write("seen.txt", text);
  std::string bytes = Binary();
  std::string binary = Write("seen.bin", bytes);
  SetIni(ini_);
  HWND w = Load(binary);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(InHex(w, bytes.size()));
  // The first H leaves hex for text, the second returns to it. The view ends as it began, so the
  // user has chosen nothing that a text file should follow.
  Key(w, 'H');
  EXPECT_FALSE(InHex(w, bytes.size()));
  Key(w, 'H');
  EXPECT_TRUE(InHex(w, bytes.size()));
  Key(w, 'W');
  ThePlugin().close(w);
  // Only 1 is ruled out: a missing key (-1) and a stored 0 both let the next text file open as
  // text.
  EXPECT_NE(Mode(), 1) << "hex, text and hex again kept as the user's choice";
  EXPECT_NE(Wrap(), 1) << "W in the hex view kept as the user's choice";

  w = Load(path);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(InHex(w, text.size())) << "a text file after a binary one";
  ThePlugin().close(w);
}

TEST_F(ViewerSettingsTest, WrapChosenByTheUserIsWrittenAndReadAtTheNextLoad) {
  std::string path = Write("wide.txt", std::string(5000, 'x'));
  // nMax is the last row's index. The 5000 cells are one row unwrapped, so it is 0; wrapped in a
  // window narrower than that they fill several, so it is above 0.
  auto wrapped = [](HWND w) { return Bar(w, SB_VERT).nMax > 0; };
  SetIni(ini_);
  HWND w = Load(path);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(wrapped(w));
  // The host's flag is the host's: nothing is written for it.
  ThePlugin().command(w, lc_newparams, lcp_wraptext);
  EXPECT_TRUE(wrapped(w));
  EXPECT_FALSE(IniExists());
  // The host's wrap is taken off first, since W toggles: with it still on, the key would turn
  // wrapping off and store 0.
  ThePlugin().command(w, lc_newparams, 0);
  Key(w, 'W');
  EXPECT_TRUE(wrapped(w));
  EXPECT_EQ(GetPrivateProfileIntA("Pell2", "Wrap", -1, ini_.c_str()), 1);
  ThePlugin().close(w);

  w = Load(path);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(wrapped(w)) << "the wrap read back";
  // The menu command toggles the same stored setting as the key, here from the 1 read back to 0.
  SendMessageA(w, WM_COMMAND, kCmdWrap, 0);
  EXPECT_FALSE(wrapped(w));
  EXPECT_EQ(GetPrivateProfileIntA("Pell2", "Wrap", -1, ini_.c_str()), 0);
  ThePlugin().close(w);
}

TEST_F(ViewerSettingsTest, ANameThatFillsTheStructureIsNoName) {
  ListDefaultParamStruct params{};
  params.size = sizeof params;
  // Every byte of the name is filled, the last one too, so no terminator lies within the array and
  // a plain string read would run past it.
  std::memset(params.DefaultIniName, 'x', sizeof params.DefaultIniName);
  ThePlugin().setParams(&params);
  // A size of 4 ends before the name begins, so the name may not be read at all.
  params.size = 4;
  ThePlugin().setParams(&params);
  ThePlugin().setParams(nullptr);
  HWND w = Load(Write("n.txt", Lines(5)));
  ASSERT_NE(w, nullptr);
  // With no usable name the view must still load and switch modes.
  Key(w, 'H');
  EXPECT_TRUE(InHex(w, Lines(5).size()));
  ThePlugin().close(w);
}

// One settings file and whether a text file then opens in hex. PrintTo gives a failure the case's
// name instead of an ini text that may be 200,000 characters long.
struct HostileSettings {
  friend void PrintTo(const HostileSettings& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::string ini;
  bool hex;
};

// Only a whole value equal to 1 gives hex; the rest fall back to text. 4294967297 is 2^32 + 1,
// which cut to 32 bits would be 1, and "1junk" would pass for 1 if reading stopped at the first
// character that is no digit.
const HostileSettings kHostileSettings[] = {
    {"One", "[Pell2]\r\nMode=1\r\n", true},
    {"LeadingZero", "[Pell2]\r\nMode=01\r\n", true},
    {"NoLineEnd", "[Pell2]\nMode=1", true},
    {"Two", "[Pell2]\r\nMode=2\r\n", false},
    {"Negative", "[Pell2]\r\nMode=-1\r\n", false},
    {"WrapsToOne", "[Pell2]\r\nMode=4294967297\r\n", false},
    {"Huge", "[Pell2]\r\nMode=" + std::string(100000, '1') + "\r\n", false},
    {"Trailing", "[Pell2]\r\nMode=1junk\r\n", false},
    {"HexDigits", "[Pell2]\r\nMode=0x1\r\n", false},
    {"Empty", "[Pell2]\r\nMode=\r\nWrap=\r\n", false},
    {"OtherSection", "[Pell]\r\nMode=1\r\n", false},
    {"Garbage", "[Pell2]\r\n" + Binary().substr(0, 5000), false},
    {"LongLines", "[Pell2]\r\n" + std::string(200000, '=') + "\r\nWrap=" + std::string(70000, '9'), false},
};

class ViewerHostileSettings : public ViewerSettingsTest, public ::testing::WithParamInterface<HostileSettings> {};

TEST_P(ViewerHostileSettings, ReadsOnlyASmallNumberInRange) {
  const HostileSettings& c = GetParam();
  // The case rests on this being the file that ini_ names, since SetIni passes on only the path.
  Write("Pell.ini", c.ini);
  SetIni(ini_);
  std::string text = Lines(40);
  HWND w = Load(Write("h.txt", text));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(InHex(w, text.size()), c.hex);
  EXPECT_GT(Ink(w), 0);
  Key(w, 'H');
  EXPECT_EQ(InHex(w, text.size()), !c.hex);
  // H flips the mode from wherever it began, so a start in hex stores 0 and a start in text stores
  // 1, even over a damaged file.
  EXPECT_EQ(Mode(), c.hex ? 0 : 1) << "the change written over it";
  ThePlugin().close(w);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewerHostileSettings, ::testing::ValuesIn(kHostileSettings), pelltest::CaseName());

}  // namespace
