/*
 * Runs the phone helpers over a table of texts and drives the input formatter the way a keyboard
 * would. Each table row feeds one text to three independent functions, so an invalid number still
 * has an expected stored and shown form. The typing tests go through a small field model that
 * keeps the last formatted value and hands it back with the next edit, so every step in a chain
 * depends on the ones before it. Carets are byte offsets into the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/helpers/utils/validators/phone_utils.h"

namespace app {
namespace {

// An invalid text is still stored and shown. "19991234567" has eleven digits but starts with 1, so
// storage keeps it as it is, while the display puts an 8 in place of its first digit.
struct PhoneCase {
  std::string text;
  bool valid;
  std::string stored;
  std::string shown;
};

class PhoneUtilsTest : public ::testing::TestWithParam<PhoneCase> {};

TEST_P(PhoneUtilsTest, ValidityStorageAndDisplay) {
  const PhoneCase& c = GetParam();
  EXPECT_EQ(PhoneUtils::is_valid(c.text), c.valid);
  EXPECT_EQ(PhoneUtils::normalize_to_storage(c.text), c.stored);
  EXPECT_EQ(PhoneUtils::to_display_format(c.text), c.shown);
}

// Ten digits are taken as a number without its prefix, whatever the first digit is: "8999123456"
// gains an 8 and is stored as "88999123456", not read as an unfinished number starting with 8.
// Display differs from typing for a lone "9": here it shows "8", while the input formatter gives
// "8 (9".
INSTANTIATE_TEST_SUITE_P(
    Table, PhoneUtilsTest,
    ::testing::Values(PhoneCase{"+7 999 123-45-67", true, "89991234567", "8 (999) 123-45-67"},
                      PhoneCase{"9991234567", true, "89991234567", "8 (999) 123-45-67"},
                      PhoneCase{"8 (999) 123-45-67", true, "89991234567", "8 (999) 123-45-67"},
                      PhoneCase{"1234567890", true, "81234567890", "8 (123) 456-78-90"},
                      PhoneCase{"19991234567", false, "19991234567", "8 (999) 123-45-67"},
                      PhoneCase{"899912345678", false, "899912345678", "8 (999) 123-45-67"},
                      PhoneCase{"8999", false, "8999", "8 (999)"}, PhoneCase{"899", false, "899", "8 (99"},
                      PhoneCase{"89991", false, "89991", "8 (999) 1"},
                      PhoneCase{"89991234", false, "89991234", "8 (999) 123-4"},
                      PhoneCase{"8999123456", true, "88999123456", "8 (899) 912-34-56"},
                      PhoneCase{"9", false, "9", "8"}, PhoneCase{"", false, "", ""},
                      PhoneCase{"тел. нет", false, "", ""},
                      // Digits of other scripts are not digits here.
                      PhoneCase{"８９９９１２３４５６７", false, "", ""}));

// A user at the keyboard: each action edits the shown value the way a text
// entry does, and the formatter rewrites the result.
class PhoneTyping {
 public:
  const TextEditValue& value() const { return value_; }

  // Moves the caret past the inserted bytes before the formatter sees the edit. The caret must lie
  // within the text, since std::string::insert throws beyond its end.
  PhoneTyping& type(const std::string& text) {
    TextEditValue edited = value_;
    edited.text.insert(static_cast<std::size_t>(value_.caret), text);
    edited.caret += static_cast<int>(text.size());
    return apply(edited);
  }
  PhoneTyping& backspace() {
    // At the start there is nothing to delete. Without this return the caret would become -1 and
    // its cast to size_t would make erase throw.
    if (value_.caret == 0) return *this;
    TextEditValue edited = value_;
    // The caret steps back first, so the byte erased is the one to the left of its old place.
    edited.text.erase(static_cast<std::size_t>(--edited.caret), 1);
    return apply(edited);
  }
  PhoneTyping& del() {
    TextEditValue edited = value_;
    edited.text.erase(static_cast<std::size_t>(edited.caret), 1);
    return apply(edited);
  }
  // Sets the caret without running the formatter and without a range check; the next edit uses the
  // position as given.
  PhoneTyping& move_to(int caret) {
    value_.caret = caret;
    return *this;
  }
  PhoneTyping& select_all_and_delete() { return apply({}); }

 private:
  PhoneTyping& apply(const TextEditValue& edited) {
    // The callers change a copy, so value_ is still the value before the edit when it is passed as
    // the old one.
    value_ = formatter_.format_edit_update(value_, edited);
    return *this;
  }

  PhoneInputFormatter formatter_;
  TextEditValue value_;
};

TEST(PhoneInputFormatterTest, TypingDigitByDigitFillsTheMaskWithTheCaretAtTheEnd) {
  // Entry i is the text after i + 1 digits. The first "9" already brings the leading 8, so ten
  // typed digits fill the mask and the eleventh changes nothing, which is why the last two entries
  // are equal.
  PhoneTyping field;
  const std::vector<std::string> expected = {"8 (9",
                                             "8 (99",
                                             "8 (999)",
                                             "8 (999) 1",
                                             "8 (999) 12",
                                             "8 (999) 123",
                                             "8 (999) 123-4",
                                             "8 (999) 123-45",
                                             "8 (999) 123-45-6",
                                             "8 (999) 123-45-67",
                                             "8 (999) 123-45-67"};
  const std::string digits = "99912345678";  // one digit too many at the end
  for (std::size_t i = 0; i < digits.size(); ++i) {
    field.type(std::string(1, digits[i]));
    EXPECT_EQ(field.value().text, expected[i]) << "after " << i + 1 << " digits";
    EXPECT_EQ(field.value().caret, static_cast<int>(expected[i].size())) << expected[i];
  }
}

TEST(PhoneInputFormatterTest, LeadingSevenBecomesEightAndLettersAreDropped) {
  PhoneTyping field;
  // The bracket opens only with the first digit after the 8, so a lone "7" gives "8" with the
  // caret at 1.
  EXPECT_EQ(field.type("7").value(), (TextEditValue{"8", 1}));
  EXPECT_EQ(field.type("x").value(), (TextEditValue{"8", 1}));
  EXPECT_EQ(field.type("9").value(), (TextEditValue{"8 (9", 4}));
  // Text without digits gives an empty field, not a bare "8".
  EXPECT_EQ(PhoneTyping().type("abc").value(), (TextEditValue{"", 0}));
}

// Every edit reformats the digits and puts the caret at the end; deleting a
// bracket or a dash only reformats the same digits.
TEST(PhoneInputFormatterTest, EveryEditLeavesTheCaretAtTheEnd) {
  PhoneTyping field;
  field.type("+7 (999) 123-45-67");
  ASSERT_EQ(field.value(), (TextEditValue{"8 (999) 123-45-67", 17}));
  std::vector<std::string> seen;
  // The seventh backspace leaves "8 (999)". The eighth removes only the bracket, the digits are
  // still 8999, and the formatter writes the bracket again, so the last two texts are equal.
  for (int i = 0; i < 8; ++i) seen.push_back(field.backspace().value().text);
  const std::vector<std::string> expected = {"8 (999) 123-45-6", "8 (999) 123-45", "8 (999) 123-4",
                                             "8 (999) 123",      "8 (999) 12",     "8 (999) 1",
                                             "8 (999)",          "8 (999)"};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(field.value().caret, 7);

  field.select_all_and_delete().type("89991234567");
  // A dash deleted in the middle: the same digits, the caret at the end.
  field.move_to(12).backspace();
  EXPECT_EQ(field.value(), (TextEditValue{"8 (999) 123-45-67", 17}));
  // A digit typed in the middle: twelve digits cut back to eleven.
  field.move_to(9).type("0");
  EXPECT_EQ(field.value(), (TextEditValue{"8 (999) 102-34-56", 17}));
  // Caret 3 is just after the opening bracket. Inserting "12" gives "8 (12999)", whose digits
  // 812999 are laid out again as "8 (129) 99".
  field.select_all_and_delete().type("8999").move_to(3).type("12");
  EXPECT_EQ(field.value(), (TextEditValue{"8 (129) 99", 10}));
  EXPECT_EQ(field.select_all_and_delete().value(), (TextEditValue{"", 0}));
  EXPECT_EQ(PhoneTyping().type("tel: +7 (999) 123-45-67").value(), (TextEditValue{"8 (999) 123-45-67", 17}));
}

TEST(PhoneInputFormatterTest, OutOfRangeCaretAndNonAsciiTextAreSafe) {
  const PhoneInputFormatter formatter;
  EXPECT_EQ(formatter.format_edit_update({}, {"телефон 9991234567", 99}),
            (TextEditValue{"8 (999) 123-45-67", 17}));
  EXPECT_EQ(formatter.format_edit_update({}, {"99", -5}), (TextEditValue{"8 (99", 5}));
  // The literal is split because a hex escape takes every hex digit that follows: "\xfe9" would be
  // read as one escape and lose the second 9.
  EXPECT_EQ(formatter.format_edit_update({}, {std::string("9\xff\xfe"
                                                          "9"),
                                              4}),
            (TextEditValue{"8 (99", 5}));
}

}  // namespace
}  // namespace app
