// The administrators' broadcasts without a display: the labels and the
// search match, the create form's checks and the broadcast it builds, and
// the list controller over a scripted repository (paging with the status
// filter, cancel, delete, purge and create).
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/controller/apps/admin/broadcast_list_controller.h"
#include "app/controller/notifications/broadcast_form.h"
#include "app/core/async/sleep.h"
#include "app/domain/usecases/notifications_use_cases.h"
#include "app/helpers/utils/broadcast_labels.h"
#include "tests/support/fake_clock.h"
#include "tests/support/main_loop.h"
#include "tests/unit/notifications/unused_notifications_repository.h"

namespace {

using app::BroadcastCreateForm;
using app::BroadcastListController;
using app::CreateBroadcastInput;
using app::NotificationBroadcast;

// Checks the label helpers and the create form directly, and the list controller through a rig. In
// the rig a controller call passes through the real use cases to an in-memory repository, which
// logs it and answers from its server rows; what the controller tells the user comes back through
// callbacks that append to notices. The rows and the stored statuses must be set before start(),
// because that runs the first load. The repository's fail flag, error list and delays can be
// changed between calls to steer the next answer.
NotificationBroadcast broadcast(std::string id, std::string status, std::string title = "News") {
  NotificationBroadcast b;
  b.id = std::move(id);
  b.status = std::move(status);
  b.title = {{"en", title}, {"ru", "Новости"}};
  b.body = {{"en", "Body"}};
  b.target = "all";
  b.created_by_email = "root@example.org";
  return b;
}

TEST(BroadcastLabels, UnknownValuesShowAsTheyAreAndTheSearchSpansEveryPart) {
  // Without a translator a key shows as its words; what matters is which
  // values are looked up and which stay raw.
  EXPECT_EQ(app::broadcast_status_label(""), "\u2014");
  // The lookup is case-sensitive: only the exact lower-case value is translated.
  EXPECT_EQ(app::broadcast_status_label("Sent"), "Sent");
  EXPECT_NE(app::broadcast_status_label("sent"), "sent");
  EXPECT_EQ(app::broadcast_target_label(""), "\u2014");
  EXPECT_EQ(app::broadcast_platform_label(""), "");
  // An unknown push status keeps even its spaces, yet one made only of spaces counts as empty.
  EXPECT_EQ(app::broadcast_push_status_label(" odd "), " odd ");
  EXPECT_EQ(app::broadcast_push_status_label("   "), app::broadcast_push_status_label(""));
  EXPECT_EQ(app::broadcast_version_label("  "), "\u2014");
  EXPECT_EQ(app::broadcast_version_label(" 1.6.0 "), "1.6.0");
  // Values are trimmed and lower-cased, repeats merge, unknown ones drop out, and web comes before
  // linux whatever the input order.
  EXPECT_EQ(app::broadcast_platforms_label({" LINUX ", "web", "linux", "beos"}),
            app::broadcast_platform_label("web") + ", " + app::broadcast_platform_label("linux"));
  // A list with only unknown platforms reads the same as an empty list.
  EXPECT_EQ(app::broadcast_platforms_label({"beos"}), app::broadcast_platforms_label({}));
  EXPECT_EQ(app::current_ui_language(), "en");

  // The address, platforms and version become one extra text, so the queries below can hit any of
  // them while titles and bodies are empty.
  const std::string extra = app::broadcast_audience_extra("root@example.org", {"linux"}, "2.0.1");
  EXPECT_TRUE(app::broadcast_matches_query("  ", {}, {}, "", extra));
  EXPECT_TRUE(app::broadcast_matches_query("LINUX", {}, {}, "", extra));
  EXPECT_TRUE(app::broadcast_matches_query("2.0.1", {}, {}, "", extra));
  // Case is ignored beyond ASCII too, so a plain byte-wise lower-casing would fail here.
  EXPECT_TRUE(app::broadcast_matches_query("НОВОСТИ", {{"ru", "Новости"}}, {}, "", extra));
  EXPECT_TRUE(app::broadcast_matches_query("example.org  ", {}, {}, "", extra));
  EXPECT_FALSE(app::broadcast_matches_query("windows", {}, {}, "", extra));
}

// One row of the check table: set changes a fresh form, the next four fields are passed to
// check(), and an empty problem means the form passes.
struct FormCase {
  const char* name;
  std::function<void(BroadcastCreateForm&)> set;
  app::LocaleMap title;
  app::LocaleMap body;
  std::string version;
  bool root;
  std::optional<std::string> problem;
};

TEST(BroadcastCreateForm, ChecksInOrder) {
  const app::LocaleMap en{{"en", "Hi"}};
  const app::LocaleMap ru{{"ru", "Привет"}};
  const auto none = [](BroadcastCreateForm&) {};
  const std::vector<FormCase> cases{
      {"russian only", none, ru, ru, "", false, "admin_broadcast_en_required"},
      {"template skips the English check", [](auto& f) { f.template_id = "t1"; }, {}, {}, "", false, {}},
      {"plain", none, en, en, "", false, {}},
      {"roots refused without root", [](auto& f) { f.target = "roots"; }, en, en, "", false,
       "admin_broadcast_target_roots_forbidden"},
      {"roots from a template refused too",
       [](auto& f) {
         // With a template the missing texts are no problem, so the roots rule is the only one
         // that can refuse this form.
         f.template_id = "t1";
         f.target = "roots";
       },
       {},
       {},
       "",
       false,
       "admin_broadcast_target_roots_forbidden"},
      {"roots for root", [](auto& f) { f.target = "roots"; }, en, en, "", true, {}},
      {"ids without users", [](auto& f) { f.set_target("ids"); }, en, en, "", false,
       "admin_broadcast_users_required"},
      {"scheduled without time", [](auto& f) { f.schedule = true; }, en, en, "", false,
       "admin_broadcast_send_at_required"},
      {"two-part version", none, en, en, "1.6", false, "admin_broadcast_version_invalid"},
      {"suffixed version", none, en, en, "1.6.0b", false, "admin_broadcast_version_invalid"},
      {"version with spaces", none, en, en, " 1.6.0 ", false, {}},
  };
  for (const auto& c : cases) {
    // A new form for each row, so a target or template set by one case cannot leak into the next.
    BroadcastCreateForm form;
    c.set(form);
    EXPECT_EQ(form.check(c.title, c.body, c.version, c.root), c.problem) << c.name;
  }
}

TEST(BroadcastCreateForm, BuildsTheInputFromDraftsAndTemplates) {
  CreateBroadcastInput draft;
  draft.template_id = "t9";
  draft.title = {{"en", "Hi"}};
  draft.target = "ids";
  draft.user_ids = {"u1", " ", "u2"};
  draft.platforms = {"LINUX", "web", "beos"};
  draft.send_at = app::DateTime::local(1'800'000'000'000'000);
  BroadcastCreateForm form(draft);
  EXPECT_EQ(form.initial.title_en, "Hi");
  // A draft's texts and audience are taken over, but its template and send time are not.
  EXPECT_TRUE(form.template_id.empty());
  EXPECT_FALSE(form.send_at);
  // The blank id is dropped, leaving u1 and u2. The draft holds ids only, so the label falls back
  // to the id.
  ASSERT_EQ(form.picked.size(), 2u);
  EXPECT_EQ(form.picked[1].label(), "u2");

  CreateBroadcastInput input = form.build_input({{"en", "Hi"}}, {{"en", "B"}}, " 2.0.0 ");
  EXPECT_EQ(input.user_ids, (std::vector<std::string>{"u1", "u2"}));
  // The form keeps platforms in a sorted set, where linux would precede web; the built input uses
  // the display order instead.
  EXPECT_EQ(input.platforms, (std::vector<std::string>{"web", "linux"}));
  EXPECT_EQ(input.version, "2.0.0");
  EXPECT_EQ(input.body_format, "markdown");
  // Without the schedule flag no time is sent.
  EXPECT_FALSE(input.send_at);

  // Another audience sends no users; a schedule sends its time.
  form.set_target("admins");
  form.schedule = true;
  form.send_at = app::DateTime::local(1'900'000'000'000'000);
  input = form.build_input({}, {}, "");
  EXPECT_TRUE(input.user_ids.empty());
  EXPECT_EQ(input.send_at, form.send_at);

  // A template keeps the audience when it has none and replaces the platforms.
  app::BroadcastTemplate t;
  t.title = {{"ru", "Шаблон"}};
  t.platforms = {"ios"};
  // The template's texts are returned to the caller, while audience and platforms are changed on
  // the form itself. A language the template lacks comes back empty.
  auto texts = form.apply_template(t);
  EXPECT_EQ(form.target, "admins");
  EXPECT_EQ(form.platforms, (std::set<std::string>{"ios"}));
  EXPECT_EQ(texts.title_ru, "Шаблон");
  EXPECT_TRUE(texts.title_en.empty());
  t.target = "roots";
  form.apply_template(t);
  EXPECT_EQ(form.target, "roots");
}

// The broadcasts as the server holds them, twenty a page.
class ScriptedBroadcasts final : public test::UnusedNotificationsRepository {
 public:
  std::vector<NotificationBroadcast> server;
  // One entry reads "p1:pending" with a status and "p1" without one.
  std::vector<std::string> requests;  // page and status of each list call
  // Cancels, batch deletes and purges in call order; created broadcasts are kept in their own
  // list.
  std::vector<std::string> calls;
  // Returned inside the batch and purge results as per-item errors, not thrown.
  std::vector<std::string> errors;
  // Makes listing, creating and single cancelling throw. The batch calls and the purge ignore it.
  bool fail = false;
  std::vector<CreateBroadcastInput> created;
  // Seconds of `gate` a call waits, by "p" and the page or "delete"; a
  // list call answers the rows as they were when asked.
  test::FakeClock* gate = nullptr;
  std::map<std::string, int> delays;
  // Returns at once unless a gate is set and this call has a delay. The name is taken by value, so
  // the coroutine frame still holds it when the body reads it.
  app::Task<void> wait_for(std::string call) {
    if (!gate || !delays.count(call)) co_return;
    co_await app::sleep_for(*gate, std::chrono::seconds(delays[call]));
  }

  app::Task<app::PaginatedBroadcasts> list_broadcasts(std::int32_t page, std::optional<std::string> status,
                                                      std::int32_t limit) override {
    requests.push_back("p" + std::to_string(page) + (status ? ":" + *status : ""));
    if (fail) throw std::runtime_error("down");
    // The rows are copied before the wait, so a delete that finishes in the meantime does not
    // change this answer. The test of the late page depends on that.
    std::vector<NotificationBroadcast> rows;
    for (const auto& b : server)
      if (!status || b.status == *status) rows.push_back(b);
    const auto total = static_cast<std::int64_t>(rows.size());
    // Pages start at 1 and both ends are clamped. With 25 rows at 20 a page, page 2 is rows 20 to
    // 24 and page 3 is empty instead of out of range.
    const std::size_t from = std::min(rows.size(), static_cast<std::size_t>((page - 1) * limit));
    const std::size_t to = std::min(rows.size(), from + static_cast<std::size_t>(limit));
    auto wait = wait_for("p" + std::to_string(page));
    co_await std::move(wait);
    // Total and page count are those of the filtered rows. There is at least one page: no rows
    // would give 19 / 20 = 0, which is raised to 1.
    co_return app::PaginatedBroadcasts{{rows.begin() + from, rows.begin() + to},
                                       total,
                                       page,
                                       std::max<std::int64_t>(1, (total + limit - 1) / limit)};
  }
  app::Task<NotificationBroadcast> create_broadcast(CreateBroadcastInput input) override {
    if (fail) throw std::runtime_error("refused");
    created.push_back(input);
    // The new row goes to the front, so a reload shows it first; a send time makes it pending,
    // otherwise it counts as sent.
    server.insert(server.begin(), broadcast("new", input.send_at ? "pending" : "sent"));
    co_return server.front();
  }
  app::Task<NotificationBroadcast> cancel_broadcast(std::string id) override {
    calls.push_back("cancel " + id);
    if (fail) throw std::runtime_error("refused");
    for (auto& b : server)
      if (b.id == id) b.status = "canceled";
    // The row itself is changed above; the answer is blank and tells the caller nothing about it.
    co_return NotificationBroadcast{};
  }
  // Only logs and answers: the server rows keep their status, so later steps of a test still find
  // them pending.
  app::Task<app::BroadcastBatchCanceledResult> cancel_broadcasts_batch(
      std::vector<std::string> ids) override {
    calls.push_back("cancel batch " + joined(ids));
    co_return app::BroadcastBatchCanceledResult{static_cast<std::int64_t>(ids.size()), errors};
  }
  app::Task<app::BroadcastBatchDeletedResult> delete_broadcasts_batch(std::vector<std::string> ids) override {
    calls.push_back("delete batch " + joined(ids));
    auto wait = wait_for("delete");
    co_await std::move(wait);
    // Erased after the wait, so a list call made during the delay still sees the rows. They go
    // even when errors are reported.
    std::erase_if(server, [&](const auto& b) { return std::count(ids.begin(), ids.end(), b.id) > 0; });
    co_return app::BroadcastBatchDeletedResult{static_cast<std::int64_t>(ids.size()), errors};
  }
  app::Task<app::BroadcastBatchDeletedResult> purge_broadcast_recipients(
      std::string id, std::vector<std::string> users) override {
    calls.push_back("purge " + id + " " + joined(users));
    co_return app::BroadcastBatchDeletedResult{1, errors};
  }
  static std::string joined(const std::vector<std::string>& ids) {
    std::string out;
    for (const auto& id : ids) out += (out.empty() ? "" : ",") + id;
    return out;
  }
};

// Member order matters: the use cases refer to the repository and the controller's callbacks refer
// to the rig. The controller is declared last, so it is destroyed first. As the callbacks hold the
// rig's address, a rig must not be moved after start().
struct ListRig {
  ScriptedBroadcasts repo;
  app::NotificationsUseCases use_cases{repo};
  app::AppearanceNotifier appearance;
  std::set<std::string> stored{"pending"};
  std::vector<std::set<std::string>> writes;
  bool root = true;
  int inbox_refreshes = 0;
  // Each message with its kind in front, so a test can tell an error text from an info or event
  // key.
  std::vector<std::string> notices;
  std::unique_ptr<BroadcastListController> c;

  void start() {
    app::BroadcastListEnvironment env;
    env.use_cases = [this]() -> app::NotificationsUseCases* { return &use_cases; };
    env.load_statuses = [this] { return stored; };
    env.store_statuses = [this](std::set<std::string> s) { return store(std::move(s)); };
    env.is_root = [this] { return root; };
    env.refresh_inbox = [this] { return refresh(); };
    env.show_error = [this](std::exception_ptr) { notices.push_back("error"); };
    env.show_error_text = [this](std::string text) { notices.push_back("error: " + text); };
    env.show_info = [this](std::string key) { notices.push_back("info: " + key); };
    env.show_event = [this](std::string key) { notices.push_back("event: " + key); };
    c = std::make_unique<BroadcastListController>(appearance, std::move(env));
    c->on_init();
    // Runs the main loop briefly so that the load started by on_init is done before the test looks
    // at the list.
    test::pump_for(std::chrono::milliseconds(5));
  }
  // The stored set is replaced while writes keeps each one, so a test can see that a filter change
  // was saved.
  app::Task<void> store(std::set<std::string> s) {
    writes.push_back(s);
    stored = s;
    co_return;
  }
  app::Task<void> refresh() {
    ++inbox_refreshes;
    co_return;
  }
  // Deduces the result type from the task, so void and value-returning controller calls both go
  // through here.
  template <template <typename> class Op, typename T>
  T run(Op<T> task) {
    return test::run_task(std::move(task));
  }
  std::vector<std::string> shown() const {
    std::vector<std::string> ids;
    for (const auto& b : c->filtered_items()) ids.push_back(b.id);
    return ids;
  }
};

TEST(BroadcastList, StatusFilterDecidesTheRequestAndTheLocalNarrowing) {
  ListRig rig;
  // 25 pending rows fill one page of 20 and leave 5 for the second; with the sent and the canceled
  // row the server holds 27.
  for (int i = 0; i < 25; ++i) rig.repo.server.push_back(broadcast("p" + std::to_string(i), "pending"));
  rig.repo.server.push_back(broadcast("s1", "sent", "Linux update"));
  rig.repo.server.back().platforms = {"linux"};
  rig.repo.server.push_back(broadcast("c1", "canceled"));
  rig.start();
  EXPECT_EQ(rig.repo.requests, std::vector<std::string>{"p1:pending"});
  EXPECT_EQ(rig.c->items().size(), 20u);
  EXPECT_TRUE(rig.c->has_more());
  rig.run(rig.c->load_more());
  EXPECT_EQ(rig.c->items().size(), 25u);
  rig.run(rig.c->load_more());  // the last page was loaded
  EXPECT_EQ(rig.repo.requests.size(), 2u);

  // Two statuses: every status is asked for, the third hidden here.
  rig.c->set_selected("p0", true);
  rig.run(rig.c->toggle_status("sent"));
  EXPECT_EQ(rig.repo.requests.back(), "p1");
  EXPECT_EQ(rig.writes.back(), (std::set<std::string>{"pending", "sent"}));
  EXPECT_FALSE(rig.c->has_selected());
  // The server's count for the unfiltered request, so it includes the canceled row that the list
  // hides.
  EXPECT_EQ(rig.c->total(), 27);
  rig.run(rig.c->load_more());
  EXPECT_EQ(rig.shown().size(), 26u);  // "c1" is loaded but hidden
  rig.c->set_search_query("  LINUX ");
  EXPECT_EQ(rig.shown(), std::vector<std::string>{"s1"});
  rig.c->set_search_query("");

  // No status: nothing asked, an empty list; the empty filter is stored.
  const auto asked = rig.repo.requests.size();
  // Two toggles, one request: the first leaves only "sent" and asks for it, the second leaves no
  // status and asks nothing.
  rig.run(rig.c->toggle_status("pending"));
  rig.run(rig.c->toggle_status("sent"));
  EXPECT_EQ(rig.repo.requests.size(), asked + 1);  // only the one with "sent" left
  EXPECT_TRUE(rig.c->items().empty());
  EXPECT_TRUE(rig.writes.back().empty());
  // With no status chosen, scrolling must not ask either.
  rig.run(rig.c->load_more());
  EXPECT_EQ(rig.repo.requests.size(), asked + 1);

  // A failed reload keeps the rows it had; a silent one says nothing.
  rig.run(rig.c->toggle_status("pending"));
  rig.repo.fail = true;
  rig.notices.clear();
  rig.run(rig.c->load_first(true));
  EXPECT_TRUE(rig.notices.empty());
  EXPECT_EQ(rig.c->items().size(), 20u);
  rig.run(rig.c->load_first(false));
  EXPECT_EQ(rig.notices, std::vector<std::string>{"error"});
  EXPECT_EQ(rig.c->items().size(), 20u);
}

TEST(BroadcastList, SelectionActsOnVisiblePendingRowsAndDeleteNeedsRoot) {
  ListRig rig;
  // All three statuses are on, so pending and sent rows are listed together.
  rig.stored = {"pending", "sent", "canceled"};
  rig.repo.server = {broadcast("a", "pending", "Alpha"), broadcast("b", "pending", "Beta"),
                     broadcast("s", "sent", "Gamma")};
  rig.start();
  rig.c->select_all_filtered();
  rig.c->set_search_query("alpha");
  rig.c->deselect_all_filtered();  // only the visible row
  // All three were ticked and the search showed only "a", so "b" and "s" stay ticked although they
  // are out of sight.
  EXPECT_EQ(rig.c->selected_count(), 2u);
  rig.c->set_search_query("beta");
  EXPECT_TRUE(rig.c->can_cancel_selected());
  rig.c->set_search_query("gamma");
  EXPECT_FALSE(rig.c->can_cancel_selected());  // the visible selected one is sent

  rig.c->set_search_query("");
  rig.run(rig.c->cancel_selected());
  // "s" is ticked and visible as well, but only pending rows are sent for cancelling.
  EXPECT_EQ(rig.repo.calls, std::vector<std::string>{"cancel batch b"});
  EXPECT_EQ(rig.notices.back(), "info: admin_broadcast_canceled");
  EXPECT_FALSE(rig.c->has_selected());

  // Per-item errors are one notice, without the success notice.
  rig.repo.errors = {"b: gone", "s: locked"};
  rig.c->select_all_filtered();
  rig.notices.clear();
  rig.run(rig.c->delete_selected());
  // The batch cancel left the server rows alone, so all three are there to be ticked again;
  // deleting takes any status.
  EXPECT_EQ(rig.repo.calls.back(), "delete batch a,b,s");
  EXPECT_EQ(rig.notices, std::vector<std::string>{"error: b: gone\ns: locked"});
  // Counted since the start of the test: the cancel and the delete together refresh the inbox
  // once.
  EXPECT_EQ(rig.inbox_refreshes, 1);

  // The controller asks for the role through a callback, so the change takes effect without a
  // restart.
  rig.root = false;
  rig.repo.server = {broadcast("x", "pending")};
  rig.run(rig.c->load_first());
  rig.c->set_selected("x", true);
  EXPECT_FALSE(rig.c->can_delete_selected());
  rig.run(rig.c->delete_selected());
  // Still the one cancel and the one delete from before: without root nothing reaches the
  // repository, even with a row ticked.
  EXPECT_EQ(rig.repo.calls.size(), 2u);
}

// Tick, delete, and scroll to the end while the delete runs: the next page,
// read from the list before the delete, answers after the quiet reload. It
// joins nothing, and the counters are the reload's.
TEST(BroadcastList, ANextPageAnsweringAfterAReloadIsDropped) {
  constexpr std::size_t n = app::NotificationsUseCases::kAdminPageSize;
  ListRig rig;
  // Two full pages and five more, so there is a next page both before and after two rows are
  // deleted.
  for (std::size_t i = 0; i < 2 * n + 5; ++i)
    rig.repo.server.push_back(broadcast("p" + std::to_string(i), "pending"));
  rig.start();
  ASSERT_EQ(rig.c->items().size(), n);
  test::FakeClock clock;
  // Set only after start(), so the first load is not held up. Page 1 has no delay, which lets the
  // reload finish while page 2 is still waiting.
  rig.repo.gate = &clock;
  rig.repo.delays = {{"delete", 1}, {"p2", 2}};
  app::UiScope scope;
  rig.c->set_selected("p0", true);
  rig.c->set_selected("p1", true);
  scope.spawn(rig.c->delete_selected());
  ASSERT_TRUE(rig.c->busy());
  // Page 2 is read now, with p0 and p1 still on the server, so it holds rows n to 2n-1 of the old
  // list.
  scope.spawn(rig.c->load_more());
  ASSERT_TRUE(rig.c->loading_more());
  // The delete ends after one second and the reload shows p2 to p(n+1). The old page 2 is still on
  // its way.
  clock.advance(std::chrono::seconds(1));
  ASSERT_TRUE(test::run_until([&] { return !rig.c->busy(); }));
  ASSERT_EQ(rig.c->items().front().id, "p2");
  clock.advance(std::chrono::seconds(1));
  ASSERT_TRUE(test::run_until([&] { return scope.active() == 0; }));
  // The old page starts with p(n) and p(n+1), which the reload already shows, so merging it would
  // repeat them.
  ASSERT_EQ(rig.c->items().size(), n) << "the old page was merged";
  EXPECT_EQ(rig.c->items().back().id, "p" + std::to_string(n + 1));
  EXPECT_EQ(rig.c->page(), 1);
  // 2n+5 rows less the two deleted.
  EXPECT_EQ(rig.c->total(), static_cast<std::int64_t>(2 * n + 3));
  EXPECT_TRUE(rig.c->has_more());
  // The flag has to fall even though the answer was dropped, or no further page could be loaded.
  EXPECT_FALSE(rig.c->loading_more());

  // The next scroll asks for page 2 of the list as it is now.
  rig.repo.gate = nullptr;
  rig.run(rig.c->load_more());
  EXPECT_EQ(rig.c->items().size(), 2 * n);
  // The row right after p(n+1), so the join has neither a gap nor a repeat.
  EXPECT_EQ(rig.c->items()[n].id, "p" + std::to_string(n + 2));
}

TEST(BroadcastList, SingleActionsAnswerWhetherTheyWorked) {
  ListRig rig;
  rig.repo.server = {broadcast("a", "pending")};
  rig.start();

  EXPECT_TRUE(rig.run(rig.c->cancel_broadcast("a")));
  EXPECT_EQ(rig.notices.back(), "info: admin_broadcast_canceled");
  EXPECT_FALSE(rig.c->busy());

  // Purge: only the "not a recipient" kinds of errors count as success.
  rig.repo.errors = {"User u2 IS NOT A RECIPIENT", "u3 has no matching issue inbox"};
  // The texts are matched by part and without regard to case.
  EXPECT_TRUE(rig.run(rig.c->purge_recipients("a", {"u2", "u3"})));
  EXPECT_EQ(rig.notices.back(), "event: issues.inbox_purged");
  EXPECT_EQ(rig.repo.calls.back(), "purge a u2,u3");
  rig.repo.errors = {"u2 is not a recipient", "database down"};
  EXPECT_FALSE(rig.run(rig.c->purge_recipients("a", {"u2"})));
  // With mixed errors the harmless one is left out of the message, but the purge still counts as
  // failed.
  EXPECT_EQ(rig.notices.back(), "error: database down");
  const auto calls = rig.repo.calls.size();
  // An empty user list and a missing root role are both refused before the repository is called,
  // as the unchanged call count shows.
  EXPECT_FALSE(rig.run(rig.c->purge_recipients("a", {})));
  rig.root = false;
  EXPECT_FALSE(rig.run(rig.c->purge_recipients("a", {"u2"})));
  EXPECT_EQ(rig.repo.calls.size(), calls);

  CreateBroadcastInput input;
  input.title = {{"en", "Hi"}};
  // The send time makes the new row pending, which the rig's default status filter lets through.
  // Root is still off here, so creating does not need it.
  input.send_at = app::DateTime::local(1'900'000'000'000'000);
  EXPECT_TRUE(rig.run(rig.c->create_broadcast(input)));
  EXPECT_EQ(rig.repo.created.size(), 1u);
  EXPECT_EQ(rig.c->items().front().id, "new");
  EXPECT_EQ(rig.notices.back(), "info: admin_broadcast_created");

  rig.repo.fail = true;
  EXPECT_FALSE(rig.run(rig.c->create_broadcast(input)));
  EXPECT_FALSE(rig.run(rig.c->cancel_broadcast("a")));
  EXPECT_EQ(rig.notices.back(), "error");
  // A failed action must release the busy flag as well.
  EXPECT_FALSE(rig.c->busy());
}

}  // namespace
