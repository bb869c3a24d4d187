/*
 * Checks NormaliseName, which capitalises a letter at the start or after a blank, hyphen, full
 * stop or comma, lowers the others and drops a trailing newline.
 */
#include "settings/config/name_case.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

TEST(NameCaseTest, Normalises) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"jOHN mc-doNALD", "John Mc-Donald"},
      {"MARY-ANN SMITH", "Mary-Ann Smith"},
      {"bob\n", "Bob"},
      {"j.r.r. tolkien", "J.R.R. Tolkien"},
      {"smith,john", "Smith,John"},
      {"", ""},
      {"\x8e" "ric", "\x8e" "ric"},  // bytes above 127 kept, next stays lower
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NormaliseName(c.in), c.out) << c.in;
  }
}

}  // namespace
}  // namespace kit
