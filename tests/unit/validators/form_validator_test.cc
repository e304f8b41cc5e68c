/*
 * Exercises a form validator together with the text controllers it reads, a view that counts calls
 * and a callback that collects notices. Texts set on the controllers are judged by validate_form,
 * which checks each field for a value, for server errors and by its validators, then refreshes an
 * attached view and sends one notice on failure. Server errors are kept apart from the texts and
 * stay until they are cleared.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/helpers/utils/validators/my_form_validator.h"

namespace app {
namespace {

class RecordingView : public FormView {
 public:
  void show_field_errors() override { ++shown; }
  void reset_fields() override { ++resets; }
  int shown = 0;
  int resets = 0;
};

// The form keeps a pointer to `view` and a callback that writes to `notices`. It is declared last,
// so it is destroyed first, while both still exist.
class FormValidatorTest : public ::testing::Test {
 protected:
  FormValidatorTest() : form([this](const std::string& text) { notices.push_back(text); }) {
    form.add_field("email", email, {std::make_shared<MyEmailValidator>()}, "Email");
    // Registered without a label on purpose, so messages must fall back to the name.
    form.add_field("confirm_password", password,
                   {std::make_shared<MyLengthValidator>(MyLengthValidator::Options{.min = 8, .max = 128})});
    form.attach_view(&view);
  }

  std::shared_ptr<TextController> email = std::make_shared<TextController>();
  std::shared_ptr<TextController> password = std::make_shared<TextController>();
  std::vector<std::string> notices;
  RecordingView view;
  MyFormValidator form;
};

// Emptiness is reported before any validator runs, with the label or else the capitalised name.
// Both fields are empty here, yet validate_form sends only the notice of the first one registered.
TEST_F(FormValidatorTest, EmptyFieldsAreRequiredUnderTheirLabels) {
  EXPECT_EQ(form.validate_field("email", ""), "Email is required");
  EXPECT_EQ(form.validate_field("email", std::nullopt), "Email is required");
  EXPECT_EQ(form.validate_field("confirm_password", ""), "Confirm_password is required");
  EXPECT_FALSE(form.validate_form());
  EXPECT_EQ(notices, std::vector<std::string>{"Email is required"});
  EXPECT_EQ(view.shown, 1);
}

TEST_F(FormValidatorTest, FieldValidatorsRunOnNonEmptyText) {
  EXPECT_EQ(form.validate_field("email", "bad"), "invalid_email");
  // The minimum itself is allowed, so this message stands for fewer than 8 characters; "short" has
  // 5.
  EXPECT_EQ(form.validate_field("confirm_password", "short"), "Longer than 8 characters");
  // Not trimmed: spaces count as text for the required check.
  EXPECT_EQ(form.validate_field("confirm_password", "        "), std::nullopt);
  EXPECT_EQ(form.validate_field("unknown", ""), std::nullopt);
  // An unknown name passes validation and gets an empty function, so callers have to test it
  // before calling.
  EXPECT_FALSE(form.get_validation("unknown"));
  EXPECT_EQ(form.get_validation("email")("a@b.ru"), std::nullopt);
}

// The view is asked to show errors on success too, which lets it remove messages from an earlier
// attempt.
TEST_F(FormValidatorTest, ValidFormAnswersTrueWithoutNotice) {
  email->set_text("a@b.ru");
  password->set_text("long enough");
  EXPECT_TRUE(form.validate_form());
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(view.shown, 1);
}

// Without a view the form never counts as valid, even with good texts. A real error still reaches
// the user as a notice, but the view that was detached is no longer called.
TEST_F(FormValidatorTest, NotShownFormIsInvalidButStillShowsItsFirstError) {
  form.detach_view(&view);
  email->set_text("a@b.ru");
  password->set_text("long enough");
  EXPECT_FALSE(form.validate_form());
  EXPECT_TRUE(notices.empty());

  password->set_text("short");
  EXPECT_FALSE(form.validate_form());
  EXPECT_EQ(notices, std::vector<std::string>{"Longer than 8 characters"});
  EXPECT_EQ(view.shown, 0);
}

// A server error beats a text that is valid by itself, and of several messages for a field the
// first is shown. validate_form(false) and consume_error together leave exactly one notice.
TEST_F(FormValidatorTest, ServerErrorsWinUntilCleared) {
  email->set_text("a@b.ru");
  password->set_text("long enough");
  form.add_errors({{"email", std::vector<std::string>{"taken", "second"}}});
  EXPECT_EQ(form.validate_field("email", "a@b.ru"), "taken");
  EXPECT_FALSE(form.validate_form(false));
  EXPECT_FALSE(form.consume_error());
  EXPECT_EQ(notices, std::vector<std::string>{"taken"});
  // Kept across validations until cleared.
  EXPECT_FALSE(form.validate_form());
  form.clear_errors();
  EXPECT_TRUE(form.validate_form());
}

// An error under a name that is no field cannot make a field fail, so the form stays valid and
// silent. Once the empty password fails the form, that error goes first in the notice, ahead of
// the "required" message.
TEST_F(FormValidatorTest, ErrorsOfUnknownNamesNeverFailTheFormButLeadTheNotice) {
  email->set_text("a@b.ru");
  password->set_text("long enough");
  form.add_errors({{"general", std::string("server said no")}});
  EXPECT_TRUE(form.validate_form());
  EXPECT_TRUE(notices.empty());

  password->set_text("");
  EXPECT_FALSE(form.validate_form());
  EXPECT_EQ(notices, std::vector<std::string>{"server said no"});
}

TEST_F(FormValidatorTest, ErrorEntriesKeepTheirOrderAndEmptyOnesAreSkippedForTheNotice) {
  form.add_errors({{"a", std::string("")}, {"b", std::string("first")}, {"c", std::string("third")}});
  // Adding merges by name: "b" is replaced at its old index 1, "c" stays and "d" goes to the end,
  // which makes 4. The first text skips the empty "a" and finds "replaced".
  form.add_errors(
      {{"a", std::string("")}, {"b", std::string("replaced")}, {"d", std::vector<std::string>{}}});
  ASSERT_EQ(form.errors().size(), 4u);
  EXPECT_EQ(form.errors()[1].first, "b");
  EXPECT_EQ(form.first_error_text(), "replaced");
  // An empty list is still an error for its field. It fails a valid address, and "[]" is its
  // printed form.
  form.add_errors({{"email", std::vector<std::string>{}}});
  EXPECT_EQ(form.validate_field("email", "a@b.ru"), "[]");
}

TEST_F(FormValidatorTest, DataFollowsRegistrationOrderAndReRegistrationKeepsThePlace) {
  email->set_text("x@y.ru");
  password->set_text("secret");
  auto replacement = std::make_shared<TextController>("new");
  // Registering a known name swaps the controller, validators and label but keeps the position, so
  // "email" still comes before "confirm_password" in the data.
  form.add_field("email", replacement, {});
  const std::vector<std::pair<std::string, std::string>> expected = {{"email", "new"},
                                                                     {"confirm_password", "secret"}};
  EXPECT_EQ(form.get_data(), expected);
  EXPECT_EQ(form.get_controller("email"), replacement);
  EXPECT_EQ(form.get_controller("nobody"), nullptr);
  // The replacement has no label: the capitalised name is used.
  EXPECT_EQ(form.validate_field("email", ""), "Email is required");
}

// Clearing resets the caret along with the text, since a caret left at 6 would lie outside an
// empty field.
TEST_F(FormValidatorTest, ClearFormDataEmptiesFieldsResetsAndDropsErrors) {
  email->set_text("x@y.ru");
  password->set_text("secret");
  form.add_errors({{"email", std::string("taken")}});
  form.clear_form_data();
  EXPECT_EQ(email->value(), (TextEditValue{"", 0}));
  EXPECT_EQ(password->value(), (TextEditValue{"", 0}));
  EXPECT_TRUE(form.errors().empty());
  EXPECT_EQ(view.resets, 1);
}

// The first letter of each word is raised and the rest lowered. Only spaces part words, so
// "confirm_password" is one word, and a double space is kept as it is.
TEST(FormLabelTest, CapitalisesEachSpaceSeparatedWord) {
  EXPECT_EQ(MyFormValidator::capitalize_words("confirm_password"), "Confirm_password");
  EXPECT_EQ(MyFormValidator::capitalize_words("first NAME"), "First Name");
  EXPECT_EQ(MyFormValidator::capitalize_words("имя  ФАМИЛИЯ"), "Имя  Фамилия");
  EXPECT_EQ(MyFormValidator::capitalize_words(""), "");
}

// The caret counts characters: in "ёж", two letters of two bytes each, the requested 10 is pulled
// back to 2. Setting that same pair again is no change and calls nobody, which is why the count
// stays at 1.
TEST(TextControllerTest, NotifiesChangesAndKeepsTheCaretInside) {
  TextController controller("abc");
  EXPECT_EQ(controller.value().caret, 3);
  int calls = 0;
  const auto id = controller.add_listener([&] { ++calls; });
  controller.set_value({"ёж", 10});
  EXPECT_EQ(controller.value(), (TextEditValue{"ёж", 2}));
  controller.set_value({"ёж", 2});  // unchanged: no call
  EXPECT_EQ(calls, 1);
  controller.remove_listener(id);
  controller.set_text("x");
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace app
