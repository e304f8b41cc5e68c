// The initials a round picture shows without a picture: the first letters of
// the first two words, upper-cased, whatever the script; broken bytes are
// skipped, never read past.
#include <gtest/gtest.h>

#include <string>

#include "app/helpers/widgets/generic_table/round_picture.h"

namespace app {
namespace {

struct InitialsCase {
  std::string name;
  std::string initials;
};

TEST(NameInitials, TakesTheFirstLetterOfTheFirstTwoWords) {
  const InitialsCase cases[] = {
      {"anna petrova", "AP"},
      {"Анна Кузнецова", "АК"},
      {"анна кузнецова-петрова", "АК"},
      {"Ёлка", "Ё"},
      {"Anna Кузнецова", "AК"},
      {"  Ülkü  Şahin  Third", "ÜŞ"},
      {"😀 Smile", "S"},
      {"Anna 😀 Petrova", "AP"},
      {std::string("\xd0\x90\xd0"), "А"},                        // cut in the middle of a letter
      {std::string("\xff\xfe Вера"), "В"},                       // stray bytes before a word
      {std::string("Bad\xc3 \xe2\x82 \xd0\x92\xd0\xb5"), "BВ"},  // broken letters between words
      {std::string("\0 Ира", 8), "И"},
      {"", ""},
      {"   ", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(name_initials(c.name), c.initials) << "for " << c.name;
  }
}

}  // namespace
}  // namespace app
