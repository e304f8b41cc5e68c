// The shared conversions of the domain layer: protocol timestamps to dates,
// dates from text and to JSON, JSON forms of wire models, batch results and
// the account mappers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "app/data/mappers/account_mappers.h"
#include "app/data/mappers/proto_date.h"
#include "app/data/models/batch_result_dto.h"
#include "quenlo/common.pb.h"
#include "quenlo/root.pb.h"
#include "tests/support/time_zone.h"

namespace {

using app::DateTime;

// Runs the tests in a fixed zone east of UTC with no daylight saving, so
// local dates have a known offset (+03:00).
class DomainFrame : public ::testing::Test {
 protected:
  // googletest builds a new fixture for each test, so the zone is set before the body runs and
  // released after it. The local dates expected below depend on it: 16:43:09Z is 19:43:09 here.
  test::ScopedTimeZone zone_{"Europe/Moscow"};
};

// Both fields are stored as given, so a case can pair any seconds with any nanoseconds, negative
// seconds included.
google::protobuf::Timestamp ts(long long seconds, int nanos) {
  google::protobuf::Timestamp t;
  t.set_seconds(seconds);
  t.set_nanos(nanos);
  return t;
}

TEST_F(DomainFrame, TimestampsToDates) {
  // A zero timestamp reads as no date, the same as a message whose fields were never set, so the
  // exact epoch cannot come through this conversion.
  EXPECT_FALSE(app::ts_to_date(ts(0, 0)));
  EXPECT_FALSE(app::ts_to_date(google::protobuf::Timestamp{}));
  // Dates count microseconds: 1000 ns is the smallest part that survives, and with it the value is
  // no longer the empty zero timestamp.
  EXPECT_EQ(app::ts_to_date(ts(0, 1000)), DateTime::local(1));
  EXPECT_EQ(app::ts_to_date(ts(0, 1999)), DateTime::local(1));  // the rest is dropped
  // Seconds before the epoch are valid: -86400 s times 1,000,000 is one day back in microseconds.
  EXPECT_EQ(app::ts_to_date(ts(-86400, 0)), DateTime::local(-86'400'000'000LL));
  EXPECT_FALSE(app::ts_to_date(ts(9'000'000'000'000'000LL, 0)));  // beyond the range of dates
}

TEST_F(DomainFrame, DatesFromText) {
  struct Case {
    std::optional<std::string> text;
    std::optional<DateTime> expected;
  };
  // A bare number counts seconds since the epoch and gives a local date. Text with Z or an offset
  // gives a UTC date, and text without a zone a local one. So 19:43:09+03:00 loses three hours and
  // equals 16:43:09Z, which is 1797180189 s. Impossible calendar days such as 30 February give no
  // date instead of rolling over into March.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"words", std::nullopt},
      {"2026-13-01", std::nullopt},
      {"2026-02-30", std::nullopt},
      {"1797191389", DateTime::local(1797191389'000'000LL)},
      {"1797191389.1235", DateTime::local(1797191389'124'000LL)},  // nearest millisecond
      {"-1.5", DateTime::local(-1'500'000LL)},
      {"2026-12-13", DateTime::local((1797109200LL) * 1'000'000)},  // local midnight (+03:00)
      {"2026-12-13T16:43:09Z", DateTime::in_utc(1797180189'000'000LL)},
      {"2026-12-13T16:43:09.123456Z", DateTime::in_utc(1797180189'123'456LL)},
      {"2026-12-13 19:43:09+03:00", DateTime::in_utc(1797180189'000'000LL)},
      {"20261213T194309+0300", DateTime::in_utc(1797180189'000'000LL)},
      {"2026-12-13T19:43:09", DateTime::local(1797180189'000'000LL)},
      {"1969-12-31T23:59:59.5Z", DateTime::in_utc(-500'000LL)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app::parse_iso_date(c.text), c.expected) << c.text.value_or("<none>");
  }
  // Text that reads as a number but fits no date throws, unlike "words" above, which quietly gives
  // no date. Callers have to expect both outcomes.
  EXPECT_THROW(app::parse_iso_date("1e300"), app::DateRangeError);
  EXPECT_THROW(app::parse_iso_date("NaN"), app::DateRangeError);
  // The limit is inclusive: 8,640,000,000,000 s, or 100 million days from the epoch, is accepted
  // and one second more is refused.
  EXPECT_NO_THROW(app::parse_iso_date("8640000000000"));
  EXPECT_THROW(app::parse_iso_date("8640000000001"), app::DateRangeError);
}

TEST_F(DomainFrame, DatesToJson) {
  EXPECT_FALSE(app::date_to_json(std::nullopt));
  // The fraction has three digits when the microseconds are whole milliseconds and six otherwise.
  // The Z appears on UTC dates and is left off local ones.
  EXPECT_EQ(app::date_to_json_text(DateTime::in_utc(1797180189'000'000LL)), "2026-12-13T16:43:09.000Z");
  EXPECT_EQ(app::date_to_json_text(DateTime::in_utc(1797180189'123'456LL)), "2026-12-13T16:43:09.123456Z");
  EXPECT_EQ(app::date_to_json_text(DateTime::local(1797180189'120'000LL)), "2026-12-13T19:43:09.120");
  // One microsecond before the epoch belongs to the previous second, so the split must round down;
  // rounding toward zero would print a wrong second.
  EXPECT_EQ(app::date_to_json_text(DateTime::in_utc(-1)), "1969-12-31T23:59:59.999999Z");
  // The same moment written as a local date would read 03:00; this variant converts to UTC first.
  EXPECT_EQ(app::date_to_utc_json_text(DateTime::local(0)), "1970-01-01T00:00:00.000Z");
}

TEST_F(DomainFrame, UserJsonLeavesAbsentValuesOut) {
  quenlo::User proto;
  proto.set_id("u1");
  proto.set_acl(5);
  proto.mutable_last_login_at()->set_seconds(1797180189);
  const app::UserModel model = app::UserModel::from_proto_user(proto);
  // Comparing the dumped text fixes the order of the keys as well. Empty strings, zeros and false
  // stay in, while an unset avatar id has no key. The login time comes out as local time, without
  // Z.
  EXPECT_EQ(model.to_json().dump(),
            R"({"id":"u1","email":"","name":"","acl":5,"blocked":false,"vemail":false,)"
            R"("last_login_at":"2026-12-13T19:43:09.000","has_password":false})");

  // An empty avatar id on the wire means no avatar, so the mapper turns it into an absent value
  // and has_avatar() needs no check for empty text.
  app::UserModel with_empty = model;
  with_empty.avatar_id = "";
  const app::User user = app::to_domain(with_empty);
  EXPECT_FALSE(user.avatar_id);
  EXPECT_FALSE(user.has_avatar());
  EXPECT_EQ(app::to_domain(app::UserModel{.avatar_id = "av"}).avatar_id, "av");
}

TEST_F(DomainFrame, OtherJsonForms) {
  EXPECT_EQ((app::TokenPairModel{"a", "r"}).to_json().dump(), R"({"access_token":"a","refresh_token":"r"})");
  // The two absent fields vanish, but a size of 0 is a value and is written.
  EXPECT_EQ((app::AvatarModel{"id-1", std::nullopt, 0, std::nullopt}).to_json().dump(),
            R"({"id":"id-1","size":0})");
  app::HealthResponseModel health{"ok", "2.4.0", {{"db", "up"}}};
  EXPECT_EQ(health.to_json().dump(), R"({"status":"ok","version":"2.4.0","checks":{"db":"up"}})");
  EXPECT_EQ((app::BatchResultDto{2, {}}).to_json().dump(), R"({"count":2,"errors":[]})");

  // One user beside a total of 41 shows that the paging numbers are copied from the message and
  // not worked out from the list.
  quenlo::UsersListResponse users;
  users.add_users()->set_id("u1");
  users.set_total(41);
  users.set_page(3);
  users.set_limit(20);
  users.set_total_pages(3);
  const auto page = app::UsersListPaginatedDto::from_proto(users);
  ASSERT_EQ(page.users.size(), 1u);
  EXPECT_EQ(page.users[0].id, "u1");
  EXPECT_EQ(page.to_json().dump(),
            R"({"users":[{"id":"u1","email":"","name":"","acl":0,"blocked":false,"vemail":false,)"
            R"("has_password":false}],"page":3,"limit":20,"total":41,"total_pages":3})");
}

TEST_F(DomainFrame, BatchResultFromJson) {
  using app::WireJson;
  EXPECT_EQ(app::BatchResultDto::from_json(WireJson::parse(R"({"count":2,"errors":[]})")),
            (app::BatchResultDto{2, {}}));
  // A fractional count is cut, not rounded: 1.9 becomes 1.
  EXPECT_EQ(app::BatchResultDto::from_json(WireJson::parse(R"({"count":1.9,"errors":["x"]})")),
            (app::BatchResultDto{1, {"x"}}));
  // These texts are all valid JSON, so parsing succeeds and the error comes from the shape check:
  // a missing key, a count as text, a number among the errors, or a list at the top.
  for (const char* bad :
       {R"({})", R"({"count":"2","errors":[]})", R"({"count":2,"errors":[1]})", R"({"count":2})", R"([])"}) {
    EXPECT_THROW(app::BatchResultDto::from_json(WireJson::parse(bad)), app::WireFormatError) << bad;
  }
  EXPECT_EQ(app::to_domain(app::BatchResultDto{3, {"a"}}), (app::BatchResult{3, {"a"}}));
}

TEST_F(DomainFrame, UserCopyWith) {
  app::User user;
  user.name = "Ann";
  user.avatar_id = "av-1";
  user.blocked_at = DateTime::local(5);
  // The clear flag wins over a new value given in the same call, so the copy has no avatar.
  // Designated initializers must follow the order in which the fields are declared.
  const app::User copy = user.copy_with({.avatar_id = "av-2", .clear_avatar_id = true, .name = "Bea"});
  EXPECT_FALSE(copy.avatar_id);
  EXPECT_EQ(copy.name, "Bea");
  EXPECT_EQ(copy.blocked_at, DateTime::local(5));
  // The same precedence holds for the block date.
  EXPECT_FALSE(user.copy_with({.blocked_at = DateTime::local(9), .clear_blocked_at = true}).blocked_at);
  EXPECT_EQ(user.copy_with({}), user);
}

TEST_F(DomainFrame, OAuthResultHasTokensOnlyWithBoth) {
  // The empty refresh token alone is enough to make has_tokens() false.
  EXPECT_FALSE((app::OAuthCompleteResult{false, "", "access", ""}).has_tokens());
  EXPECT_TRUE(app::to_domain(app::OAuthCompleteModel{true, "p", "access", "refresh"}).has_tokens());
}

}  // namespace
