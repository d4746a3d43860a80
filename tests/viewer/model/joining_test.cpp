// Arabic letters in the forms their neighbours call for, by table.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Joining.h"
#include "case_name.h"

using namespace pell::viewer;

namespace {

struct JoinCase {
  friend void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  std::u16string text, forms;
};

class JoiningTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoiningTest, GivesEachLetterTheFormOfItsNeighbours) {
  const JoinCase& c = GetParam();
  std::u16string out;
  for (uint32_t i = 0; i < c.text.size(); ++i) out += JoinedForm(c.text.data(), uint32_t(c.text.size()), i);
  EXPECT_EQ(out, c.forms);
}

INSTANTIATE_TEST_SUITE_P(Table, JoiningTest,
                         ::testing::Values(
                             // Beh joins on both sides.
                             JoinCase{"Alone", u"\u0628", u"\uFE8F"}, JoinCase{"Two", u"\u0628\u0628", u"\uFE91\uFE90"},
                             JoinCase{"Three", u"\u0628\u0628\u0628", u"\uFE91\uFE92\uFE90"},
                             // Alef joins only the letter before it.
                             JoinCase{"RightJoiningFirst", u"\u0627\u0628", u"\uFE8D\uFE8F"},
                             JoinCase{"RightJoiningLast", u"\u0628\u0627", u"\uFE91\uFE8E"},
                             JoinCase{"LamAlefNoLigature", u"\u0644\u0627", u"\uFEDF\uFE8E"},
                             JoinCase{"AlefMaksuraEnds", u"\u0628\u0649", u"\uFE91\uFEF0"},
                             // Hamza joins nothing; tatweel joins what touches it.
                             JoinCase{"NonJoining", u"\u0621\u0628", u"\uFE80\uFE8F"},
                             JoinCase{"Tatweel", u"\u0640\u0628\u0640", u"\u0640\uFE92\u0640"},
                             // Marks stand between letters without parting them.
                             JoinCase{"MarkBetween", u"\u0628\u064E\u0628", u"\uFE91\u064E\uFE90"},
                             // A space or a Latin letter ends a word.
                             JoinCase{"SpaceParts", u"\u0628 \u0628", u"\uFE8F \uFE8F"},
                             JoinCase{"LatinParts", u"a\u0628b", u"a\uFE8Fb"},
                             // Letters without forms here stay as they are and join nothing.
                             JoinCase{"NoForms", u"\u0628\u063B\u0628", u"\uFE8F\u063B\uFE8F"},
                             JoinCase{"Hebrew", u"\u05E9\u05DC", u"\u05E9\u05DC"}),
                         pelltest::CaseName());

}  // namespace
