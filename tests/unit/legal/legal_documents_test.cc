// The legal documents model: which documents still need acceptance, the
// cookie consent in force and its periods, the kind table, the date texts
// and new consent ids.
#include "app/helpers/services/legal/legal_documents.h"

#include <gtest/gtest.h>

#include <ctime>
#include <set>

#include "app/helpers/services/localizations/localization_extension.h"
#include "tests/support/main_loop.h"

namespace {

using app::DateTime;
using app::LegalDocument;
using app::UserLegalConsent;

// Calls the free functions of the legal documents model with hand-made documents and consents,
// then compares the lists, periods, keys and texts they return. The helpers build consents at
// hours counted from one fixed day, in microseconds. One set of tests reduces a history of events
// to what holds now, another checks the table of kinds, dates and ids. The last ones build the
// acceptance sentence and the data a dialog submits, both of which rest on that table or on the
// documents' own order.
constexpr std::int64_t kHour = 3'600'000'000LL;
// 2026-04-25T00:00:00Z
constexpr std::int64_t kDay = 1'777'075'200'000'000LL;

// Hours may be negative or above 24: at(-5) is 19:00 on the day before, at(72) is midnight three
// days later.
DateTime at(int hour) {
  return DateTime::in_utc(kDay + hour * kHour);
}

// The document id is set in any case, even when blank, while a missing hour leaves the consent
// without a time.
UserLegalConsent consent(std::string document_id, std::string action, std::optional<int> hour,
                         std::string kind = "offer") {
  UserLegalConsent c;
  c.kind = std::move(kind);
  c.action = std::move(action);
  c.document_id = std::move(document_id);
  if (hour) c.created_at = at(*hour);
  return c;
}

// An empty id leaves the consent id unset, which is not the same as the blank id one test passes
// on purpose.
UserLegalConsent cookie(std::string action, std::optional<int> hour, std::string id = "") {
  UserLegalConsent c;
  c.kind = "cookie";
  c.action = std::move(action);
  if (!id.empty()) c.consent_id = std::move(id);
  if (hour) c.created_at = at(*hour);
  return c;
}

LegalDocument document(std::string id, std::string kind) {
  LegalDocument d;
  d.id = std::move(id);
  d.kind = std::move(kind);
  return d;
}

std::vector<std::string> ids_of(const std::vector<LegalDocument>& documents) {
  std::vector<std::string> out;
  for (const auto& d : documents) out.push_back(d.id);
  return out;
}

TEST(LegalDocumentsModel, UnacceptedDocumentsFollowTheLatestConsentOfEachDocument) {
  const std::vector<LegalDocument> docs{document("d1", "offer")};
  struct Case {
    const char* name;
    std::vector<UserLegalConsent> consents;
    bool unaccepted;
  };
  // For each document, matched by trimmed id, a consent is replaced only by one with a strictly
  // later time. Granted and withdrawn both at hour 10 therefore stay granted, and an event without
  // a time replaces nothing. List order matters only in such ties.
  const Case cases[] = {
      {"no consent", {}, true},
      {"granted", {consent("d1", "granted", 10)}, false},
      {"granted then withdrawn", {consent("d1", "granted", 10), consent("d1", "withdrawn", 11)}, true},
      {"withdrawal listed first", {consent("d1", "withdrawn", 11), consent("d1", "granted", 10)}, true},
      {"granted again after the withdrawal",
       {consent("d1", "granted", 10), consent("d1", "withdrawn", 11), consent("d1", "granted", 12)},
       false},
      {"equal times: the first decides",
       {consent("d1", "granted", 10), consent("d1", "withdrawn", 10)},
       false},
      {"no time never replaces",
       {consent("d1", "granted", 10), consent("d1", "withdrawn", std::nullopt)},
       false},
      {"blanks around the id match", {consent("  d1 ", "granted", 10)}, false},
      {"blank id never counts", {consent("  ", "granted", 10)}, true},
      {"a cookie consent never counts", {consent("d1", "granted", 10, "cookie")}, true},
  };
  for (const auto& c : cases) {
    // There is one document, so the result holds either that one or none.
    EXPECT_EQ(app::unaccepted_legal_documents(docs, c.consents).size() == 1, c.unaccepted) << c.name;
  }
}

TEST(LegalDocumentsModel, UnacceptedDocumentsKeepTheGivenOrder) {
  const std::vector<LegalDocument> docs{document("d3", "tariffs"), document("d1", "offer"),
                                        document("d2", "privacy")};
  // The tariffs document stays ahead of privacy, although the order of acceptance would put
  // privacy first. Sorting is a separate step.
  EXPECT_EQ(ids_of(app::unaccepted_legal_documents(docs, {consent("d1", "granted", 1)})),
            (std::vector<std::string>{"d3", "d2"}));
}

TEST(LegalDocumentsModel, CookieConsentPeriodsAndTheConsentInForce) {
  // In order of time these are granted 10, granted 11, withdrawn 12, granted 13. The grant at 11
  // falls into a period that is already open and starts no new one, so the periods are 10 to 12
  // and 13 without an end, newest first.
  const std::vector<UserLegalConsent> consents{cookie("withdrawn", 12), cookie("granted", 13),
                                               cookie("granted", 10), cookie("granted", 11)};
  const auto periods = app::cookie_consent_periods(consents);
  ASSERT_EQ(periods.size(), 2u);
  EXPECT_EQ(periods[0], (app::CookieConsentPeriod{at(13), std::nullopt}));
  EXPECT_EQ(periods[1], (app::CookieConsentPeriod{at(10), at(12)}));
  EXPECT_TRUE(app::cookie_consent_in_force(periods));
  ASSERT_TRUE(app::accepted_cookie_consent(consents));
  EXPECT_EQ(app::accepted_cookie_consent(consents)->created_at, at(13));

  // The latest event decides, so an earlier grant does not count once it has been withdrawn.
  EXPECT_FALSE(app::accepted_cookie_consent({cookie("granted", 10), cookie("withdrawn", 11)}));
  EXPECT_FALSE(app::accepted_cookie_consent({}));
  // Without any time: left out of the periods, still the latest consent.
  const std::vector<UserLegalConsent> untimed{cookie("granted", std::nullopt)};
  EXPECT_TRUE(app::cookie_consent_periods(untimed).empty());
  EXPECT_TRUE(app::accepted_cookie_consent(untimed));
}

TEST(LegalDocumentsModel, AcceptedConsentsAreGrantsOfRegistrationKindsNewestFirst) {
  // Withdrawals, terms and cookie drop out, and the withdrawal of d1 at hour 16 leaves its grant
  // from hour 10 in the list. A grant without a time comes last.
  const std::vector<UserLegalConsent> consents{
      consent("d1", "granted", 10, "offer"),  consent("d2", "granted", 12, "privacy"),
      consent("d3", "granted", 13, "terms"),  consent("d4", "granted", 14, "cookie"),
      consent("d5", "withdrawn", 15, "pdn"),  consent("d6", "granted", std::nullopt, "tariffs"),
      consent("d1", "withdrawn", 16, "offer")};
  std::vector<std::string> ids;
  for (const auto& c : app::accepted_legal_consents(consents)) ids.push_back(*c.document_id);
  EXPECT_EQ(ids, (std::vector<std::string>{"d2", "d1", "d6"}));
}

TEST(LegalDocumentsModel, FirstCookieConsentIdIsTrimmedAndSkipsBlanks) {
  // The first usable id in list order wins, not the latest: c-7 comes before c-8 although c-8 is
  // newer. A withdrawn consent counts too, while blank ids and other kinds are skipped.
  EXPECT_EQ(app::first_cookie_consent_id({cookie("granted", 1, "  "), consent("x", "granted", 1),
                                          cookie("withdrawn", 2, " c-7 "), cookie("granted", 3, "c-8")}),
            "c-7");
  EXPECT_EQ(app::first_cookie_consent_id({consent("x", "granted", 1)}), "");
}

TEST(LegalDocumentsModel, KindTable) {
  struct Row {
    const char* kind;
    std::optional<std::string> label, phrase, page;
    int order;
  };
  // A kind without a link phrase of its own uses its label key, and 99 sorts it behind the four
  // with a public page. An unknown kind has no keys at all, so its own name is shown instead.
  const Row rows[] = {
      {"offer", "legal_kind_offer", "legal_link_offer", "/public_offer.html", 0},
      {"privacy", "legal_kind_privacy", "legal_link_privacy", "/privacy.html", 1},
      {"pdn", "legal_kind_pdn", "legal_link_pdn", "/consent.html", 2},
      {"tariffs", "legal_kind_tariffs", "legal_link_tariffs", "/pricing.html", 3},
      {"cookie", "legal_kind_cookie", "legal_kind_cookie", std::nullopt, 99},
      {"terms", "legal_kind_terms", "legal_kind_terms", std::nullopt, 99},
      {"annex", std::nullopt, std::nullopt, std::nullopt, 99},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(app::legal_kind_label_key(r.kind), r.label) << r.kind;
    EXPECT_EQ(app::legal_accept_phrase_key(r.kind), r.phrase) << r.kind;
    EXPECT_EQ(app::legal_public_page(r.kind), r.page) << r.kind;
    EXPECT_EQ(app::legal_kind_order(r.kind), r.order) << r.kind;
  }
  EXPECT_EQ(app::legal_kind_label("annex"), "annex");
  EXPECT_EQ(app::legal_accept_phrase("annex"), "annex");
  const auto sorted = app::legal_documents_in_accept_order(
      {document("a", "annex"), document("t", "tariffs"), document("o", "offer"), document("p", "pdn")});
  // Ranks 0, 2, 3 and 99 put offer, pdn, tariffs and annex in this order, whatever order they came
  // in.
  EXPECT_EQ(ids_of(sorted), (std::vector<std::string>{"o", "p", "t", "a"}));
}

TEST(LegalDocumentsModel, DateTexts) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 3;
  local.tm_mday = 5;
  local.tm_hour = 7;
  local.tm_min = 3;
  // Lets mktime find out whether daylight saving applies. The moment is built from local parts and
  // printed in local time, so the test holds in any zone. Months count from zero, which makes 3
  // April.
  local.tm_isdst = -1;
  const DateTime when = DateTime::local(static_cast<std::int64_t>(std::mktime(&local)) * 1'000'000);
  EXPECT_EQ(app::format_legal_date_time(when), "05.04.2026 07:03");
  EXPECT_EQ(app::format_legal_date(when), "05.04.2026");
  EXPECT_EQ(app::format_legal_date_time(std::nullopt), "");
  EXPECT_EQ(app::format_legal_date(std::nullopt), "");
}

TEST(LegalDocumentsModel, UpcomingDateIsTheEarliestFutureValidFromInMoscowTime) {
  auto with_valid_from = [](std::optional<DateTime> from) {
    LegalDocument d = document("x", "offer");
    d.valid_from = from;
    return d;
  };
  const DateTime now = at(0);
  // A date in the past and a missing date both give no upcoming date.
  EXPECT_FALSE(app::legal_upcoming_date({with_valid_from(at(-5)), with_valid_from(std::nullopt)}, now));
  // 2026-04-26 22:30 UTC is the 27th in UTC+3; the 28th comes later.
  const DateTime late_evening = DateTime::in_utc(kDay + 46 * kHour + kHour / 2);
  // The later date is listed first, so taking the first future entry would give the 28th. Adding
  // three hours to 22:30 gives 01:30 on the next day, which is why the text says the 27th.
  EXPECT_EQ(app::legal_upcoming_date({with_valid_from(at(72)), with_valid_from(late_evening)}, now),
            "27.04.2026");
}

TEST(LegalDocumentsModel, ConsentIdsAreVersionFourUuids) {
  std::array<std::uint8_t, 16> bytes;
  // All ones and then all zeros show which bits are forced. The version digit is 4 in both, and
  // the digit after the third dash keeps its top two bits at 10, giving b from ones and 8 from
  // zeros.
  bytes.fill(0xFF);
  EXPECT_EQ(app::consent_id_from_bytes(bytes), "ffffffff-ffff-4fff-bfff-ffffffffffff");
  bytes.fill(0x00);
  EXPECT_EQ(app::consent_id_from_bytes(bytes), "00000000-0000-4000-8000-000000000000");
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    const std::string id = app::new_consent_id();
    ASSERT_EQ(id.size(), 36u);
    // Counting the dashes, position 14 holds the version digit and position 19 the variant digit,
    // which can only be 8, 9, a or b.
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
    seen.insert(id);
  }
  // Eight ids with no repeat; a constant or a badly seeded source would shrink the set.
  EXPECT_EQ(seen.size(), 8u);
}

TEST(LegalDocumentsModel, TheSignerAlwaysFails) {
  try {
    test::run_task(app::read_legal_certificate());
    // Reached only if the task returns normally. An exception of another type is not caught here
    // and fails the test as well.
    FAIL() << "no failure";
  } catch (const app::LegalSignerUnavailable& e) {
    EXPECT_STREQ(e.what(), "КЭП поддерживается в приложении Windows и в веб-версии");
  }
}

}  // namespace

namespace {

TEST(LegalAcceptanceLine, PhrasesJoinedInAcceptOrderWithLinksToPublicPages) {
  using Part = app::LegalLinePart;
  // A part is a text with an optional page. Parts without a page, such as the prefix and the
  // commas, are plain text.
  const Part prefix{app::tr("legal_accept_prefix"), std::nullopt};
  const Part join{app::tr("legal_accept_join"), std::nullopt};
  const Part comma{", ", std::nullopt};
  const Part stop{".", std::nullopt};
  const Part offer{app::tr("legal_link_offer"), "/public_offer.html"};
  const Part tariffs{app::tr("legal_link_tariffs"), "/pricing.html"};
  const Part cookie{app::tr("legal_kind_cookie"), std::nullopt};
  // No documents give no line at all, not a prefix followed by a stop.
  EXPECT_TRUE(app::legal_acceptance_line_parts({}).empty());
  EXPECT_EQ(app::legal_acceptance_line_parts({document("t", "tariffs")}),
            (std::vector<Part>{prefix, tariffs, stop}));
  // The offer moves to the front, because the line follows the order of acceptance.
  EXPECT_EQ(app::legal_acceptance_line_parts({document("t", "tariffs"), document("o", "offer")}),
            (std::vector<Part>{prefix, offer, join, tariffs, stop}));
  // With three phrases a comma stands between the first two and the joining word only before the
  // last. The cookie phrase has no public page, so it appears without a link.
  EXPECT_EQ(app::legal_acceptance_line_parts(
                {document("c", "cookie"), document("t", "tariffs"), document("o", "offer")}),
            (std::vector<Part>{prefix, offer, comma, tariffs, join, cookie, stop}));
}

TEST(LegalAcceptanceLine, DialogSubmitsAllDocumentsOrNothing) {
  // With nothing to accept there is nothing to submit, even though a page address is given.
  EXPECT_FALSE(app::legal_dialog_acceptance({}, "file:///x/"));
  LegalDocument o = document("o", "offer");
  o.version = "3";
  const auto acceptance = app::legal_dialog_acceptance({o, document("c", "cookie")}, app::legal_page_url());
  ASSERT_TRUE(acceptance);
  // The items keep the order in which they were given, and a document without a version submits an
  // empty one.
  EXPECT_EQ(acceptance->items,
            (std::vector<app::LegalAcceptanceItem>{{"o", "offer", "3"}, {"c", "cookie", ""}}));
  // Searching backwards from position 0 can match only at the start, so this checks the prefix of
  // the address.
  EXPECT_EQ(acceptance->page_url.rfind("file:///", 0), 0u);
}

}  // namespace
