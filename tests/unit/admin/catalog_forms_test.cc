// The rules of the catalogue dialogs without a display: the requisite list
// that runs the latest request after a load, the key field of an edited
// record, the phone form's refusals, the unit form's data and the
// organisation form's conversions.
#include <gtest/gtest.h>

#include <chrono>

#include "app/controller/apps/admin/contact_entry.h"
#include "app/controller/apps/admin/org_form.h"
#include "app/controller/apps/admin/requisite_list.h"
#include "app/controller/apps/admin/unit_form.h"
#include "app/core/async/sleep.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"

namespace app {
namespace {

using namespace std::chrono_literals;

// Answers after one second of the fake clock, so a page stays loading until the test moves the
// time. The query is taken by value because the coroutine reads it after the wait, when a caller's
// object could be gone.
Task<PaginatedBranches> slow_branches(test::FakeClock* clock, PageQuery query) {
  co_await sleep_for(*clock, 1s);
  PaginatedBranches page;
  OrgBranch branch;
  // Puts the search into the row itself, so a test can tell which request produced the rows it
  // sees.
  branch.kpp = query.search.value_or("all");
  page.items = {branch};
  page.total = 1;
  co_return page;
}

// Makes three requests but expects two loads: "" starts at once, "77" waits and is replaced by
// "770", and "770" runs when the first page is in.
TEST(RequisiteList, ARequestMadeWhileAPageLoadsRunsAfterIt) {
  test::FakeClock clock;
  std::vector<std::string> searches;
  RequisitePageList<OrgBranch> list(
      [&](PageQuery query) {
        // The search is recorded before the query is moved on to the loader; after the move its
        // text could no longer be relied on.
        searches.push_back(query.search.value_or(""));
        return slow_branches(&clock, std::move(query));
      },
      3, {});
  // Declared after the clock and the list, so it is destroyed before them and its tasks do not
  // outlive what they use.
  UiScope scope;
  scope.spawn(list.reload(""));
  EXPECT_TRUE(list.loading());
  // The 3 was given to the constructor; the scripted page says 1, so the two sources cannot be
  // mixed up.
  EXPECT_EQ(list.total(), 3) << "the caller's count until the first answer";
  scope.spawn(list.reload("77"));
  scope.spawn(list.reload("770"));
  clock.advance(1s);
  // The second load has to begin before the clock moves again: its second is counted from the time
  // it starts, so an earlier advance would not end it.
  ASSERT_TRUE(test::run_until([&] { return searches.size() == 2u; }));
  EXPECT_EQ(searches, (std::vector<std::string>{"", "770"})) << "the latest request, not every one";
  clock.advance(1s);
  ASSERT_TRUE(test::run_until([&] { return !list.loading(); }));
  ASSERT_EQ(list.rows().size(), 1u);
  EXPECT_EQ(list.rows()[0].kpp, "770") << "the rows match what the filter shows";
}

// A record is found by its settlement account or KPP, so that field is open when creating and
// locked when editing, while the other fields stay open in both.
TEST(RequisiteForm, TheKeyOfAnEditedRecordCannotBeChanged) {
  struct Case {
    RequisiteKind kind;
    bool editing;
    std::string key_field;
    bool read_only;
  };
  const std::vector<Case> cases{
      {RequisiteKind::bank_account, false, "settlement_account", false},
      {RequisiteKind::bank_account, true, "settlement_account", true},
      {RequisiteKind::branch, false, "kpp", false},
      {RequisiteKind::branch, true, "kpp", true},
  };
  for (const auto& c : cases) {
    for (const auto& field : requisite_form_fields(c.kind, c.editing)) {
      // Checks both directions: when editing a branch, "kpp" must be read-only and any other field
      // must not be; when creating, the right side is false for each field.
      EXPECT_EQ(field.read_only, field.name == c.key_field && c.read_only) << field.name;
    }
  }
}

// The check returns the key of the first complaint, or nothing when the entry may be saved. Four
// digits are refused as a settlement account, twenty pass, and then a BIK of five is refused.
TEST(RequisiteForm, BankAccountLengthsAreCheckedOnSave) {
  using V = std::vector<std::pair<std::string, std::string>>;
  const std::string account(20, '4');
  EXPECT_EQ(check_requisite_entry(RequisiteKind::bank_account, false, V{{"settlement_account", "4070"}}),
            "admin_bank_account_settlement_invalid");
  EXPECT_EQ(check_requisite_entry(RequisiteKind::bank_account, false,
                                  V{{"settlement_account", account}, {"bik", "04452"}}),
            "admin_bank_account_bik_invalid");
  // The BIK may be left out: the same account passes without it, although a BIK that is too short
  // is refused.
  EXPECT_EQ(check_requisite_entry(RequisiteKind::bank_account, false, V{{"settlement_account", account}}),
            std::nullopt);
  const OrgBankAccount sent = bank_account_from(V{{"settlement_account", account}, {"bik", " "}});
  EXPECT_FALSE(sent.bik.has_value()) << "empty values are sent absent";
  // An empty KPP passes with false, while a filled one of four digits is refused with true.
  EXPECT_EQ(check_requisite_entry(RequisiteKind::branch, false, V{{"kpp", ""}}), std::nullopt);
  EXPECT_EQ(check_requisite_entry(RequisiteKind::branch, true, V{{"kpp", "7701"}}),
            "admin_branch_kpp_invalid");
}

TEST(ContactForm, RefusesAnEmptyPhoneAndStoresAValidOne) {
  struct Case {
    OrgContactKind kind;
    std::string typed;
    std::optional<std::string> value;
    bool refused;
  };
  // The second phone has 9 digits and is refused; the third has 11, and its leading +7 is stored
  // as 8 with the spaces removed. An email is trimmed and refused when blank, but its form is not
  // checked.
  const std::vector<Case> cases{
      {OrgContactKind::phone, "   ", std::nullopt, true},
      {OrgContactKind::phone, "8 (999) 123-45", std::nullopt, true},
      {OrgContactKind::phone, "+7 999 123 45 67", "89991234567", false},
      {OrgContactKind::email, "  ", std::nullopt, true},
      {OrgContactKind::email, " not-an-address ", "not-an-address", false},
  };
  for (const auto& c : cases) {
    ContactCheck check = check_contact_entry(c.kind, c.typed);
    EXPECT_EQ(check.value, c.value) << c.typed;
    EXPECT_EQ(check.error.has_value(), c.refused) << c.typed;
  }
  EXPECT_EQ(check_contact_entry(OrgContactKind::phone, "").error, tr("admin_phone_required"));
}

// The form keeps its rows as typed and tidies them when the data is built: names are trimmed, rows
// with a blank name are dropped and repeated names are merged.
TEST(UnitForm, BuildsTheDataAsTheDialogsSaveIt) {
  UnitFormValues v;
  v.name = " Metre ";
  v.base_name = " m ";
  v.base_full_name = "metre";
  v.precision = "";
  v.additional = {
      {"km", "kilo", "1000"}, {" ", "blank", "5"}, {"cm", "centi", "0.01"}, {"km", "kilometre", "1e3"}};
  const UnitData data = v.to_data();
  EXPECT_EQ(data.base, (UnitItem{"m", "metre", "1"}));
  // An empty precision is saved as 3.
  EXPECT_EQ(data.precision, 3);
  // Four rows become two: the blank one is dropped and the second "km" replaces the values of the
  // first.
  ASSERT_EQ(data.additional.size(), 2u);
  EXPECT_EQ(data.additional[0].first, "km");
  EXPECT_EQ(data.additional[0].second.full_name, "kilometre") << "the later row, in the earlier place";
  EXPECT_EQ(data.additional[1].first, "cm");
  EXPECT_EQ(v.refusal(false), std::nullopt);
  for (const char* factor : {"0", "-2", "1,5", "abc", ""}) {
    UnitFormValues any = v;
    // Row 2 of the form is "cm", which is entry 1 of the data because the blank row before it is
    // dropped. The factor is passed on as typed, even when it is empty or no number.
    any.additional[2].factor = factor;
    EXPECT_EQ(any.refusal(false), std::nullopt) << "the factor '" << factor << "' was refused";
    EXPECT_EQ(any.to_data().additional[1].second.to_base, factor);
  }
  const UnitFormValues copy = v.copied();
  EXPECT_EQ(copy.name, "Metre");
  EXPECT_EQ(copy.base_name, "m");
  // A copy trims the texts but does not drop or merge rows, so both "km" rows are still there;
  // that happens when the data is built.
  ASSERT_EQ(copy.additional.size(), 4u) << "a blank row is copied too";
  EXPECT_EQ(copy.additional[1].name, "");
  EXPECT_EQ(copy.additional[1].full_name, "blank");
  // Blanked last, since the checks above need a form that is not refused. The unit's own name is
  // still filled in, so the blank base name alone causes the refusal.
  v.base_name = " ";
  EXPECT_EQ(v.refusal(false), "admin_unit_name_required");
}

// The organisation form's date fields: a typed date wins; a blank, an
// unparsable or a 1970-01-01 text falls back to the stored date, itself none
// when it is 1970-01-01.
TEST(OrgForm, DateFieldsFallBackToTheStoredDate) {
  const auto stored = parse_iso_date_time("2019-05-20T00:00:00Z");
  const auto epoch = parse_iso_date_time("1970-01-01T00:00:00Z");
  struct Case {
    const char* text;
    std::optional<DateTime> fallback;
    std::string expected;  // as the form shows it; "" for none
  };
  const std::vector<Case> cases{
      {" 2021-02-03 ", stored, "2021-02-03"},
      {"2021-02-03T10:00:00Z", stored, "2021-02-03"},
      {"", stored, "2019-05-20"},
      {"   ", std::nullopt, ""},
      {"1970-01-01", stored, "2019-05-20"},
      {"not a date", stored, "2019-05-20"},
      {"", epoch, ""},
      {"1970-01-01", epoch, ""},
  };
  for (const auto& c : cases) {
    const std::optional<DateTime> got = org_form_date(c.text, c.fallback);
    EXPECT_EQ(org_form_date_text(got), c.expected) << "'" << c.text << "'";
    // The text alone cannot tell no date from 1970-01-01, because both are shown as "", so the
    // presence of a value is checked as well.
    EXPECT_EQ(got.has_value(), !c.expected.empty()) << "'" << c.text << "'";
  }
  EXPECT_EQ(org_form_date_text(epoch), "");
}

// The form's texts read back into an organisation: trimmed texts, empty
// optional texts absent, ", " lists, the branch count only when it is a
// number, and the stored lists and times kept.
TEST(OrgForm, ToOrgReadsTheFieldsBack) {
  Org opened;
  opened.created_at = parse_iso_date_time("2020-01-01T00:00:00Z");
  opened.ogrn_date = parse_iso_date_time("2019-05-20T00:00:00Z");
  // Two accounts with no data are enough: the test changes no account in the form, and the
  // comparison below shows that to_org carries them over from the opened record.
  opened.bank_accounts = std::vector<OrgBankAccount>(2);
  opened.phones = std::vector<std::string>{"+7 900"};
  opened.branch_count = 4;
  OrgFormValues v = OrgFormValues::from_org(opened);
  EXPECT_EQ(v.phones, "+7 900");
  EXPECT_EQ(v.branch_count, "4");
  EXPECT_EQ(v.ogrn_date, "2019-05-20");
  v.inn = " 7701 ";
  v.full_name = "  ";
  v.kpp = "  ";
  v.short_name = " Horns ";
  // Splitting at the commas gives "+7 1", a blank, "+7 2" and an empty end; the parts are trimmed
  // and the empty ones dropped, which leaves two phones.
  v.phones = " +7 1 , ,+7 2,";
  // A list with nothing but blanks becomes absent, not an empty list.
  v.emails = " , ";
  // An emptied date does not clear the stored one: the result keeps 2019-05-20 from the opened
  // record.
  v.ogrn_date = "";

  struct Case {
    const char* branch_count;
    std::optional<std::int32_t> expected;
  };
  // The whole text must be a number, so "12a" is not read as 12. Text that is no number gives no
  // count at all and does not fall back to the stored 4, unlike the date.
  for (const Case c :
       {Case{" 12 ", 12}, Case{"twelve", std::nullopt}, Case{"12a", std::nullopt}, Case{"", std::nullopt}}) {
    v.branch_count = c.branch_count;
    const Org org = v.to_org(opened);
    EXPECT_EQ(org.branch_count, c.expected) << c.branch_count;
    EXPECT_EQ(org.inn, "7701");
    EXPECT_EQ(org.full_name, "");  // kept even when empty
    EXPECT_EQ(org.kpp, std::nullopt);
    EXPECT_EQ(org.short_name, "Horns");
    EXPECT_EQ(org.phones, (std::vector<std::string>{"+7 1", "+7 2"}));
    EXPECT_EQ(org.emails, std::nullopt);
    EXPECT_EQ(org.ogrn_date, opened.ogrn_date);
    EXPECT_EQ(org.bank_accounts, opened.bank_accounts);
    EXPECT_EQ(org.created_at, opened.created_at);
  }
}

}  // namespace
}  // namespace app
