// Checks the driver's own readings against message boxes whose content is
// known, shown by this process on a second thread, and its log parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pell_driver.h"

using namespace pelltest;

namespace {

// Bare CRs, quotes and an empty line: read back byte for byte.
const std::string kLines = "first line\rsecond \"line\"\r\rlast";
// Wider than the screen: the box is centred with its icon off the screen.
const std::string kWide = "C:\\" + std::string(400, 'w') + ".txt";

struct BoxCase {
  const char* name;
  std::string text;
  UINT flags;
  IconKind icon;
  std::vector<int> buttons;
  int answer;
};

struct Shown {
  std::string text;
  UINT flags;
  int result = 0;
};

DWORD WINAPI ShowBox(void* p) {
  Shown* s = static_cast<Shown*>(p);
  s->result = MessageBoxA(nullptr, s->text.c_str(), "Pell", s->flags);
  return 0;
}

class DriverBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(DriverBox, ReadsTextButtonsIconAndAnswers) {
  const BoxCase& c = GetParam();
  Shown shown{c.text, c.flags};
  HANDLE thread = CreateThread(nullptr, 0, ShowBox, &shown, 0, nullptr);
  ASSERT_TRUE(thread);
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    auto all = MessageBoxesOf(GetCurrentProcessId());
    if (!all.empty()) box = all.front();
    return box != nullptr;
  }));
  MessageBoxInfo info = ReadMessageBox(box);
  EXPECT_EQ(info.caption, "Pell");
  EXPECT_EQ(info.text, shown.text);
  EXPECT_EQ(info.owner, nullptr);
  std::vector<int> ids;
  for (const Button& b : info.buttons) ids.push_back(b.id);
  EXPECT_EQ(ids, c.buttons);
  EXPECT_STREQ(ToString(ReadIconKind(box)), ToString(c.icon));
  AnswerMessageBox(box, c.answer);
  EXPECT_EQ(WaitForSingleObject(thread, kTimeoutMs), WAIT_OBJECT_0);
  EXPECT_EQ(shown.result, c.answer);
  CloseHandle(thread);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DriverBox,
    ::testing::Values(
        BoxCase{"Error", kLines, MB_ICONERROR, IconKind::Error, {IDOK}, IDOK},
        BoxCase{"Question", kLines, MB_OKCANCEL | MB_ICONQUESTION, IconKind::Question, {IDOK, IDCANCEL}, IDCANCEL},
        BoxCase{"QuestionOk", kLines, MB_OKCANCEL | MB_ICONQUESTION, IconKind::Question, {IDOK, IDCANCEL}, IDOK},
        BoxCase{"Warning", kLines, MB_ICONWARNING, IconKind::Warning, {IDOK}, IDOK},
        BoxCase{"NoIcon", kLines, MB_OK, IconKind::None, {IDOK}, IDOK},
        BoxCase{
            "WiderThanTheScreen", kWide, MB_OKCANCEL | MB_ICONQUESTION, IconKind::Question, {IDOK, IDCANCEL}, IDOK}),
    CaseName());

TEST(DriverLog, ParsesEventsFieldsAndEscapes) {
  auto lines = ParseLog(
      "attach\n"
      "ListLoad parent=0001004e file=\"a b\\x0D\\x22q\\x5C\" flags=16 com=0x00000001\n"
      "\n"
      "detach freelibrary=1");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].event, "attach");
  EXPECT_TRUE(lines[0].fields.empty());
  EXPECT_EQ(lines[1].event, "ListLoad");
  EXPECT_EQ(lines[1].Get("parent"), "0001004e");
  EXPECT_EQ(lines[1].Get("file"), "a b\r\"q\\");
  EXPECT_EQ(lines[1].Int("flags"), 16);
  EXPECT_EQ(lines[1].Int("com"), 1);
  EXPECT_FALSE(lines[1].Has("missing"));
  EXPECT_EQ(lines[2].Int("freelibrary"), 1);
}

// A step of the wait that took long stands for a pause of the whole machine,
// in which what is waited on could not run: little of it counts, and the
// condition is looked at again. A condition that never holds still ends the
// wait.
TEST(DriverWait, CountsALongStepForLittleAndStillEnds) {
  int looks = 0;
  EXPECT_TRUE(WaitUntil(
      [&] {
        if (++looks == 1) Sleep(3000);
        return looks == 2;
      },
      1500))
      << "the step of 3 s ended a wait of 1.5 s";
  const DWORD start = GetTickCount();
  EXPECT_FALSE(WaitUntil([] { return false; }, 300));
  EXPECT_LT(GetTickCount() - start, kTimeoutMs) << "a wait of 0.3 s went on";
}

}  // namespace
