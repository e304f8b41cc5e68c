// The administrators' inbox without a display: the merge of several users'
// pages, the list controller over a scripted repository (user filter,
// unread-only switch, purge) and what the delivery dialog derives from an
// entry and its broadcast report row.
#include <gtest/gtest.h>

#include "app/controller/apps/admin/admin_inbox_delivery.h"
#include "app/controller/apps/admin/admin_inbox_list_controller.h"
#include "app/core/async/sleep.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/usecases/notifications_use_cases.h"
#include "app/helpers/utils/broadcast_labels.h"
#include "tests/support/main_loop.h"
#include "tests/unit/notifications/unused_notifications_repository.h"

namespace {

using app::AdminInboxListController;
using app::AppNotification;
using app::PaginatedNotifications;

// Builds a broadcast entry for one recipient. A created_second of 0 leaves created_at unset, which
// gives the merge test a row without a date; 10 becomes 10,000,000, as in_utc is given millionths
// of a second.
AppNotification entry(std::string id, std::string user, std::int64_t created_second = 0) {
  AppNotification n;
  n.id = std::move(id);
  n.type = "admin_broadcast";
  n.entity_id = "b1";
  n.title = "News " + n.id;
  n.recipient_user_id = std::move(user);
  // The address is derived from the user, so the search test can find "boris" by "boris@". Without
  // a user it stays empty.
  n.recipient_email = n.recipient_user_id.empty() ? "" : n.recipient_user_id + "@example.org";
  if (created_second) n.created_at = app::DateTime::in_utc(created_second * 1'000'000);
  return n;
}

// Rows are compared by key, here "id|user", because the same notification id may be listed for
// several users.
std::vector<std::string> keys(const std::vector<AppNotification>& items) {
  std::vector<std::string> out;
  for (const auto& n : items) out.push_back(n.recipient_row_key());
  return out;
}

TEST(AdminInboxMerge, KeepsTheFirstOfEachRowSumsTotalsAndSortsNewestFirst) {
  PaginatedNotifications anna{{entry("n1", "anna", 10), entry("n2", "anna")}, 5, 1, 1};
  PaginatedNotifications none{{}, 0, 1, 0};
  // The same notification for another user is another row; for the same
  // user again it is dropped.
  PaginatedNotifications boris{
      {entry("n1", "boris", 30), entry("n1", " anna ", 99), entry("n3", "boris", 20)}, 12, 1, 1};
  // " anna " trims to the same key as the first row, so her second n1 is dropped although its time
  // of 99 is the newest. The kept row stays at 10 and sorts behind 30 and 20, with the undated row
  // last.
  const auto merged = app::merge_admin_inbox_pages({anna, none, boris}, 1);
  EXPECT_EQ(keys(merged.items), (std::vector<std::string>{"n1|boris", "n3|boris", "n1|anna", "n2|anna"}));
  // Totals are summed as the pages report them, 5 + 0 + 12, and the dropped duplicate is not taken
  // off.
  EXPECT_EQ(merged.total, 17);
  EXPECT_EQ(merged.total_pages, 1);
  EXPECT_EQ(merged.page, 1);
  // Both pages report 0 pages, yet the merged result has at least one.
  EXPECT_EQ(app::merge_admin_inbox_pages({none, none}, 1).total_pages, 1);
}

// Every user's inbox entries as the server holds them.
class ScriptedInbox final : public test::UnusedNotificationsRepository {
 public:
  std::vector<AppNotification> server;
  std::vector<std::string> requests;  // unread flag, page and user of each list call
  std::vector<std::vector<app::InboxRecipientPair>> purges;
  std::vector<std::string> errors;
  bool fail = false;
  // Each list call answers this much later than the one before it (0: at once).
  std::chrono::milliseconds answer_step{0};

  // Answers from the server rows as they stand once the wait is over. The parameters are taken by
  // value, so they remain valid while the coroutine is suspended.
  app::Task<PaginatedNotifications> admin_list(bool only_unread, std::int32_t page,
                                               std::optional<std::string> user_id,
                                               std::int32_t limit) override {
    // Noted before any wait or failure, so the log has the order of the calls, not of the answers,
    // and includes calls that fail. A filtered unread call reads "unread p1 anna".
    requests.push_back(std::string(only_unread ? "unread " : "") + "p" + std::to_string(page) +
                       (user_id ? " " + *user_id : ""));
    if (answer_step.count() > 0) {
      // The wait grows with the number of calls so far, this one included. After the single call
      // made by start, three more with a step of 5 ms answer after 10, 15 and 20 ms.
      auto later = app::sleep_for(app::Clock::system(), answer_step * static_cast<int>(requests.size()));
      co_await std::move(later);
    }
    // Thrown after the wait, so the failures of several users arrive one by one instead of
    // together.
    if (fail) throw std::runtime_error("down");
    std::vector<AppNotification> rows;
    for (const auto& n : server)
      if ((!user_id || n.recipient_user_id == *user_id) && (!only_unread || !n.read_at)) rows.push_back(n);
    const auto total = static_cast<std::int64_t>(rows.size());
    // Pages count from 1. Both ends are clipped to the rows there are, so a page past the end is
    // empty rather than out of range.
    const std::size_t from = std::min(rows.size(), static_cast<std::size_t>((page - 1) * limit));
    const std::size_t to = std::min(rows.size(), from + static_cast<std::size_t>(limit));
    // The page count is rounded up. No rows give 0 pages, the case the merge has to raise to 1.
    co_return PaginatedNotifications{
        {rows.begin() + from, rows.begin() + to}, total, page, (total + limit - 1) / limit};
  }
  // The purged rows stay in server, so a reload brings them back and the purge test can select
  // "n1|anna" again. A refused call is not added to purges.
  app::Task<app::BroadcastBatchDeletedResult> admin_purge_recipients(
      std::vector<app::InboxRecipientPair> pairs) override {
    if (fail) throw std::runtime_error("refused");
    purges.push_back(pairs);
    co_return app::BroadcastBatchDeletedResult{static_cast<std::int64_t>(pairs.size()), errors};
  }
};

// The controller is declared last and so destroyed first, while the repository, the use cases and
// the members its callbacks write to still exist.
struct Rig {
  ScriptedInbox repo;
  app::NotificationsUseCases use_cases{repo};
  app::AppearanceNotifier appearance;
  bool stored_unread = false;
  std::vector<bool> writes;
  int inbox_refreshes = 0;
  std::vector<std::string> notices;
  std::unique_ptr<AdminInboxListController> c;

  // Kept apart from construction so that a test can fill the server rows and the stored switch
  // before the first load. The callbacks capture this, so the rig has to stay where it is
  // afterwards.
  void start() {
    app::AdminInboxEnvironment env;
    env.common.use_cases = [this]() -> app::NotificationsUseCases* { return &use_cases; };
    env.common.refresh_inbox = [this] { return refresh(); };
    env.common.show_error = [this](std::exception_ptr) { notices.push_back("error"); };
    env.common.show_error_text = [this](std::string text) { notices.push_back("error: " + text); };
    env.common.show_event = [this](std::string key) { notices.push_back("event: " + key); };
    env.load_unread_only = [this] { return stored_unread; };
    env.store_unread_only = [this](bool flag) { return store(flag); };
    c = std::make_unique<AdminInboxListController>(appearance, std::move(env));
    c->on_init();
    // Runs the main loop briefly so that the load begun by on_init is finished before the test
    // looks at the rows.
    test::pump_for(std::chrono::milliseconds(5));
  }
  app::Task<void> store(bool flag) {
    writes.push_back(flag);
    co_return;
  }
  app::Task<void> refresh() {
    ++inbox_refreshes;
    co_return;
  }
  // Both template arguments are deduced from the task, so a call can be passed in directly; the
  // result is handed back once the task has ended.
  template <template <typename> class Op, typename T>
  T run(Op<T> task) {
    return test::run_task(std::move(task));
  }
};

TEST(AdminInboxList, UserFilterAsksOncePerUserAndTheSwitchPersists) {
  Rig rig;
  rig.stored_unread = true;
  rig.repo.server = {entry("n1", "anna", 10), entry("n1", "boris", 20), entry("n2", "carl", 5)};
  // Any time will do here: having read_at set is what makes the row count as read and disappear
  // under the unread switch.
  rig.repo.server[2].read_at = app::DateTime::in_utc(1);
  rig.start();
  EXPECT_TRUE(rig.c->show_unread_only());
  EXPECT_EQ(rig.repo.requests, std::vector<std::string>{"unread p1"});
  EXPECT_EQ(keys(rig.c->items()), (std::vector<std::string>{"n1|anna", "n1|boris"}));

  // Blank ids are dropped and ids equal after trimming count once; the
  // first of them is kept and sent as picked.
  rig.c->set_selected("n1|anna", true);
  // Four picks leave two: the second "boris" equals the first after trimming, and the blank one is
  // dropped. The new filter also clears the selection made above.
  rig.run(rig.c->set_filter_users(
      {{"boris ", "b@x", "Boris"}, {"anna", "a@x", ""}, {"boris", "", ""}, {" ", "", ""}}));
  ASSERT_EQ(rig.c->filter_users().size(), 2u);
  EXPECT_EQ(rig.c->filter_users()[0].name, "Boris");
  EXPECT_EQ(rig.c->filter_users()[0].id, "boris ");
  EXPECT_FALSE(rig.c->has_selected());
  EXPECT_EQ(std::vector<std::string>(rig.repo.requests.end() - 2, rig.repo.requests.end()),
            (std::vector<std::string>{"unread p1 boris ", "unread p1 anna"}));
  // The scripted server compares ids exactly, so "boris " with its blank finds no row and only
  // Anna's is left.
  EXPECT_EQ(keys(rig.c->items()), (std::vector<std::string>{"n1|anna"}));

  // Carl's one row is read, so the list stays empty until the switch is turned off; the reload
  // then asks without the unread flag.
  rig.run(rig.c->set_filter_users({{"carl", "", ""}}));
  EXPECT_TRUE(rig.c->items().empty());
  rig.run(rig.c->toggle_show_unread_only());
  EXPECT_EQ(rig.writes, std::vector<bool>{false});
  EXPECT_EQ(rig.repo.requests.back(), "p1 carl");
  EXPECT_EQ(keys(rig.c->items()), (std::vector<std::string>{"n2|carl"}));

  // The search matches the recipient's e-mail; the rows stay loaded.
  rig.run(rig.c->set_filter_users({}));
  rig.c->set_search_query("BORIS@");
  EXPECT_EQ(keys(rig.c->filtered_items()), (std::vector<std::string>{"n1|boris"}));
}

// Several chosen users whose pages all fail, one answer after the other:
// the load is told once, by the list, and no failure is left over for the
// process-wide default (which would show a second notice naming nothing).
TEST(AdminInboxList, ALoadOfSeveralUsersThatFailsIsToldOnce) {
  std::vector<std::string> unclaimed;
  // The handler is shared by the process and captures a local by reference, which is why it is
  // replaced by an empty one at the end of the test.
  app::UiScope::set_default_error_handler(
      [&unclaimed](std::exception_ptr) { unclaimed.push_back("default"); });
  Rig rig;
  rig.start();
  rig.notices.clear();
  rig.repo.fail = true;
  rig.repo.answer_step = std::chrono::milliseconds(5);
  rig.run(rig.c->set_filter_users({{"anna", "", ""}, {"boris", "", ""}, {"carl", "", ""}}));
  // The slowest answer takes 20 ms, and the three waits add up to 45 ms even one after the other.
  // Pumping for 60 ms gives a late failure time to reach a handler before the notices are counted.
  test::pump_for(std::chrono::milliseconds(60));
  EXPECT_EQ(std::vector<std::string>(rig.repo.requests.end() - 3, rig.repo.requests.end()),
            (std::vector<std::string>{"p1 anna", "p1 boris", "p1 carl"}));
  EXPECT_EQ(rig.notices, std::vector<std::string>{"error"});
  EXPECT_TRUE(unclaimed.empty()) << unclaimed.size() << " more notices from the default handler";
  app::UiScope::set_default_error_handler({});
}

TEST(AdminInboxList, PurgesOnlyRowsWithARecipient) {
  Rig rig;
  rig.repo.server = {entry("n1", "anna", 10), entry("n2", "", 9), entry("n3", "boris", 8)};
  rig.start();
  // A row without a recipient has the bare id as its key, with no bar. It can be selected, but
  // alone it gives nothing to purge and no request goes out.
  rig.c->set_selected("n2", true);
  EXPECT_EQ(rig.c->selected_count(), 1u);
  EXPECT_FALSE(rig.c->can_purge_selected());
  rig.run(rig.c->purge_selected());
  EXPECT_TRUE(rig.repo.purges.empty());

  rig.c->set_selected("n3|boris", true);
  rig.c->set_selected("n1|anna", true);
  ASSERT_TRUE(rig.c->can_purge_selected());
  rig.run(rig.c->purge_selected());
  ASSERT_EQ(rig.repo.purges.size(), 1u);
  // The pairs follow the order of the rows, not of the picking: n3 was selected first but comes
  // second. The row without a recipient is not among them.
  EXPECT_EQ(rig.repo.purges[0], (std::vector<app::InboxRecipientPair>{{"n1", "anna"}, {"n3", "boris"}}));
  EXPECT_EQ(rig.notices, std::vector<std::string>{"event: notifications.inbox_purged"});
  EXPECT_EQ(rig.inbox_refreshes, 1);
  EXPECT_FALSE(rig.c->has_selected());

  // Per-item errors: only the errors, one per line, and still a reload.
  rig.repo.errors = {"n1: gone", "n3: locked"};
  rig.c->set_selected("n1|anna", true);
  rig.notices.clear();
  const auto asked = rig.repo.requests.size();
  rig.run(rig.c->purge_selected());
  EXPECT_EQ(rig.notices, std::vector<std::string>{"error: n1: gone\nn3: locked"});
  // One more request is the reload, made although the server reported errors for single items.
  EXPECT_EQ(rig.repo.requests.size(), asked + 1);
  EXPECT_FALSE(rig.c->has_selected());

  // A thrown purge keeps the selection.
  rig.repo.fail = true;
  rig.c->set_selected("n1|anna", true);
  rig.notices.clear();
  rig.run(rig.c->purge_selected());
  EXPECT_EQ(rig.notices, std::vector<std::string>{"error"});
  EXPECT_TRUE(rig.c->is_selected("n1|anna"));
  EXPECT_FALSE(rig.c->busy());
}

TEST(AdminInboxDelivery, DerivesTheLookupLabelReadStateAndDeviceCells) {
  app::AdminInboxDelivery d{entry("n1", " u7 ")};
  d.entry.recipient_email = "";
  ASSERT_TRUE(d.lookup());
  // The lookup pairs the broadcast id with the trimmed user id, while the label falls back to the
  // user id as it stands when there is no address.
  EXPECT_EQ(*d.lookup(), (std::pair<std::string, std::string>{"b1", "u7"}));
  EXPECT_EQ(d.recipient_label(), " u7 ");
  EXPECT_FALSE(d.push_status());

  app::BroadcastReportRecipient report;
  report.email = " boris@example.org ";
  report.read_at = app::DateTime::in_utc(5);
  report.push_status = "failed";
  d.recipient = report;
  // Once a report row is there, its address is used for the label, trimmed.
  EXPECT_EQ(d.recipient_label(), "boris@example.org");
  EXPECT_TRUE(d.read_at());  // the report wins over the unread entry
  EXPECT_EQ(d.push_status(), "failed");
  EXPECT_TRUE(d.can_view());

  d.entry.recipient_user_id = "  ";
  EXPECT_FALSE(d.lookup());  // no request without a user

  app::AdminInboxDelivery issue{entry("n2", "u7")};
  issue.entry.type = "user_issue";
  issue.entry.entity_type = "user_issue";
  issue.entry.entity_id = "i1";
  // A user issue has no broadcast to look up, yet it can be viewed. The two answers are
  // independent, so the dialog cannot derive one from the other.
  EXPECT_FALSE(issue.lookup());
  EXPECT_TRUE(issue.can_view());
  app::AdminInboxDelivery legal{entry("n3", "u7")};
  legal.entry.type = "legal_document";
  EXPECT_FALSE(legal.can_view());

  app::BroadcastReportDevice device;
  device.platform = "linux";
  device.language = "  ";
  // A value that is unset or made of blanks shows as a dash. The key uses empty parts instead, so
  // this device is "linux||".
  const auto cells = app::admin_inbox_device_cells(device);
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_EQ(cells[0], app::broadcast_platform_label("linux"));
  EXPECT_EQ(cells[1], "\u2014");
  EXPECT_EQ(cells[2], "\u2014");
  EXPECT_EQ(cells[3], "\u2014");
  EXPECT_EQ(app::admin_inbox_device_key(device), "linux||");
}

}  // namespace
