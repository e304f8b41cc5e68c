// Rows that read their record before they open its dialog, with the read
// slow, in the running application: the row shows it is busy while the read
// runs, Escape or a click elsewhere gives the read up, and its late answer
// opens nothing; a row clicked afterwards opens its dialog once. The click
// that gives up acts too: a left-menu entry opens its screen at once.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>

#include "app/view/apps/admin/broadcast_template_list_screen.h"
#include "app/view/apps/admin/user_audit_screen.h"
#include "app/view/layouts/left_bar.h"
#include "quenlo/notifications.pb.h"
#include "quenlo/root.pb.h"
#include "tests/ui/admin/admin_in_app_fixture.h"
#include "tests/ui/widgets/table_cell_click.h"

namespace {

using namespace std::chrono_literals;

// Holds the answers of the slow calls, letting them through one at a time
// in the order they came (the responders run on the server's threads).
struct Gate {
  std::mutex mutex;
  std::condition_variable moved;
  std::size_t next_ticket = 0;
  std::size_t admitted = 0;
  std::size_t answered = 0;
  void wait() {
    std::unique_lock lock(mutex);
    const std::size_t ticket = next_ticket++;
    moved.wait(lock, [this, ticket] { return ticket < admitted; });
    ++answered;
  }
  std::size_t answers() {
    std::lock_guard lock(mutex);
    return answered;
  }
  std::size_t waiting() {
    std::lock_guard lock(mutex);
    return next_ticket > admitted ? next_ticket - admitted : 0;
  }
  void release(std::size_t count) {
    {
      std::lock_guard lock(mutex);
      admitted = count == 0 ? static_cast<std::size_t>(-1) : admitted + count;
    }
    moved.notify_all();
  }
};

struct SlowRow {
  const char* route;
  std::function<app::GenericTable*(Gtk::Widget&)> table;
  // Two cells of the row that open it (the second click must be a change).
  std::size_t first_column;
  std::size_t second_column;
};

// A left-menu entry clicked while a row reads (high in the menu, in view).
constexpr const char* kElsewhere = "/app/tools/ombrel-converter";

enum class GiveUp { escape, click, menu_entry };

class SlowRecordRows : public test::AdminInAppTest {
 protected:
  SlowRecordRows() {
    quenlo::BroadcastTemplatesListResponse templates;
    auto* t = templates.add_templates();
    t->set_id("t1");
    t->set_name("Maintenance");
    (*t->mutable_title())["en"] = "Maintenance window";
    t->set_target("users");
    templates.set_total(1);
    templates.set_page(1);
    templates.set_total_pages(1);
    server.reply("/quenlo.NotificationsService/ListBroadcastTemplates", templates);
    quenlo::BroadcastTemplateResponse one;
    *one.mutable_template_() = *t;
    held("/quenlo.NotificationsService/GetBroadcastTemplate", one);

    quenlo::DeletedUsersListResponse deleted;
    auto* item = deleted.add_items();
    item->set_user_id("d1");
    item->set_deletion_kind("self");
    item->set_reason("moved abroad");
    server.reply("/quenlo.RootService/ListDeletedUsers", deleted);
    quenlo::UserConsentsRootResponse consents;
    auto* c = consents.add_items();
    c->set_kind("privacy");
    c->set_action("granted");
    held("/quenlo.RootService/GetUserConsentsRoot", consents);
    server.reply("/quenlo.RootService/GetUserBillingRoot", quenlo::UserBillingRootResponse());
    server.reply("/quenlo.RootService/SearchDeletionJournal", quenlo::DeletionJournalSearchResponse());
  }
  ~SlowRecordRows() override { gate->release(0); }

  void held(const std::string& path, const google::protobuf::Message& answer) {
    std::shared_ptr<google::protobuf::Message> kept(answer.New());
    kept->CopyFrom(answer);
    server.respond(path, [gate = gate, kept](const test::CapturedCall&) {
      gate->wait();
      test::ScriptedReply reply;
      reply.reply_bytes = kept->SerializeAsString();
      return reply;
    });
  }

  // The band that marks a row busy, while it is shown.
  Gtk::Widget* busy_band() {
    Gtk::Widget* found = nullptr;
    const auto visit = [&found](auto& self, Gtk::Widget& w) -> void {
      if (found) return;
      if (w.get_mapped() && w.get_style_context()->has_class("fetch-busy-row")) {
        found = &w;
        return;
      }
      if (auto* container = dynamic_cast<Gtk::Container*>(&w))
        for (Gtk::Widget* child : container->get_children()) self(self, *child);
    };
    visit(visit, window);
    return found;
  }

  std::shared_ptr<Gate> gate = std::make_shared<Gate>();
};

TEST_F(SlowRecordRows, EscapeOrAClickElsewhereGivesTheReadUp) {
  start_signed_in();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(test::run_until([&] { return route() == "/app/workspace/list"; }, 20s)) << route();
  const SlowRow rows[] = {
      {"/app/admin/broadcast-templates",
       [](Gtk::Widget& w) {
         return &dynamic_cast<app::AdminBroadcastTemplateListScreen&>(w).page().table_box().table();
       },
       1, 2},
      {"/app/admin/user-audit",
       [](Gtk::Widget& w) { return &dynamic_cast<app::UserAuditScreen&>(w).table(); }, 0, 1},
  };
  for (const SlowRow& row : rows) {
    for (const GiveUp way : {GiveUp::escape, GiveUp::click, GiveUp::menu_entry}) {
      SCOPED_TRACE(std::string(row.route) + (way == GiveUp::escape  ? ", Escape"
                                             : way == GiveUp::click ? ", a click elsewhere"
                                                                    : ", a left-menu entry"));
      ASSERT_TRUE(root().navigator().off_all(row.route));
      Gtk::Widget* screen = nullptr;
      ASSERT_TRUE(test::run_until(
          [&] { return route() == row.route && (screen = screen_as<Gtk::Widget>()) && screen->get_mapped(); },
          20s));
      app::GenericTable* table = row.table(*screen);
      ASSERT_TRUE(test::run_until(
          [&] { return table->model().grid().row_count() == 1u && table->grid_view().get_mapped(); }, 20s));
      painted_twice();
      test::click_table_cell(*table, 0, row.first_column);
      ASSERT_TRUE(test::run_until([&] { return busy_band() != nullptr; }, 5s)) << "the row shows no wait";
      painted_twice();
      if (way == GiveUp::menu_entry) {
        auto* bar = test::find_widget<app::LeftBar>(window);
        ASSERT_NE(bar, nullptr);
        Gtk::Button* entry = nullptr;
        for (std::size_t i = 0; i < bar->menu().entries().size(); ++i)
          if (bar->menu().entries()[i]->route == kElsewhere) entry = bar->entry_buttons()[i];
        ASSERT_NE(entry, nullptr);
        test::click_center(*entry);
        EXPECT_TRUE(test::run_until([&] { return route() == kElsewhere; }, 5s))
            << "the click that gave the wait up did not open its screen";
        EXPECT_EQ(busy_band(), nullptr) << "the wait was not given up";
        // The read answers late and opens nothing over the new screen.
        const std::size_t before = gate->answers();
        gate->release(1);
        ASSERT_TRUE(test::run_until([&] { return gate->answers() == before + 1; }));
        painted_twice();
        EXPECT_TRUE(layer().empty()) << "the dialog given up opened";
        continue;
      }
      if (way == GiveUp::escape) {
        test::press_key(window, GDK_KEY_Escape);
      } else {
        test::click(window, 4, window.get_allocated_height() - 4);
      }
      EXPECT_TRUE(test::run_until([&] { return busy_band() == nullptr; }, 2s)) << "the wait was not given up";
      // The row clicked again reads anew; the given-up read answers first,
      // then this one, which alone opens its dialog.
      painted_twice();
      test::click_table_cell(*table, 0, row.second_column);
      ASSERT_TRUE(test::run_until([&] { return busy_band() != nullptr && gate->waiting() == 2u; }, 5s));
      const std::size_t before = gate->answers();
      gate->release(1);
      ASSERT_TRUE(test::run_until([&] { return gate->answers() == before + 1; }));
      gate->release(1);
      ASSERT_TRUE(test::run_until([&] { return busy_band() == nullptr && !layer().empty(); }, 10s))
          << "the row opens nothing";
      painted_twice();
      EXPECT_EQ(layer().size(), 1u) << "the dialog given up opened too";
      test::press_key(window, GDK_KEY_Escape);
      ASSERT_TRUE(test::run_until([&] { return layer().empty(); }, 10s));
    }
  }
}

}  // namespace
