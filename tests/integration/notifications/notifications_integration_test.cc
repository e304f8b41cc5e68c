// The notifications family against the stand-in server, through the use
// cases, the repository and the refreshing client: every operation's method
// path, bearer, deadline, request fields and mapped reply; the inbox
// context; the batch results and their expired-sign-in check; the bounded
// scan of a broadcast's delivery report.
#include <gtest/gtest.h>

#include <functional>

#include "app/data/errors/api_exception.h"
#include "app/data/repositories/notifications_repository_impl.h"
#include "app/data/tokens/session_state_error.h"
#include "app/domain/usecases/notifications_use_cases.h"
#include "tests/integration/account/account_fixture.h"

namespace {

using namespace std::chrono_literals;
using test::CapturedCall;

// Scripts replies on a test server, calls the use cases, then checks both the mapped answer and
// the request the server captured. A call runs from the use cases through the repository to the
// refreshing client, which adds the bearer, and the reply comes back the same way. The inbox,
// broadcast and template tests script their replies first and then run a table of operations, so
// one scripted reply serves all rows of the same method. The remaining tests work without the
// table and mostly count calls: a refused batch, the end of a paged scan, and failures that must
// not reach the server.
constexpr const char* kService = "/quenlo.NotificationsService/";

// Replies are scripted, calls counted and requests matched by this full path, so the tables can
// hold bare method names.
std::string path(const char* method) {
  return std::string(kService) + method;
}

// The co_return makes this a coroutine; with an empty body the function would end without handing
// back a Task.
app::Task<void> no_expiry() {
  co_return;
}

// Copies a repeated field in its order, so comparisons fail on a changed order as well as on
// missing or extra elements. The copies don't depend on the message, which may be a temporary.
template <typename T>
std::vector<std::string> texts(const T& repeated) {
  return {repeated.begin(), repeated.end()};
}

// One operation of the table: what it calls and what the server must see.
struct Operation {
  // The name without the service prefix; run_table adds the prefix and also uses the name to label
  // failures.
  const char* method;
  std::function<void()> run;  // calls the use case and checks what it answers
  // Runs after run, on the call that run caused.
  std::function<void(const CapturedCall&)> sent;
};

// Signs in and builds the whole chain from client to use cases for each test. Members are
// constructed in the order they are declared and each layer is passed the one before it, so the
// declarations can't be reordered freely.
class NotificationsFamily : public test::AccountFixture {
 protected:
  // Runs after the members below are constructed, so access already holds its token here. The same
  // token is expected as the bearer in run_table.
  NotificationsFamily() { sign_in({access, "refresh-1"}); }

  // Takes the ordinary callbacks over both token stores and replaces just the expired-session one,
  // so a session that ends in a test triggers no further action. It is called while authorized is
  // being constructed, so it may use base class members but not the members declared after
  // authorized.
  app::RefreshingApiClient::Callbacks callbacks() {
    auto c = app::token_callbacks(tokens, &ws_tokens);
    c.on_session_expired = [] { return no_expiry(); };
    return c;
  }

  // Runs the rows in order. The call is made and captured before sent sees it, because
  // expect_one_call is evaluated as the argument of sent. Every row expects the bearer from
  // sign-in, so a row that caused a token change would break the ones after it.
  void run_table(const std::vector<Operation>& operations) {
    for (const auto& op : operations) {
      // Lives until the end of the loop pass, so a failure in either lambda of the row is reported
      // with its method name.
      SCOPED_TRACE(op.method);
      op.sent(expect_one_call(op.run, path(op.method), "Bearer " + access));
    }
  }

  // Broadcasts, templates, recipients and issue inboxes all answer a batch removal with this one
  // message, so the method name is the sole difference between the replies.
  void reply_deleted(const char* method, int deleted, std::vector<std::string> errors) {
    quenlo::BroadcastBatchDeletedResponse reply;
    reply.set_deleted(deleted);
    for (auto& e : errors) reply.add_errors(e);
    server.reply(path(method), reply);
  }

  // Padded and in upper case on purpose: requests must carry "ru", which shows that the language
  // is trimmed and lowercased on its way out.
  std::string ui_language = " RU ";
  // Has to stay valid while a table runs, since a refresh would change the bearer the rows expect.
  std::string access = token_expiring_in(3600);
  app::RefreshingApiClient authorized{api.client(), log, callbacks(), clock};
  // The language is passed as a function that reads ui_language through this, while platform and
  // version are plain values. The fixture must therefore stay in place for as long as the
  // repository is used.
  app::NotificationsRepositoryImpl repository{
      authorized, tokens, app::NotificationClientContext{[this] { return ui_language; }, "linux", "1.12.0"}};
  app::NotificationsUseCases use_cases{repository};
};

// The values are chosen for the mapping checks: "Linux" must come out as "linux", and the title
// has English text alone, so asking for another language has to fall back.
quenlo::Broadcast broadcast(const std::string& id) {
  quenlo::Broadcast b;
  b.set_id(id);
  b.set_status("canceled");
  (*b.mutable_title())["en"] = "Hello";
  b.add_platforms("Linux");
  return b;
}

// Create, get and update are all answered with such a template, so the rows recognise the mapped
// reply by its id or name.
quenlo::BroadcastTemplate stored_template(const std::string& id) {
  quenlo::BroadcastTemplate t;
  t.set_id(id);
  t.set_name("Weekly");
  t.set_body_format("markdown");
  return t;
}

// Covers the signed-in user's own inbox and push device calls, where language, platform and
// version come from the configured context.
TEST_F(NotificationsFamily, InboxOperations) {
  quenlo::NotificationsListResponse list;
  list.add_notifications()->set_id("n1");
  // Larger than 32 bits can hold: cut to 32 bits it would arrive as 705,032,704, so the check
  // below proves that the total stays 64-bit.
  list.set_total(5'000'000'000LL);
  list.set_page(2);
  list.set_total_pages(3);
  server.reply(path("ListNotifications"), list);
  quenlo::UnreadCountResponse count;
  // Exactly 2 to the power of 32, which would become 0 if the count passed through a 32-bit value.
  count.set_count(4'294'967'296LL);
  server.reply(path("GetUnreadCount"), count);
  quenlo::MarkNotificationsReadBatchResponse marked;
  marked.set_marked(1);
  marked.add_errors("n9: not found");
  server.reply(path("MarkNotificationsReadBatch"), marked);
  // These four operations answer with an empty message; their rows check the request alone.
  for (const char* m :
       {"MarkNotificationRead", "MarkAllNotificationsRead", "RegisterPushDevice", "UnregisterPushDevice"}) {
    server.reply(path(m), quenlo::MessageResponse{});
  }

  run_table({
      {"ListNotifications",
       [&] {
         // The limit comes first and the page second, the reverse of list_broadcasts, where the
         // page leads. The different numbers 50 and 2 expose a swap.
         const auto page = test::run_task(use_cases.list(50, 2));
         EXPECT_EQ(page.items.size(), 1u);
         EXPECT_EQ(page.total, 5'000'000'000LL);
         EXPECT_EQ(page.page, 2);
         EXPECT_EQ(page.total_pages, 3);
       },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::ListNotificationsRequest>();
         EXPECT_EQ(r.page(), 2);
         EXPECT_EQ(r.limit(), 50);
         // The call leaves the unread filter out, so this pins its default.
         EXPECT_FALSE(r.only_unread());
         EXPECT_EQ(r.language(), "ru");
         EXPECT_EQ(r.platform(), "linux");
         EXPECT_EQ(r.version(), "1.12.0");
       }},
      {"GetUnreadCount", [&] { EXPECT_EQ(test::run_task(use_cases.unread_count()), 4'294'967'296LL); },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::GetUnreadCountRequest>();
         EXPECT_EQ(r.language(), "ru");
         EXPECT_EQ(r.platform(), "linux");
         EXPECT_EQ(r.version(), "1.12.0");
       }},
      {"MarkNotificationRead", [&] { test::run_task(use_cases.mark_read("n1")); },
       [](const CapturedCall& c) { EXPECT_EQ(c.request<quenlo::MarkNotificationReadRequest>().id(), "n1"); }},
      {"MarkNotificationsReadBatch",
       [&] {
         // One marked item beside an error is a partial success, so the error text is returned
         // with the count and nothing is thrown.
         EXPECT_EQ(test::run_task(use_cases.mark_read_batch({"n2", "n1"})),
                   (app::MarkNotificationsReadBatchResult{1, {"n9: not found"}}));
       },
       [](const CapturedCall& c) {
         // The ids go out in the caller's order, neither sorted nor regrouped.
         EXPECT_EQ(texts(c.request<quenlo::MarkNotificationsReadBatchRequest>().ids()),
                   (std::vector<std::string>{"n2", "n1"}));
       }},
      {"MarkAllNotificationsRead", [&] { test::run_task(use_cases.mark_all_read()); },
       [](const CapturedCall& c) { EXPECT_TRUE(c.request_bytes.empty()); }},
      {"RegisterPushDevice",
       [&] { test::run_task(use_cases.register_push_device("desktop:linux:00ff", "", "linux", "  ")); },
       [](const CapturedCall& c) {
         // The four arguments are endpoint, language, user agent and version, in that order; the
         // next row, which fills them all, shows which is which.
         const auto r = c.request<quenlo::RegisterPushDeviceRequest>();
         EXPECT_EQ(r.platform(), "linux");
         EXPECT_EQ(r.endpoint(), "desktop:linux:00ff");
         // The call passes no keys, so both key fields go out empty.
         EXPECT_EQ(r.p256dh(), "");
         EXPECT_EQ(r.auth(), "");
         EXPECT_EQ(r.user_agent(), "linux");
         EXPECT_EQ(r.version(), "1.12.0");  // the configured one for a blank argument
         EXPECT_EQ(r.language(), "ru");     // the interface's for a blank argument
       }},
      {"RegisterPushDevice",
       [&] { test::run_task(use_cases.register_push_device("e2", " EN ", "linux", " 2.0.0 ")); },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::RegisterPushDeviceRequest>();
         // A given version or language wins over the configured one. Both are trimmed, and the
         // language is lowercased too: " 2.0.0 " becomes "2.0.0" and " EN " becomes "en".
         EXPECT_EQ(r.version(), "2.0.0");
         EXPECT_EQ(r.language(), "en");
       }},
      {"UnregisterPushDevice", [&] { test::run_task(use_cases.unregister_push_device("e2")); },
       [](const CapturedCall& c) {
         EXPECT_EQ(c.request<quenlo::UnregisterPushDeviceRequest>().endpoint(), "e2");
       }},
  });
}

TEST_F(NotificationsFamily, InboxWithoutConfiguredPlatformOrVersion) {
  // Shares the client and tokens of the fixture but has no language function and no texts. The
  // repository is called directly here, without the use cases.
  app::NotificationsRepositoryImpl bare{authorized, tokens, app::NotificationClientContext{nullptr, "", ""}};
  server.reply(path("ListNotifications"), quenlo::NotificationsListResponse{});
  const auto page = test::run_task(bare.list(100, 1, true));
  EXPECT_TRUE(page.items.empty());
  const auto r = server.last_call().request<quenlo::ListNotificationsRequest>();
  EXPECT_TRUE(r.only_unread());
  // With no language function the request falls back to English, while platform and version have
  // no fallback and stay empty.
  EXPECT_EQ(r.language(), "en");
  EXPECT_EQ(r.platform(), "");
  EXPECT_EQ(r.version(), "");
}

// Covers broadcasts and their recipients. Several replies are deliberately uneven, with a missing
// id or a zero count, to show what the mapping keeps and what it drops.
TEST_F(NotificationsFamily, BroadcastOperations) {
  quenlo::BroadcastsListResponse list;
  *list.add_broadcasts() = broadcast("b1");
  list.set_total(1);
  list.set_page(3);
  list.set_total_pages(3);
  server.reply(path("ListBroadcasts"), list);
  // Creating and canceling get the same reply, so the id "b2" in an answer comes from the server
  // and not from the input.
  quenlo::BroadcastResponse one;
  *one.mutable_broadcast() = broadcast("b2");
  server.reply(path("CreateBroadcast"), one);
  server.reply(path("CancelBroadcast"), one);
  quenlo::BroadcastBatchCanceledResponse canceled;
  canceled.set_canceled(2);
  server.reply(path("CancelBroadcastsBatch"), canceled);
  reply_deleted("DeleteBroadcastsBatch", 1, {"b3: not found"});
  reply_deleted("PurgeBroadcastRecipientsBatch", 0, {"u2 is not a recipient"});
  quenlo::BroadcastRecipientsListResponse recipients;
  auto* u = recipients.add_users();
  u->set_user_id("u1");
  u->set_email("a@b.c");
  // Has no user id, so the mapped page leaves this row out. The total isn't recounted: the result
  // holds one recipient beside the server's total of 2.
  recipients.add_users()->set_email("dropped@b.c");
  recipients.set_total(2);
  recipients.set_total_pages(1);
  server.reply(path("ListBroadcastRecipients"), recipients);

  app::CreateBroadcastInput input;
  input.template_id = "t1";
  input.title = app::locale_map("Hello", "Привет");
  // The blank Russian text gets no entry, so the request carries one body locale against two title
  // locales.
  input.body = app::locale_map("Body", "");
  input.body_format = "markdown";
  input.target = "ids";
  input.user_ids = {"u1", "u2"};
  input.platforms = {"linux", "web"};
  input.version = "1.12.0";

  run_table({
      {"ListBroadcasts",
       [&] {
         const auto page = test::run_task(use_cases.list_broadcasts(3, "pending"));
         // ASSERT returns from this lambda alone. It protects the index below, and the remaining
         // checks and rows still run.
         ASSERT_EQ(page.items.size(), 1u);
         EXPECT_EQ(page.items[0].platforms, (std::vector<std::string>{"linux"}));
         EXPECT_EQ(page.page, 3);
       },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::ListBroadcastsRequest>();
         EXPECT_EQ(r.page(), 3);
         // The call names just a page and a status, so 20 is the default page size.
         EXPECT_EQ(r.limit(), 20);
         EXPECT_EQ(r.status(), "pending");
       }},
      {"ListBroadcasts", [&] { test::run_task(use_cases.list_broadcasts(1)); },
       [](const CapturedCall& c) { EXPECT_EQ(c.request<quenlo::ListBroadcastsRequest>().status(), ""); }},
      {"CreateBroadcast", [&] { EXPECT_EQ(test::run_task(use_cases.create_broadcast(input)).id, "b2"); },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::CreateBroadcastRequest>();
         EXPECT_EQ(r.template_id(), "t1");
         EXPECT_EQ(r.title().size(), 2u);
         EXPECT_EQ(r.title().at("ru"), "Привет");
         EXPECT_EQ(r.body().size(), 1u);
         EXPECT_EQ(r.body_format(), "markdown");
         EXPECT_EQ(r.target(), "ids");
         EXPECT_EQ(texts(r.user_ids()), (std::vector<std::string>{"u1", "u2"}));
         EXPECT_EQ(texts(r.platforms()), (std::vector<std::string>{"linux", "web"}));
         EXPECT_EQ(r.version(), "1.12.0");
         EXPECT_FALSE(r.has_send_at());  // sent at once
       }},
      {"CreateBroadcast",
       [&] {
         // Works on a copy, so the shared input keeps its empty send time.
         app::CreateBroadcastInput scheduled = input;
         // The argument counts microseconds since the epoch: 1797191389 whole seconds and 123456
         // microseconds.
         scheduled.send_at = app::DateTime::local(1797191389'123456LL);
         test::run_task(use_cases.create_broadcast(scheduled));
       },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::CreateBroadcastRequest>();
         ASSERT_TRUE(r.has_send_at());
         EXPECT_EQ(r.send_at().seconds(), 1797191389);
         // The remainder is scaled from microseconds to nanoseconds: 123456 times 1000 is
         // 123456000. A local time is sent as the same instant, with no zone offset added.
         EXPECT_EQ(r.send_at().nanos(), 123456000);
       }},
      {"CancelBroadcast",
       [&] {
         const auto b = test::run_task(use_cases.cancel_broadcast("b2"));
         EXPECT_EQ(b.status, "canceled");
         // The reply has no Russian title, so the English one is returned.
         EXPECT_EQ(b.locale_title("ru"), "Hello");
       },
       [](const CapturedCall& c) { EXPECT_EQ(c.request<quenlo::GetBroadcastRequest>().id(), "b2"); }},
      {"CancelBroadcastsBatch",
       [&] {
         EXPECT_EQ(test::run_task(use_cases.cancel_broadcasts_batch({"b1", "b2"})),
                   (app::BroadcastBatchCanceledResult{2, {}}));
       },
       [](const CapturedCall& c) {
         // Canceling broadcasts, deleting them and deleting templates share this request type, so
         // the method path alone decides what happens to the ids.
         EXPECT_EQ(texts(c.request<quenlo::BroadcastBatchIDsRequest>().ids()),
                   (std::vector<std::string>{"b1", "b2"}));
       }},
      {"DeleteBroadcastsBatch",
       [&] {
         EXPECT_EQ(test::run_task(use_cases.delete_broadcasts_batch({"b3", "b1"})),
                   (app::BroadcastBatchDeletedResult{1, {"b3: not found"}}));
       },
       [](const CapturedCall& c) {
         EXPECT_EQ(texts(c.request<quenlo::BroadcastBatchIDsRequest>().ids()),
                   (std::vector<std::string>{"b3", "b1"}));
       }},
      {"ListBroadcastRecipients",
       [&] {
         // The arguments are id, limit and page. The expected row has an empty last field because
         // the reply sets nothing but the id and the email.
         EXPECT_EQ(test::run_task(use_cases.list_broadcast_recipients("b1", 50, 2)),
                   (app::PaginatedBroadcastRecipients{{{"u1", "a@b.c", ""}}, 2, 1}));
       },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::ListBroadcastRecipientsRequest>();
         EXPECT_EQ(r.id(), "b1");
         EXPECT_EQ(r.page(), 2);
         EXPECT_EQ(r.limit(), 50);
         EXPECT_EQ(r.search(), "");
       }},
      {"PurgeBroadcastRecipientsBatch",
       [&] {
         // A count of 0 with other texts than an expired sign-in is a result.
         EXPECT_EQ(test::run_task(use_cases.purge_broadcast_recipients("b1", {"u1", "u2"})),
                   (app::BroadcastBatchDeletedResult{0, {"u2 is not a recipient"}}));
       },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::PurgeBroadcastRecipientsBatchRequest>();
         EXPECT_EQ(r.id(), "b1");
         EXPECT_EQ(texts(r.user_ids()), (std::vector<std::string>{"u1", "u2"}));
       }},
  });
}

// Covers templates, the administrators' notification list and the purges. The create and update
// rows share one input and one set of field checks.
TEST_F(NotificationsFamily, TemplateAndAdministrationOperations) {
  quenlo::BroadcastTemplatesListResponse list;
  *list.add_templates() = stored_template("t1");
  // With a limit of 10, a total of 11 makes page 2 the last page, holding a single item.
  list.set_total(11);
  list.set_page(2);
  list.set_total_pages(2);
  server.reply(path("ListBroadcastTemplates"), list);
  quenlo::BroadcastTemplateResponse one;
  *one.mutable_template_() = stored_template("t2");
  for (const char* m : {"GetBroadcastTemplate", "CreateBroadcastTemplate", "UpdateBroadcastTemplate"})
    server.reply(path(m), one);
  reply_deleted("DeleteBroadcastTemplatesBatch", 2, {});
  reply_deleted("AdminPurgeRecipientsBatch", 2, {});
  reply_deleted("PurgeIssueInboxBatch", 3, {});
  quenlo::NotificationsListResponse inbox;
  auto* n = inbox.add_notifications();
  n->set_id("n1");
  // Together with the notification id this gives the row key "n1|u5", which tells apart the same
  // notification sent to different users.
  n->set_recipient_user_id("u5");
  n->set_recipient_email("u5@b.c");
  inbox.set_total(1);
  inbox.set_total_pages(1);
  server.reply(path("AdminListNotifications"), inbox);

  app::BroadcastTemplateInput input;
  input.name = "Weekly";
  input.title = {{"en", "Hi"}};
  input.body = {{"en", "Text"}, {"ru", "Текст"}};
  input.body_format = "html";  // templates are always sent as markdown
  input.target = "admins";
  input.platforms = {"ios"};
  input.version = "1.0.0";
  // Generic because the create and update requests are different message types with the same
  // getters. The update row checks the id separately, since a create request has none.
  const auto expect_template_fields = [](const auto& r) {
    EXPECT_EQ(r.name(), "Weekly");
    EXPECT_EQ(r.title().at("en"), "Hi");
    EXPECT_EQ(r.body().size(), 2u);
    EXPECT_EQ(r.body_format(), "markdown");
    EXPECT_EQ(r.target(), "admins");
    EXPECT_EQ(texts(r.platforms()), (std::vector<std::string>{"ios"}));
    EXPECT_EQ(r.version(), "1.0.0");
  };

  run_table({
      {"ListBroadcastTemplates",
       [&] {
         const auto page = test::run_task(use_cases.list_broadcast_templates(10, 2));
         ASSERT_EQ(page.items.size(), 1u);
         EXPECT_EQ(page.items[0].name, "Weekly");
         EXPECT_EQ(page.total, 11);
       },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::ListBroadcastTemplatesRequest>();
         EXPECT_EQ(r.page(), 2);
         EXPECT_EQ(r.limit(), 10);
       }},
      {"GetBroadcastTemplate",
       [&] { EXPECT_EQ(test::run_task(use_cases.get_broadcast_template("t2")).id, "t2"); },
       [](const CapturedCall& c) { EXPECT_EQ(c.request<quenlo::GetBroadcastTemplateRequest>().id(), "t2"); }},
      {"CreateBroadcastTemplate",
       [&] { EXPECT_EQ(test::run_task(use_cases.create_broadcast_template(input)).id, "t2"); },
       [&](const CapturedCall& c) {
         expect_template_fields(c.request<quenlo::CreateBroadcastTemplateRequest>());
       }},
      {"UpdateBroadcastTemplate",
       [&] { EXPECT_EQ(test::run_task(use_cases.update_broadcast_template("t2", input)).name, "Weekly"); },
       [&](const CapturedCall& c) {
         const auto r = c.request<quenlo::UpdateBroadcastTemplateRequest>();
         EXPECT_EQ(r.id(), "t2");
         expect_template_fields(r);
       }},
      {"DeleteBroadcastTemplatesBatch",
       [&] {
         EXPECT_EQ(test::run_task(use_cases.delete_broadcast_templates_batch({"t1", "t2"})).deleted, 2);
       },
       [](const CapturedCall& c) {
         EXPECT_EQ(texts(c.request<quenlo::BroadcastBatchIDsRequest>().ids()),
                   (std::vector<std::string>{"t1", "t2"}));
       }},
      {"AdminListNotifications",
       [&] {
         // The unread flag comes first, then the page; an optional third argument, used in the
         // next row, narrows the list to one user.
         const auto page = test::run_task(use_cases.admin_list(true, 2));
         ASSERT_EQ(page.items.size(), 1u);
         EXPECT_EQ(page.items[0].recipient_row_key(), "n1|u5");
         EXPECT_EQ(page.items[0].recipient_email, "u5@b.c");
       },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::AdminListNotificationsRequest>();
         // Filters that the caller leaves out are sent as empty strings.
         EXPECT_EQ(r.user_id(), "");
         EXPECT_EQ(r.type(), "");
         EXPECT_EQ(r.entity_type(), "");
         EXPECT_EQ(r.entity_id(), "");
         EXPECT_TRUE(r.only_unread());
         EXPECT_EQ(r.page(), 2);
         EXPECT_EQ(r.limit(), 20);
         EXPECT_EQ(r.language(), "ru");
       }},
      {"AdminListNotifications", [&] { test::run_task(use_cases.admin_list(false, 1, "u5")); },
       [](const CapturedCall& c) {
         EXPECT_EQ(c.request<quenlo::AdminListNotificationsRequest>().user_id(), "u5");
       }},
      {"AdminPurgeRecipientsBatch",
       [&] {
         // Each pair is a notification id followed by a user id, and the pairs keep their order in
         // the request.
         EXPECT_EQ(test::run_task(use_cases.admin_purge_recipients({{"n1", "u1"}, {"n2", "u2"}})).deleted, 2);
       },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::AdminPurgeRecipientsBatchRequest>();
         // Must hold before the items are read by index below.
         ASSERT_EQ(r.items_size(), 2);
         EXPECT_EQ(r.items(0).notification_id(), "n1");
         EXPECT_EQ(r.items(0).user_id(), "u1");
         EXPECT_EQ(r.items(1).notification_id(), "n2");
         EXPECT_EQ(r.items(1).user_id(), "u2");
       }},
      {"AdminPurgeRecipientsBatch", [&] { test::run_task(use_cases.admin_purge_recipients({})); },
       [](const CapturedCall& c) {
         // An empty list isn't short-circuited: the call still goes out, with no items.
         EXPECT_EQ(c.request<quenlo::AdminPurgeRecipientsBatchRequest>().items_size(), 0);
       }},
      {"PurgeIssueInboxBatch",
       [&] {
         // Issue ids come first, user ids second. The count of 3 is the server's own and is
         // returned as it stands.
         EXPECT_EQ(test::run_task(use_cases.purge_issue_inbox({"i1"}, {"u1", "u2"})).deleted, 3);
       },
       [](const CapturedCall& c) {
         const auto r = c.request<quenlo::PurgeIssueInboxBatchRequest>();
         EXPECT_EQ(texts(r.issue_ids()), (std::vector<std::string>{"i1"}));
         EXPECT_EQ(texts(r.user_ids()), (std::vector<std::string>{"u1", "u2"}));
       }},
  });
}

// A batch can report an expired sign-in inside a successful reply. With a count of 0 and such an
// error, the client must refresh the token and repeat the call once, as it would for a refused
// call.
TEST_F(NotificationsFamily, BatchReportingAnExpiredSignInRefreshesAndRepeatsOnce) {
  reply_refresh({token_expiring_in(3600, "fresh"), "refresh-2"});
  quenlo::MarkNotificationsReadBatchResponse refused;
  // The marked count stays at its default of 0, which is needed for the error to be read as an
  // expired sign-in.
  refused.add_errors("20002: token expired");
  server.reply(path("MarkNotificationsReadBatch"), refused);
  // The scripted reply doesn't change, so the repeat is refused as well and the failure reaches
  // the caller instead of starting another refresh.
  EXPECT_ANY_THROW(test::run_task(use_cases.mark_read_batch({"n1"})));
  // The first attempt plus one repeat.
  EXPECT_EQ(calls_to(path("MarkNotificationsReadBatch")), 2u);
  EXPECT_EQ(calls_to(test::kRefreshToken), 1u);

  // A partial success is a result, whatever its errors say.
  reply_deleted("DeleteBroadcastsBatch", 1, {"token expired"});
  EXPECT_EQ(test::run_task(use_cases.delete_broadcasts_batch({"b1", "b2"})),
            (app::BroadcastBatchDeletedResult{1, {"token expired"}}));
  // The counter runs through the whole test, so 1 means that the partial success added no refresh.
  EXPECT_EQ(calls_to(test::kRefreshToken), 1u);
}

// The search asks for pages of 100 rows until it finds the user or a stop rule applies. The cases
// take one rule each and count the requests made.
TEST_F(NotificationsFamily, ReportScanStopsWhereTheReportEnds) {
  // Replaces the reply for every page at once, since the server doesn't look at the page number.
  // The wanted user, if given, is added after the filler rows, whose ids can't match it.
  const auto reply_report = [&](int rows, int total_pages, const std::string& with_user = "") {
    quenlo::BroadcastReportResponse report;
    for (int i = 0; i < rows; ++i) report.add_users()->set_user_id("other-" + std::to_string(i));
    if (!with_user.empty()) {
      auto* row = report.add_users();
      row->set_user_id(with_user);
      row->set_push_status("sent");
    }
    report.set_total_pages(total_pages);
    server.reply(path("GetBroadcastReport"), report);
  };
  // One scripted report, the number of page requests it should lead to and whether the user turns
  // up.
  struct Case {
    int rows, total_pages;
    std::string with_user;
    std::size_t calls;
    bool found;
  };
  // In the second case, page 1 is full and 2 pages are reported, so page 2 is read and the scan
  // ends there. In the third, 99 rows are fewer than the limit of 100. The last case must stay
  // last, because the checks after the loop expect page 500 in the final call.
  const std::vector<Case> cases = {
      {3, 9, "u7", 1, true},     // found on the first page
      {100, 2, "", 2, false},    // the last page the server reports
      {99, 0, "", 1, false},     // no page count: a short page is the last
      {0, 5, "", 1, false},      // an empty page
      {100, 0, "", 500, false},  // no page count and full pages: at most 500
  };
  for (const auto& c : cases) {
    reply_report(c.rows, c.total_pages, c.with_user);
    // Calls add up over the cases, so each one is measured as a difference.
    const std::size_t before = calls_to(path("GetBroadcastReport"));
    // The padded user id still matches "u7", so it is trimmed before the comparison, while the
    // broadcast id isn't.
    const auto found = test::run_task(use_cases.find_broadcast_recipient("b1 ", " u7 "), 120s);
    EXPECT_EQ(found.has_value(), c.found) << c.rows << "/" << c.total_pages;
    if (found) {
      EXPECT_EQ(found->push_status, "sent");
    }
    EXPECT_EQ(calls_to(path("GetBroadcastReport")) - before, c.calls) << c.rows << "/" << c.total_pages;
  }
  const auto last = server.last_call().request<quenlo::GetBroadcastReportRequest>();
  EXPECT_EQ(last.id(), "b1 ");  // sent unchanged
  EXPECT_EQ(last.page(), 500);
  EXPECT_EQ(last.limit(), 100);

  // A blank user id or broadcast id answers with no recipient straight away, so the total number
  // of calls must not move.
  const std::size_t before = server.call_count();
  EXPECT_FALSE(test::run_task(use_cases.find_broadcast_recipient("b1", "  ")));
  EXPECT_FALSE(test::run_task(use_cases.find_broadcast_recipient(" ", "u7")));
  EXPECT_EQ(server.call_count(), before);
}

// The missing session is noticed on the client side, for a single call and for the page scan
// alike. Both ids are filled in, because a blank one would return early.
TEST_F(NotificationsFamily, NoSessionFailsBeforeAnyCall) {
  // Undoes the sign-in made by the fixture's constructor.
  test::run_task(tokens.clear());
  EXPECT_THROW(test::run_task(use_cases.unread_count()), app::SessionStateError);
  EXPECT_THROW(test::run_task(use_cases.find_broadcast_recipient("b1", "u1")), app::SessionStateError);
  EXPECT_EQ(server.call_count(), 0u);
}

}  // namespace
