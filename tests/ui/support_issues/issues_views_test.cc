// The support issues' views on a display: the create-issue dialog's send
// rules and its closing after a send, and the administrators' count badge.
#include <gtest/gtest.h>

#include "app/domain/usecases/issues_use_cases.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/helpers/widgets/shift_enter_text_field.h"
#include "app/view/apps/support/issues/create_issue_dialog.h"
#include "app/view/apps/support/issues/issue_count_badge.h"
#include "tests/support/fake_clock.h"
#include "tests/ui/widgets/dialog_test_fixture.h"
#include "tests/ui/widgets/widget_test_support.h"
#include "tests/unit/support_issues/scripted_issues_repository.h"

namespace {

using namespace std::chrono_literals;

app::Task<std::string> version() {
  co_return std::string("1.0");
}
app::Task<app::SupportLogArchive> archive(std::string) {
  co_return app::SupportLogArchive{"logs.zip", std::vector<std::uint8_t>(10, 1)};
}

class IssuesViews : public test::DialogWindowTest {
 protected:
  std::shared_ptr<app::CreateIssueController> controller() {
    app::CreateIssueEnvironment e;
    e.server_version = [] { return version(); };
    e.build_archive = [](std::string v) { return archive(std::move(v)); };
    e.use_cases = [this]() -> app::IssuesUseCases& { return use_cases; };
    e.show_error = [this](std::exception_ptr, const std::string&) { ++errors; };
    e.show_event = [this](const std::string& key) { events.push_back(key); };
    return std::make_shared<app::CreateIssueController>(std::move(e));
  }
  app::CreateIssueDialogContent* dialog() { return dynamic_cast<app::CreateIssueDialogContent*>(top()); }

  test::ScriptedIssuesRepository repo;
  app::IssuesUseCases use_cases{repo};
  int errors = 0;
  std::vector<std::string> events;
};

TEST_F(IssuesViews, CreateIssueSendsOnlyWhenAllowedAndClosesAfterTheSend) {
  bool done = false;
  scope_.spawn(test::collect_void(app::show_create_issue_dialog_with(layer(), controller()), &done));
  ASSERT_TRUE(test::run_until([&] { return dialog() && !dialog()->controller().preparing(); }));
  auto* d = dialog();
  EXPECT_FALSE(d->send_button().has_action());

  d->summary_field().entry().set_text("   ");
  d->consent_box().set_active(true);
  ASSERT_TRUE(test::run_until([&] { return d->controller().consent(); }));
  test::pump_for(30ms);
  EXPECT_FALSE(d->send_button().has_action());  // a blank summary is not enough

  // Enter in the description while sending is not allowed does nothing.
  d->description_field().text_view().grab_focus();
  enter();
  test::pump_for(60ms);
  EXPECT_FALSE(done);
  EXPECT_TRUE(repo.created.empty());

  d->summary_field().entry().set_text("Totals are wrong");
  ASSERT_TRUE(test::run_until([&] { return d->send_button().has_action(); }));
  test::click_button(d->send_button());
  ASSERT_TRUE(test::run_until([&] { return done; }));
  ASSERT_EQ(repo.created.size(), 1u);
  EXPECT_EQ(repo.created[0].summary, "Totals are wrong");
  EXPECT_EQ(repo.created[0].filename, "logs.zip");
  EXPECT_EQ(events, (std::vector<std::string>{"issues.created"}));
  EXPECT_EQ(errors, 0);
}

TEST_F(IssuesViews, CountBadgeFollowsTheServiceAndHidesAtZero) {
  test::FakeClock clock;
  repo.totals = {{"open", 2}, {"in_progress", 1}};
  app::AdminIssuesBadgeEnvironment e;
  e.clock = &clock;
  e.signed_in = [] { return true; };
  e.privileged = [] { return true; };
  e.use_cases = [this]() -> app::IssuesUseCases* { return &use_cases; };
  app::AdminIssuesBadgeService service(e);
  app::IssueCountBadge badge(service);
  page_.pack_start(badge, Gtk::PACK_SHRINK);
  EXPECT_FALSE(badge.get_visible());
  service.start();
  ASSERT_TRUE(test::run_until([&] { return badge.get_visible(); }));
  EXPECT_EQ(badge.label().get_text(), "3");
  service.stop();
  EXPECT_FALSE(badge.get_visible());
  EXPECT_EQ(app::issue_count_badge_text(100), "99+");
  page_.remove(badge);
}

}  // namespace
