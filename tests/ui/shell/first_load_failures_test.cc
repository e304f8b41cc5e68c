// Every screen of the route table, opened in the running application with
// its first load refused by the stand-in servers, tells the failure: an
// error notice on the screen just opened and, where the screen has one, its
// failure state with "Try again". The first load starts while the route's
// screen is built, before the route is shown; its failure belongs to that
// route all the same.
#include <gtest/gtest.h>
#include <gtkmm/button.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/data/tokens/auth_token_manager.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/session/workspace_session_service.h"
#include "app/routes.h"
#include "tests/ui/admin/admin_in_app_fixture.h"

namespace {

using namespace std::chrono_literals;

struct FirstLoad {
  // Calls of the screen the frame answers too; every call nothing answers
  // is refused anyway.
  std::vector<std::string> also_refused;
  // The screen shows its failure with "Try again".
  bool try_again;
};

const std::string kIssues = "/quenlo.IssuesService/ListIssues";
const std::string kWorkspaces = "/quenlo.WorkspaceService/ListPaginated";

// The signed-in routes, each with what its screen's first load needs.
const std::map<std::string, FirstLoad> kScreens = {
    {"/app/admin/user-audit", {{"/quenlo.RootService/ListDeletedUsers"}, false}},
    {"/app/contact/member_list", {{}, true}},
    {"/app/contact/org_list", {{}, true}},
    {"/app/admin/unit_list", {{}, true}},
    {"/app/admin/workspace_list", {{kWorkspaces}, false}},
    {"/app/admin/tariffs", {{}, true}},
    {"/app/admin/promo", {{}, true}},
    {"/app/workspace/list", {{kWorkspaces}, false}},
    {"/app/tools/ombrel-converter", {{"/quenlo.OmbrelService/ListConversions"}, true}},
    {"/app/notifications", {{"/quenlo.NotificationsService/ListNotifications"}, true}},
    {"/app/issues/mine", {{kIssues}, true}},
    {"/app/admin/issues", {{kIssues}, true}},
    {"/app/admin/broadcasts", {{}, true}},
    {"/app/admin/broadcast-templates", {{}, true}},
    {"/app/admin/inbox", {{}, true}},
    {"/app/admin/site-cookies", {{}, true}},
    {"/app/admin/legal-bundles", {{}, true}},
    {"/app/ws/users", {{}, true}},
    {"/app/ws/orgs", {{}, true}},
    {"/app/ws/units", {{}, true}},
    {"/app/ws/products", {{}, true}},
    {"/app/ws/warehouses", {{}, false}},
    {"/app/ws/supply-plans", {{}, false}},
    {"/app/ws/journal", {{}, true}},
    {"/app/ws/admin/users", {{}, true}},
};

// Routes left out, and why.
const std::map<std::string, const char*> kLeftOut = {
    {"/auth/login", "shown signed out only; loads nothing but the legal footer the frame shares"},
    {"/auth/oauth/yandex", "shown signed out only; waits for the OAuth window, loads nothing"},
    {"/auth/oauth/vk", "shown signed out only; waits for the OAuth window, loads nothing"},
    {"/auth/forgot_password", "shown signed out only; a form, loads nothing"},
    {"/auth/verify_email", "shown signed out only; a form, loads nothing"},
    {"/auth/register_account", "shown signed out only; a form, loads nothing"},
    {"/", "leads on to the landing route at once; shows nothing of its own"},
    {"/error/404", "the not-found page; loads nothing"},
    {"/app/account-deletion", "the form over what the deletion request answered; loads nothing when opened"},
    {"/app/ws/reports", "loads nothing until a report is asked for"},
    {"/app/ws/admin/billing", "shows the not-found page"},
    {"/app/ws/admin/invitations", "shows the not-found page"},
    {"/app/ws/admin/config", "shows the not-found page"},
};

// A refusal whose text names the call, shown as the server gives it.
test::ScriptedReply refusal(const std::string& path) {
  using Server = test::StandInGrpcServer;
  return Server::failure_with_error_info(
      grpc::StatusCode::INTERNAL, "refused",
      Server::error_info("30000", {{"http", "500"}, {"message_en", "Refused " + path}}));
}

// The gRPC stand-in's refusals, and the HTTPS stand-in's answer to a
// request nothing scripts.
bool refused_text(const std::string& text) {
  return text.rfind("Refused /quenlo.", 0) == 0 || text == "no reply scripted";
}

class FirstLoadFailures : public test::AdminInAppTest {
 protected:
  FirstLoadFailures() {
    server.respond_to_unscripted([](const test::CapturedCall& call) { return refusal(call.path); });
  }

  bool shows_try_again(Gtk::Widget& screen) {
    for (auto* b : test::find_all<Gtk::Button>(screen))
      if (b->get_mapped() && b->get_label() == app::tr("table_retry")) return true;
    return false;
  }
  std::string calls_since(std::size_t from) {
    std::string out;
    const auto calls = server.calls();
    for (std::size_t i = from; i < calls.size(); ++i) out += " " + calls[i].path;
    return out;
  }
};

TEST_F(FirstLoadFailures, EveryScreenTellsItsRefusedFirstLoad) {
  start_signed_in();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(test::run_until([&] { return route() == "/app/workspace/list"; }, 20s)) << route();
  app::ServiceLocator::instance().get<app::WsTokenManager>().save(app::TokenPair{"ws-access", "ws-refresh"});
  test::run_task(app::WorkspaceSessionService::instance().load_acl_ws_info("w1"));
  app::WorkspaceSessionService::instance().set_connected("Site 7");
  for (const app::RouteRule& rule : app::route_rules()) {
    SCOPED_TRACE(rule.path);
    const auto screen = kScreens.find(rule.path);
    if (screen == kScreens.end()) {
      EXPECT_TRUE(kLeftOut.count(rule.path)) << "a route with no case";
      continue;
    }
    for (const std::string& path : screen->second.also_refused) server.script(path, refusal(path));
    notices().clear();
    const std::size_t calls_before = server.calls().size();
    ASSERT_TRUE(root().navigator().off_all(rule.path));
    Gtk::Widget* shown = nullptr;
    ASSERT_TRUE(
        test::run_until([&] { return route() == rule.path && (shown = screen_as<Gtk::Widget>()); }, 20s))
        << route();
    EXPECT_TRUE(test::run_until(
        [&] {
          return notices().current() && notices().current()->style == app::SnackBarStyle::error &&
                 refused_text(notices().current()->message);
        },
        20s))
        << "no notice of the refused load; calls:" << calls_since(calls_before)
        << (notices().current() ? "; shown: " + notices().current()->message : std::string("; none shown"));
    if (screen->second.try_again) {
      EXPECT_TRUE(test::run_until([&] { return shows_try_again(*shown); }, 20s)) << "no \"Try again\"";
    } else {
      EXPECT_FALSE(shows_try_again(*shown)) << "\"Try again\" shown: give the case its failure state";
    }
    for (const std::string& path : screen->second.also_refused) server.script(path, test::ScriptedReply{});
    if (HasFatalFailure()) return;
  }
  expect_no_not_found();
}

// The lists of cards: "Try again" after a refused first load reads the list
// again, and the answer then takes the failure's place.
TEST_F(FirstLoadFailures, TryAgainReadsACardListAgain) {
  struct Retry {
    const char* route;
    std::function<std::size_t()> reads;
    std::function<void()> answer;  // the next read succeeds, listing nothing
  };
  const std::string legal = "/quenlo.LegalService/ListLegalDocuments";
  const std::string cookies = "/api/v1/root/cookie-consents";
  const std::vector<Retry> retries = {
      {"/app/admin/legal-bundles",
       [&] {
         std::size_t n = 0;
         for (const auto& call : server.calls()) n += call.path == legal;
         return n;
       },
       [&] { server.script(legal, test::ScriptedReply{}); }},
      {"/app/admin/site-cookies", [&] { return https.requests_to("GET", cookies); },
       [&] {
         https.reply_json("GET", cookies, 200, {{"items", nlohmann::json::array()}});
       }},
  };
  start_signed_in();
  ASSERT_FALSE(HasFatalFailure());
  for (const Retry& r : retries) {
    SCOPED_TRACE(r.route);
    ASSERT_TRUE(root().navigator().off_all(r.route));
    Gtk::Widget* shown = nullptr;
    ASSERT_TRUE(
        test::run_until([&] { return route() == r.route && (shown = screen_as<Gtk::Widget>()); }, 20s));
    ASSERT_TRUE(test::run_until([&] { return shows_try_again(*shown); }, 20s)) << "no \"Try again\"";
    const std::size_t reads = r.reads();
    r.answer();
    Gtk::Button* again = nullptr;
    for (auto* b : test::find_all<Gtk::Button>(*shown))
      if (b->get_mapped() && b->get_label() == app::tr("table_retry")) again = b;
    ASSERT_NE(again, nullptr);
    test::click_button(*again);
    EXPECT_TRUE(test::run_until([&] { return r.reads() > reads && !shows_try_again(*shown); }, 20s))
        << "reads: " << r.reads() << " after " << reads;
    EXPECT_TRUE(test::run_until([&] { return test::shows_text(*shown, app::tr("no_data")); }, 20s))
        << "the empty answer is not shown";
  }
}

}  // namespace
