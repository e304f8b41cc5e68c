// The notifications family without a server: the derived tests of inbox
// entries, the broadcast helpers, the wire models and mappers, and the two
// inbox scans of the use cases over an in-memory repository.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "app/data/mappers/notification_mappers.h"
#include "app/domain/usecases/notifications_use_cases.h"
#include "quenlo/notifications.pb.h"
#include "tests/support/main_loop.h"
#include "tests/unit/notifications/unused_notifications_repository.h"

namespace {

using app::AppNotification;
using app::DateTime;

// Each row sets the raw fields and gives the answer of every derived test, so a rule that starts
// to overlap another shows up as a wrong column.
TEST(InboxEntry, DerivedTests) {
  struct Case {
    std::string type, audience, entity_type, entity_id;
    bool read, active;
    bool broadcast, links, attention, legal;
    // Empty when the entry leads to no issue card; otherwise whether the card opens in admin mode.
    std::optional<bool> admin_mode;
  };
  // An issue link needs an entity id that is not blank, and a broadcast is never a link even when
  // it names an issue. Attention is raised by the unread, active "user_issue" row, but not by a
  // comment in the same state. The audience "users" turns admin mode off, while an empty audience
  // or "global_admins" leaves it on. Type or entity type alone is enough for a broadcast or a
  // legal entry.
  const std::vector<Case> cases = {
      {"user_issue", "", "user_issue", "i1", false, true, false, true, true, false, true},
      {"user_issue_reply", "", "user_issue", "i1", true, true, false, true, false, false, true},
      {"user_issue_reopened", "", "user_issue", "i1", false, false, false, true, false, false, true},
      {"user_issue_reply", "", "user_issue", "  ", false, true, false, false, false, false, std::nullopt},
      {"user_issue_comment", "global_admins", "user_issue", "i1", false, true, false, true, false, false,
       true},
      {"user_issue_comment", "users", "user_issue", "i1", false, true, false, true, false, false, false},
      {"admin_broadcast", "", "user_issue", "i1", false, true, true, false, false, false, std::nullopt},
      {"user_issue", "", "notification_broadcast", "b1", false, true, true, false, false, false,
       std::nullopt},
      {"legal_bundle", "", "", "", false, true, false, false, false, true, std::nullopt},
      {"other", "", "legal_document", "d1", false, true, false, false, false, true, std::nullopt},
  };
  for (const auto& c : cases) {
    AppNotification n;
    n.type = c.type;
    n.audience = c.audience;
    n.entity_type = c.entity_type;
    n.entity_id = c.entity_id;
    n.is_active = c.active;
    // An entry counts as read because the time is present; the value itself does not matter here.
    if (c.read) n.read_at = DateTime::local(1);
    // Several rows share a type, so the label adds the entity to show which one failed.
    const std::string label = c.type + "/" + c.entity_type + "/" + c.entity_id;
    EXPECT_EQ(n.is_admin_broadcast(), c.broadcast) << label;
    EXPECT_EQ(n.links_to_user_issue(), c.links) << label;
    EXPECT_EQ(n.issue_card_admin_mode(), c.admin_mode) << label;
    EXPECT_EQ(n.signals_issue_attention_for_admin(), c.attention) << label;
    EXPECT_EQ(n.is_legal_bundle(), c.legal) << label;
  }
}

// The key joins the entry's id and the trimmed recipient, so " u7 " gives "n1|u7". A blank
// recipient leaves the id alone, without a trailing separator.
TEST(InboxEntry, RowKeysAndReadMarks) {
  AppNotification n;
  n.id = "n1";
  for (const auto& [recipient, key] : std::vector<std::pair<std::string, std::string>>{
           {"", "n1"}, {"   ", "n1"}, {" u7 ", "n1|u7"}, {"u8", "n1|u8"}}) {
    n.recipient_user_id = recipient;
    EXPECT_EQ(n.recipient_row_key(), key) << "[" << recipient << "]";
  }
  n.title = "kept";
  // copy_with replaces the read time and keeps the other fields. Passing nullopt clears the time;
  // it does not mean "leave as it is".
  const AppNotification read = n.copy_with(DateTime::local(5));
  EXPECT_EQ(read.read_at, DateTime::local(5));
  EXPECT_EQ(read.title, "kept");
  EXPECT_FALSE(read.copy_with(std::nullopt).read_at);
}

// Only "ru", after trimming and lowering the case, is sent as Russian. Everything else falls back
// to English, including an empty code and "ru-RU", since the region is not cut off.
TEST(InboxEntry, QueryLanguage) {
  for (const auto& [code, sent] : std::vector<std::pair<std::string, std::string>>{
           {"ru", "ru"}, {" RU ", "ru"}, {"en", "en"}, {"", "en"}, {"de", "en"}, {"ru-RU", "en"}}) {
    EXPECT_EQ(app::notification_query_language(code), sent) << code;
  }
}

// Names are trimmed and lowercased first, so " Linux" and "linux" become one entry, and the
// unknown "tv" is dropped. The result follows a fixed order, not the order of the input.
TEST(BroadcastHelpers, Platforms) {
  EXPECT_EQ(app::sanitize_broadcast_platforms({" Linux", "WEB", "linux", "tv"}),
            (std::vector<std::string>{"web", "linux"}));
  // All six known names are given in a different order from the one expected, which pins the whole
  // sequence.
  EXPECT_EQ(app::sanitize_broadcast_platforms({"macos", "windows", "ios", "android", "web", "linux"}),
            (std::vector<std::string>{"web", "android", "ios", "linux", "windows", "macos"}));
  EXPECT_TRUE(app::sanitize_broadcast_platforms({}).empty());
}

TEST(BroadcastHelpers, LocalizedTexts) {
  // The first argument is the English text and the second the Russian one. Texts are trimmed, and
  // a blank one gets no key at all, so an empty map means that nothing was written.
  EXPECT_EQ(app::locale_map(" Hello ", "  "), (app::LocaleMap{{"en", "Hello"}}));
  EXPECT_EQ(app::locale_map("", " Привет "), (app::LocaleMap{{"ru", "Привет"}}));
  EXPECT_TRUE(app::locale_map(" ", "").empty());

  struct Case {
    app::LocaleMap texts;
    std::string language, expected;
  };
  // The language is matched without regard to case, and the text found is trimmed. If it is
  // missing or blank, another text that is not blank is used: with "de" blank and "fr" set to
  // "Salut", a request for "ru" gives "Salut". An empty map gives an empty string.
  const std::vector<Case> cases = {
      {{{"ru", " Привет "}}, "en", "Привет"},          {{{"en", "Hi"}, {"ru", "Привет"}}, "RU", "Привет"},
      {{{"en", "Hi"}, {"ru", "  "}}, "ru", "Hi"},      {{{"de", "Hallo"}, {"fr", " "}}, "ru", "Hallo"},
      {{{"de", " "}, {"fr", "Salut"}}, "ru", "Salut"}, {{}, "en", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(app::localized_text(c.texts, c.language), c.expected) << c.language;

  // Broadcasts and templates both take their title through the same fallback, so a template with
  // only a Russian title shows it to an English reader.
  app::NotificationBroadcast b;
  b.title = {{"en", "News"}, {"ru", "Новости"}};
  EXPECT_EQ(b.locale_title("ru"), "Новости");
  app::BroadcastTemplate t;
  t.title = {{"ru", "Шаблон"}};
  EXPECT_EQ(t.locale_title("en"), "Шаблон");
}

// A blank version is accepted, as is one with exactly three dot-separated numbers, with spaces
// around it or not.
TEST(BroadcastHelpers, Versions) {
  for (const char* good : {"", "  ", "1.6.0", "10.20.30", " 1.12.0 "})
    EXPECT_TRUE(app::is_broadcast_version(good)) << good;
  // Rejected are too few or too many parts, an empty part, a prefix, a suffix, and digits of
  // another script, so the check has to look for ASCII digits.
  for (const char* bad : {"1.6", "v1.6.0", "1.6.0-beta", "1..0", "1.6.0.1", ".1.2", "1.2.", "١.٢.٣"})
    EXPECT_FALSE(app::is_broadcast_version(bad)) << bad;
}

// The draft takes over the content and the audience of an old broadcast but not its schedule:
// send_at was set to 7 and must come out empty, or the repeat would carry a time already used.
TEST(BroadcastHelpers, RepeatDraft) {
  app::NotificationBroadcast b;
  b.id = "b1";
  b.title = {{"en", "T"}};
  b.body = {{"ru", "Б"}};
  b.user_ids = {"u1", "u2"};
  b.platforms = {"linux"};
  b.version = "1.2.3";
  b.send_at = DateTime::local(7);
  b.status = "sent";
  app::CreateBroadcastInput draft = b.to_repeat_draft();
  EXPECT_EQ(draft.template_id, "");
  // The broadcast was given neither a body format nor a target, so the draft has to come out with
  // "markdown" and "all".
  EXPECT_EQ(draft.body_format, "markdown");
  EXPECT_EQ(draft.target, "all");
  EXPECT_FALSE(draft.send_at);
  EXPECT_EQ(draft.title, b.title);
  EXPECT_EQ(draft.body, b.body);
  EXPECT_EQ(draft.user_ids, b.user_ids);
  EXPECT_EQ(draft.platforms, b.platforms);
  EXPECT_EQ(draft.version, "1.2.3");
  // With both fields set, the draft must keep them and not put the defaults in their place.
  b.body_format = "html";
  b.target = "ids";
  draft = b.to_repeat_draft();
  EXPECT_EQ(draft.body_format, "html");
  EXPECT_EQ(draft.target, "ids");
}

// Whole seconds only, with the nanoseconds left at zero. The domain time counts microseconds, so
// ts(100) is expected as DateTime::local(100'000'000).
google::protobuf::Timestamp ts(long long seconds) {
  google::protobuf::Timestamp t;
  t.set_seconds(seconds);
  return t;
}

// Fills the wire message, takes it through the DTO and the mapper, and compares the whole entry.
// The read time is the one left unset, so it must arrive as empty and not as the zero time of the
// epoch.
TEST(NotificationModels, InboxEntryAndPage) {
  quenlo::NotificationsListResponse reply;
  auto* n = reply.add_notifications();
  n->set_id("n1");
  n->set_type("user_issue");
  n->set_audience("global_admins");
  n->set_workspace_id("w1");
  n->set_entity_type("user_issue");
  n->set_entity_id("i1");
  n->set_actor_user_id("a1");
  n->set_actor_email("a@b.c");
  n->set_title("T");
  n->set_body("**B**");
  n->set_is_active(true);
  n->set_resolved_by("r1");
  n->set_resolved_email("r@b.c");
  *n->mutable_resolved_at() = ts(100);
  *n->mutable_created_at() = ts(50);
  n->set_language("ru");
  n->set_recipient_user_id("u1");
  n->set_recipient_email("u@b.c");
  // Larger than a 32-bit integer can hold (2,147,483,647), so narrowing the total anywhere on the
  // way would change it.
  reply.set_total(5'000'000'000LL);
  reply.set_page(2);
  reply.set_limit(100);
  reply.set_total_pages(3);

  const app::PaginatedNotifications page = app::to_domain(app::NotificationsListDto::from_proto(reply));
  EXPECT_EQ(page.total, 5'000'000'000LL);
  EXPECT_EQ(page.page, 2);
  EXPECT_EQ(page.total_pages, 3);
  ASSERT_EQ(page.items.size(), 1u);
  AppNotification expected{"n1",
                           "user_issue",
                           "global_admins",
                           "w1",
                           "user_issue",
                           "i1",
                           "a1",
                           "a@b.c",
                           "T",
                           "**B**",
                           true,
                           "r1",
                           "r@b.c",
                           DateTime::local(100'000'000),
                           DateTime::local(50'000'000),
                           std::nullopt,
                           "ru",
                           "u1",
                           "u@b.c"};
  EXPECT_EQ(page.items[0], expected);  // no read time: unread
}

// A broadcast passes through two steps, wire to model and model to entity, and is checked after
// each. The model still has the template id and the sent time; the entity expected below contains
// neither.
TEST(NotificationModels, BroadcastsAndTemplates) {
  quenlo::Broadcast b;
  b.set_id("b1");
  b.set_template_id("t1");
  (*b.mutable_title())["en"] = "Title";
  (*b.mutable_body())["ru"] = "Текст";
  b.set_body_format("markdown");
  b.set_target("ids");
  b.add_user_ids("u1");
  *b.mutable_send_at() = ts(10);
  *b.mutable_sent_at() = ts(11);
  b.set_status("pending");
  b.set_created_by("c1");
  b.set_created_by_email("c@b.c");
  b.set_notification_id("n1");
  b.set_recipient_count(4);
  // Platforms are cleaned while the model is built: "LINUX" is lowercased, "tv" is dropped, and
  // "web" moves ahead of "linux". The entity takes the list as the model has it.
  b.add_platforms("LINUX");
  b.add_platforms("tv");
  b.add_platforms("web");
  b.set_version("1.2.3");
  const app::BroadcastModel model = app::BroadcastModel::from_proto(b);
  EXPECT_EQ(model.template_id, "t1");
  EXPECT_EQ(model.sent_at, DateTime::local(11'000'000));
  EXPECT_EQ(model.platforms, (std::vector<std::string>{"web", "linux"}));
  const app::NotificationBroadcast entity = app::to_domain(model);
  EXPECT_EQ(entity, (app::NotificationBroadcast{"b1",
                                                {{"en", "Title"}},
                                                {{"ru", "Текст"}},
                                                "markdown",
                                                "ids",
                                                {"u1"},
                                                DateTime::local(10'000'000),
                                                "pending",
                                                "c@b.c",
                                                4,
                                                {"web", "linux"},
                                                "1.2.3"}));
  // The entity keeps the status as text, and these two tests are derived from it.
  EXPECT_TRUE(entity.is_pending());
  EXPECT_FALSE(entity.is_sent());

  quenlo::BroadcastTemplatesListResponse templates;
  auto* t = templates.add_templates();
  t->set_id("t1");
  t->set_name("Weekly");
  (*t->mutable_title())["en"] = "Hi";
  t->set_body_format("markdown");
  t->set_target("all");
  t->set_created_by("c1");
  *t->mutable_created_at() = ts(1);
  t->add_platforms("ios");
  t->set_version("");
  templates.set_total(1);
  templates.set_page(1);
  templates.set_total_pages(1);
  const auto page = app::to_domain(app::BroadcastTemplatesListDto::from_proto(templates));
  ASSERT_EQ(page.items.size(), 1u);
  // No body was set on the wire, so an empty map is expected. The body format and the creator set
  // above have no place in the expected template.
  EXPECT_EQ(page.items[0],
            (app::BroadcastTemplate{"t1", "Weekly", {{"en", "Hi"}}, {}, "all", std::nullopt, {"ios"}, ""}));
}

// A row without a user id is left out of both lists. The totals stay as the server reported them,
// so they can be larger than the number of rows kept.
TEST(NotificationModels, RecipientsAndReportDropRowsWithoutUser) {
  quenlo::BroadcastRecipientsListResponse recipients;
  auto* r = recipients.add_users();
  r->set_user_id("u1");
  r->set_email("a@b.c");
  r->set_name("Ann");
  // Has an email but no user id, so it must vanish: the result below holds Ann alone while the
  // total is still 2.
  recipients.add_users()->set_email("nobody@b.c");
  recipients.set_total(2);
  recipients.set_page(1);
  recipients.set_total_pages(1);
  EXPECT_EQ(app::to_domain(app::BroadcastRecipientsListDto::from_proto(recipients)),
            (app::PaginatedBroadcastRecipients{{{"u1", "a@b.c", "Ann"}}, 2, 1}));

  quenlo::BroadcastReportResponse report;
  report.set_notification_id("n1");  // the summary is not kept
  report.set_recipients(9);
  auto* row = report.add_users();
  row->set_user_id("u1");
  row->set_email("a@b.c");
  *row->mutable_inbox_at() = ts(1);
  *row->mutable_read_at() = ts(2);
  row->set_push_status("sent");
  // Set so that the comparison below fails if the error text or the inbox time ever finds its way
  // into the recipient.
  row->set_push_error("ignored");
  auto* device = row->add_devices();
  device->set_platform("linux");
  device->set_app_version("1.12.0");
  device->set_language("ru");
  *device->mutable_updated_at() = ts(3);
  device->set_push_eligible(true);
  // The second row again lacks an id, which is why one user is expected although the reported
  // total is 2.
  report.add_users()->set_email("no-id@b.c");
  report.set_total(2);
  report.set_total_pages(7);
  const app::BroadcastReportPageDto page = app::BroadcastReportPageDto::from_proto(report);
  EXPECT_EQ(page.total_pages, 7);
  ASSERT_EQ(page.users.size(), 1u);
  // Of the row's two times only the read time, 2 s, is expected. The device keeps its own update
  // time, 3 s, and its push flag.
  EXPECT_EQ(page.users[0],
            (app::BroadcastReportRecipient{"u1",
                                           "a@b.c",
                                           DateTime::local(2'000'000),
                                           "sent",
                                           {{"linux", "1.12.0", "ru", DateTime::local(3'000'000), true}}}));
}

// The inbox as pages the tests lay out; only `list` is used by the scans.
class InboxPages final : public test::UnusedNotificationsRepository {
 public:
  // The page count belongs to each page, as in a real answer, so every page laid out has to carry
  // the count the scan should go by.
  struct Page {
    std::vector<AppNotification> items;
    std::int64_t total_pages = 1;
  };
  // Numbered from 1, as the use cases ask for them. A page that is not laid out answers as empty
  // with a page count of 1.
  std::map<int, Page> pages;
  std::vector<std::tuple<int, int, bool>> asked;  // (limit, page, only unread)

  app::Task<app::PaginatedNotifications> list(std::int32_t limit, std::int32_t page,
                                              bool only_unread) override {
    // Noted for pages that do not exist too, so the tests can count exactly how far a scan went.
    asked.emplace_back(limit, page, only_unread);
    const auto it = pages.find(page);
    // A copy, so the answer does not depend on the map, which tests clear and refill between
    // scans.
    const Page p = it == pages.end() ? Page{{}, 1} : it->second;
    // The total is 0 even when there are rows, so a scan that relied on it instead of the page
    // count would fail these tests.
    co_return app::PaginatedNotifications{p.items, 0, page, p.total_pages};
  }
};

AppNotification entry(const std::string& id, bool read = false) {
  AppNotification n;
  n.id = id;
  if (read) n.read_at = DateTime::local(1);
  return n;
}

// `inbox` has to be declared before `use_cases`, which is built on it. GoogleTest makes a new
// fixture for each test, so pages and calls do not carry over from one to the next.
class InboxScans : public ::testing::Test {
 protected:
  InboxPages inbox;
  app::NotificationsUseCases use_cases{inbox};
};

// Page 1 contains the read entry "b" although only unread ones were asked for: the scan must
// filter the answer itself and not rely on the server. It asks for 100 entries a page and goes on
// to page 2, the last one reported.
TEST_F(InboxScans, AllUnreadKeepsOrderAndDropsReadItems) {
  inbox.pages[1] = {{entry("a"), entry("b", true)}, 2};
  inbox.pages[2] = {{entry("c")}, 2};
  const auto unread = test::run_task(use_cases.list_all_unread());
  ASSERT_EQ(unread.size(), 2u);
  EXPECT_EQ(unread[0].id, "a");
  EXPECT_EQ(unread[1].id, "c");
  EXPECT_EQ(inbox.asked, (std::vector<std::tuple<int, int, bool>>{{100, 1, true}, {100, 2, true}}));
}

// A page count of 0 or below still costs one call, since the count is only known from the first
// answer. A count of 3 gives 3 calls, and 50 is cut off at 20. With pages empty from the fourth
// on, the scan stops after asking for page 4.
TEST_F(InboxScans, AllUnreadStopsAtTheReportedLastPageAnEmptyPageOrTwentyPages) {
  struct Case {
    std::int64_t total_pages;
    int empty_from;  // pages from this one on are empty (0: none)
    std::size_t calls;
  };
  for (const Case& c : std::vector<Case>{{0, 0, 1}, {-3, 0, 1}, {3, 0, 3}, {50, 0, 20}, {50, 4, 4}}) {
    inbox.pages.clear();
    inbox.asked.clear();
    // Sixty pages are laid out, more than any case reports, so the stop after 20 calls comes from
    // the cap and not from running out of pages.
    for (int p = 1; p <= 60; ++p) {
      if (c.empty_from == 0 || p < c.empty_from)
        inbox.pages[p] = {{entry("n" + std::to_string(p))}, c.total_pages};
      else
        inbox.pages[p] = {{}, c.total_pages};
    }
    test::run_task(use_cases.list_all_unread());
    EXPECT_EQ(inbox.asked.size(), c.calls) << c.total_pages << " " << c.empty_from;
  }
}

TEST_F(InboxScans, FindByIdPagesUntilFoundOrTheEnd) {
  // One entry a page, n1 to n5, with the even ones read. The number of pages asked for therefore
  // tells where the search stopped.
  for (int p = 1; p <= 5; ++p) inbox.pages[p] = {{entry("n" + std::to_string(p), p % 2 == 0)}, 5};
  // The id is trimmed before the search, and n3 lies on page 3, so pages 4 and 5 are not asked
  // for. The scan asks with the unread flag off, so that read entries can be found too.
  const auto found = test::run_task(use_cases.find_by_id(" n3 "));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, "n3");
  EXPECT_EQ(inbox.asked,
            (std::vector<std::tuple<int, int, bool>>{{100, 1, false}, {100, 2, false}, {100, 3, false}}));

  inbox.asked.clear();
  EXPECT_FALSE(test::run_task(use_cases.find_by_id("missing")));
  EXPECT_EQ(inbox.asked.size(), 5u);  // the last page the server reports

  inbox.asked.clear();
  // A blank id is answered without any call to the repository.
  EXPECT_FALSE(test::run_task(use_cases.find_by_id("  ")));
  EXPECT_TRUE(inbox.asked.empty());

  inbox.pages.clear();
  inbox.asked.clear();
  // Every page has an entry that does not match, and 99 pages are reported, so neither a hit, an
  // empty page nor the last page can end the search. Only the cap of 20 pages does.
  for (int p = 1; p <= 30; ++p) inbox.pages[p] = {{entry("x")}, 99};
  EXPECT_FALSE(test::run_task(use_cases.find_by_id("n1")));
  EXPECT_EQ(inbox.asked.size(), 20u);
}

}  // namespace
