// The promo codes page in a window of its own, its controller reaching the
// stand-in HTTPS server through the real client, repositories and use
// cases: a promo code is created through the dialog (the code field
// cleaning what is typed) and deactivated from its row. Pictures go to the
// widgets' test build directory.
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include "app/core/navigation/controller_registry.h"
#include "app/core/navigation/snack_bar_queue.h"
#include "app/data/repositories/billing_repository_impl.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/billing_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/view/app_overlay.h"
#include "app/view/apps/admin/promo_list_screen.h"
#include "tests/integration/account/account_fixture.h"
#include "tests/support/stand_in_https_server.h"
#include "tests/ui/app_road_fixture.h"
#include "tests/ui/widgets/dialog_test_fixture.h"

namespace {

using json = nlohmann::json;

// The same code in its two states: only is_active changes between calls, and the table shows it as
// the status "active" or "inactive".
json promo_json(bool active) {
  return {{"id", "p1"},
          {"code", "SPRING25"},
          {"source", "mail"},
          {"discount_percent", 15},
          {"is_active", active},
          {"redemption_count", 3},
          {"valid_from", "2026-03-01T00:00:00"},
          {"valid_until", "2026-04-01T00:00:00"}};
}

// One page of the list as the server answers it. The total follows the items, so an empty vector
// gives total 0 while total_pages stays 1.
json page_of(std::vector<json> items) {
  return {{"items", items}, {"total", items.size()}, {"page", 1}, {"total_pages", 1}};
}

// The members are built in the order they are declared, and the constructor's body runs after all
// of them. Each layer of the client takes the one above it, so moving a member can hand an unbuilt
// object to the next.
class PromoPage : public test::AccountFixture {
 protected:
  PromoPage() : overlay(queue) {
    sign_in({account, "refresh-1"});
    // The empty list has to be in place before the controller and the page exist, because the
    // first list request goes out without the test asking for it.
    https.reply_json("GET", kList, 200, page_of({}));
    overlay.set_page(holder);
    window.add(overlay);
    test::show_window(window, 1400, 900);
    test::focus_window(window);
    // The registry owns the controller; the page only gets a reference to it and so must be
    // destroyed first.
    auto& controller = registry.put<app::PromoListController>(
        std::make_unique<app::PromoListController>(appearance, app::promo_operations(billing),
                                                   notices.bind()),
        app::PromoListController::kTag);
    page = std::make_unique<app::PromoListPage>(controller, registry, &appearance, nullptr);
    holder.pack_start(*page, Gtk::PACK_EXPAND_WIDGET);
    // The page does not place its create button itself, so the button is packed here to be on
    // screen and clickable.
    holder.pack_start(page->create_button(), Gtk::PACK_SHRINK);
    holder.show_all();
  }
  // The order matters: the widgets leave the holder while the page still exists, then the page
  // goes, and only then the controller it refers to.
  ~PromoPage() override {
    for (auto* child : holder.get_children()) holder.remove(*child);
    page.reset();
    registry.remove<app::PromoListController>(app::PromoListController::kTag);
    app::ServiceLocator::instance().reset();
  }

  app::ServerConfig both_servers() {
    app::ServerConfig config = test::point_client_at(server.endpoint(), dir);
    config.rest_base_url = app::rest_base_url("127.0.0.1", https.port(), "/api/");
    return config;
  }
  app::ModalLayer& layer() { return overlay.modal_layer(); }
  // The content of the topmost dialog, or null while none is open; the helpers below rely on that
  // null when they poll before a dialog appears.
  Gtk::Widget* top() {
    if (layer().empty()) return nullptr;
    auto children = layer().card(layer().top())->get_children();
    return children.empty() ? nullptr : children.front();
  }
  // The tests index the result by position: 0 is the code, 1 the source, 2 the percent. Without a
  // dialog it is empty, so a wait on its size can start early.
  std::vector<app::QuenloTextField*> fields() {
    return top() ? test::find_all<app::QuenloTextField>(*top()) : std::vector<app::QuenloTextField*>{};
  }
  // Finds the button by its translated caption and waits until it can be clicked. A failed wait
  // ends only this helper, not the test that called it.
  void press(const std::string& key) {
    const std::string caption = app::tr(app::TrKey(key));
    app::FormButtonBase* found = nullptr;
    ASSERT_TRUE(test::run_until([&] {
      if (!top()) return false;
      for (auto* b : test::find_all<app::FormButtonBase>(*top())) {
        if (b->label() && b->label()->get_text() == caption && test::clickable(*b)) found = b;
      }
      return found != nullptr;
    })) << key;
    test::click_button(*found);
  }
  std::size_t requests_to(const std::string& method, const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : https.requests()) n += r.method == method && r.path == path;
    return n;
  }
  // Searches from the newest request back, so a repeated call yields its latest body. It throws
  // when nothing matches; wait for the request first.
  const test::CapturedHttpRequest& last_of(const std::string& method, const std::string& path) const {
    for (auto it = https.requests().rbegin(); it != https.requests().rend(); ++it) {
      if (it->method == method && it->path == path) return *it;
    }
    throw std::logic_error("no such request");
  }
  app::GenericTable& table() { return page->table_box().table(); }
  std::size_t rows() { return table().model().grid().row_count(); }

  static constexpr const char* kList = "/api/v1/billing/promo";
  const std::string account = token_expiring_in(3600, "account");
  test::StandInHttpsServer https;
  test::TempDir dir;
  app::ServerConfig config = both_servers();
  app::GrpcApiClient base{config, log};
  app::RefreshingApiClient authorized{base, log, app::token_callbacks(tokens, &ws_tokens), clock};
  app::BillingRepositoryImpl repository{authorized, tokens};
  app::BillingUseCases billing{repository};
  // Both kinds of error land in one list, as the text or as the message key, and information is
  // dropped. The callbacks keep a pointer to this object, so it is declared before the registry
  // and outlives the controller.
  struct Notices {
    std::vector<std::string> errors;
    app::CatalogNotices bind() {
      app::CatalogNotices n;
      n.info = [](std::string) {};
      n.error_text = [this](std::string t) { errors.push_back(std::move(t)); };
      n.error = [this](std::exception_ptr, std::string key) { errors.push_back(std::move(key)); };
      return n;
    }
  } notices;
  app::AppearanceNotifier appearance;
  test::KitStyle style;
  Gtk::Window window;
  app::SnackBarQueue queue;
  app::AppOverlay overlay;
  Gtk::Box holder{Gtk::ORIENTATION_VERTICAL};
  app::ControllerRegistry registry;
  std::unique_ptr<app::PromoListPage> page;
};

TEST_F(PromoPage, APromoCodeIsCreatedAndDeactivated) {
  // Both conditions are needed: before the first request is sent the table may not be fetching
  // either.
  ASSERT_TRUE(test::run_until([&] { return requests_to("GET", kList) >= 1 && !table().model().fetching(); }));
  EXPECT_EQ(rows(), 0u);

  // Create: the code field drops the hyphen and upper-cases; a refused
  // percent keeps the dialog open.
  test::click_button(page->create_button());
  ASSERT_TRUE(test::run_until([&] { return fields().size() == 3u; }));
  fields()[0]->entry().set_text("spring-25");
  fields()[1]->entry().set_text("mail");
  fields()[2]->entry().set_text("0");
  press("save");
  ASSERT_TRUE(test::run_until([&] { return test::shows_text(*top(), app::tr("admin_promo_invalid")); }));
  EXPECT_EQ(fields()[0]->text(), "SPRING25");
  EXPECT_EQ(requests_to("POST", kList), 0u);
  fields()[2]->entry().set_text("15");
  // Both answers are set before saving, since a list read after the POST would otherwise still get
  // the empty page.
  https.reply_json("POST", kList, 200, promo_json(true));
  https.reply_json("GET", kList, 200, page_of({promo_json(true)}));
  test::save_png(window, "promo_create_dialog_light_en");
  press("save");
  ASSERT_TRUE(test::run_until([&] { return layer().empty() && rows() == 1u; }));
  // The percent typed as the text "15" must arrive as a JSON number; the string "15" would not
  // compare equal to 15.
  const json sent = json::parse(last_of("POST", kList).body);
  EXPECT_EQ(sent["code"], "SPRING25");
  EXPECT_EQ(sent["discount_percent"], 15);
  EXPECT_EQ(sent["source"], "mail");
  // The end of validity is exclusive: 2026-04-01T00:00:00 is shown as the last valid day,
  // 31.03.2026.
  EXPECT_EQ(table().model().grid().row(0).text("valid_until"), "31.03.2026");
  EXPECT_EQ(table().model().grid().row(0).text("status"), "active");

  // Deactivate from the row.
  https.reply_json("PUT", "/api/v1/billing/promo/deactivate/p1", 200, {{"message", "ok"}});
  https.reply_json("GET", kList, 200, page_of({promo_json(false)}));
  const auto& columns = table().model().columns();
  // The column is found by its field name, so reordering the columns does not break the click.
  const auto action =
      std::find_if(columns.begin(), columns.end(), [](const auto& c) { return c.field == "action"; });
  ASSERT_NE(action, columns.end());
  const auto column = static_cast<std::size_t>(action - columns.begin());
  // The click is aimed at the cell's area, which has no width until the table is laid out.
  ASSERT_TRUE(test::run_until(
      [&] { return table().get_mapped() && test::cell_area(table(), 0, column).get_width() > 0; }));
  test::pump_for(std::chrono::milliseconds(50));
  // A busy promo code keeps its row buttons, enabled.
  page->controller().begin_busy("p1");
  ASSERT_TRUE(test::click_cell_button(table(), 0, column, app::tr("admin_tariff_deactivate")));
  // One row was there before the click too; it is the changed status that proves the list was read
  // again.
  ASSERT_TRUE(test::run_until([&] {
    return requests_to("PUT", "/api/v1/billing/promo/deactivate/p1") == 1 && rows() == 1u &&
           table().model().grid().row(0).text("status") == "inactive";
  }));
  // This covers the whole test: the refused percent was told inside the dialog and must not have
  // reached the notices.
  EXPECT_TRUE(notices.errors.empty());
  test::save_png(window, "promo_list_light_en");
}

// The same screen inside the running application: its calls go over the
// plain HTTPS side channel with the signed-in account's token.
class PromoInApp : public test::AppRoadTest {
 protected:
  PromoInApp() : AppRoadTest(std::int64_t{1} << 1) {}  // the role "root"
};

TEST_F(PromoInApp, TheScreenListsTheCodesOfTheHttpsSide) {
  https.reply_json("GET", "/api/v1/billing/promo", 200, page_of({promo_json(true)}));
  auto* screen = sign_in_and_open<app::AdminPromoListScreen>("/app/admin/promo");
  ASSERT_NE(screen, nullptr);
  app::GenericTable* table = nullptr;
  // The table is looked up anew on each pass, as it may not exist yet when the screen is first
  // returned.
  ASSERT_TRUE(test::run_until([&] {
    table = test::find_widget<app::GenericTable>(*screen);
    return table && table->model().grid().row_count() == 1u;
  }));
  EXPECT_EQ(table->model().grid().row(0).text("status"), "active");
  const auto& sent = https.requests();
  // Takes the first GET of any path, so the check relies on no other GET reaching this server
  // earlier.
  const auto listed = std::find_if(sent.begin(), sent.end(), [](const auto& r) { return r.method == "GET"; });
  ASSERT_NE(listed, sent.end());
  // A missing header becomes an empty string and fails the comparison instead of reading an empty
  // optional.
  EXPECT_EQ(listed->authorization().value_or(""), "Bearer access-1");
}

}  // namespace
