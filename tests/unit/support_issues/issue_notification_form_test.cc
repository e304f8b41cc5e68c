// The issue notification's form: the checks in their order, the audience
// options, and the broadcast it builds.
#include <gtest/gtest.h>

#include "app/controller/notifications/broadcast_form.h"

namespace {

TEST(IssueNotificationForm, ChecksInOrderAndTheBroadcastItBuilds) {
  app::IssueNotificationForm form("About request 1a2b");
  EXPECT_EQ(form.target, "admins");
  EXPECT_EQ(form.check(), "issue_create_notification_required");  // no body yet
  form.body = "  **Fixed** in 2.4  ";
  EXPECT_EQ(form.check(), "admin_broadcast_send_at_required");  // scheduled without a time
  form.send_at = app::DateTime::local(1'800'000'000'000'000);
  EXPECT_EQ(form.check(), std::nullopt);
  form.subject = "  ";
  EXPECT_EQ(form.check(), "issue_create_notification_required");
  form.subject = " Printer ";

  form.set_target("ids");
  EXPECT_EQ(form.check(), "admin_broadcast_users_required");
  form.picked = {{"u7", "u7@example.org"}};
  app::CreateBroadcastInput input = form.build_input();
  EXPECT_EQ(input.user_ids, std::vector<std::string>{"u7"});
  EXPECT_EQ(input.title, (app::LocaleMap{{"en", "Printer"}, {"ru", "Printer"}}));
  EXPECT_EQ(input.body, (app::LocaleMap{{"en", "**Fixed** in 2.4"}, {"ru", "**Fixed** in 2.4"}}));
  EXPECT_EQ(input.body_format, "markdown");
  EXPECT_EQ(input.send_at, form.send_at);

  // Another audience sends no picks (they stay remembered); no schedule, no
  // send time.
  form.set_target("");
  EXPECT_EQ(form.target, "admins");
  form.schedule = false;
  input = form.build_input();
  EXPECT_TRUE(input.user_ids.empty());
  EXPECT_FALSE(input.send_at.has_value());
  EXPECT_EQ(form.picked.size(), 1u);
}

TEST(IssueNotificationForm, RootsOnlyForRootUsers) {
  EXPECT_EQ(app::broadcast_target_options(false),
            (std::vector<std::string>{"all", "users", "admins", "ids"}));
  EXPECT_EQ(app::broadcast_target_options(true, false),
            (std::vector<std::string>{"all", "users", "admins", "roots"}));
  // The template form's list starts with the empty audience.
  EXPECT_EQ(app::broadcast_target_options(false, true, true),
            (std::vector<std::string>{"", "all", "users", "admins", "ids"}));
}

}  // namespace
