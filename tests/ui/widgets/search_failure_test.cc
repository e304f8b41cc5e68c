// What every picker and search dialog shows when its search fails. Where the
// caller tells the failure with a notice (the screens' product and unit
// pickers, the organisation searches, the users' picker), the notice comes
// and the result area reads as after a search that found nothing, and stays
// so. Where nothing tells it (a listing that passes its failure on, as the
// analogs dialog's), the result area says the search failed, with a retry,
// and never that nothing was found.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/controller/apps/admin/org_list_controller.h"
#include "app/controller/apps/admin/product_list_controller.h"
#include "app/controller/apps/workspace/warehouses/ws_stock_list_controller.h"
#include "app/controller/apps/workspace/ws_supply_plan_list_controller.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/translator.h"
#include "app/helpers/services/messages/app_message_catalog.h"
#include "app/helpers/services/messages/app_message_resolver.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/widgets/admin/org_search_dialog.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/load_failure.h"
#include "app/helpers/widgets/product/product_form_sections.h"
#include "app/helpers/widgets/product/product_search_dialog.h"
#include "app/helpers/widgets/product/ws_copy_unit_dialog.h"
#include "app/view/notifications/broadcast_user_picker_dialog.h"
#include "tests/support/fake_clock.h"
#include "tests/ui/widgets/dialog_test_fixture.h"

namespace {

using namespace std::chrono_literals;

// The unreachable co_return is what makes this a coroutine. The exception therefore goes to the
// task's promise instead of leaving the call itself, and the caller meets it where it awaits the
// answer, as with a real request. T must be default constructible.
template <typename T>
app::Task<T> failing_search() {
  throw std::runtime_error("the server is down");
  co_return T{};
}

// The screens' own operations behind the pickers, with no service
// registered: every call fails, and each tells it as the screen does.
struct Screens {
  // Declared first because the controllers below take it by reference: it is built before them and
  // destroyed after them.
  app::AppearanceNotifier appearance;
  // Takes the usual environment and replaces only the service getters, so the controller's own
  // handling of a failure is what runs. The lambda is called on the spot because a member
  // initialiser needs a single expression.
  app::WsStockListController stocks{appearance, [] {
                                      app::WsStockListEnvironment env = app::ws_stock_list_environment();
                                      env.stocks = [] { return nullptr; };
                                      env.products = [] { return nullptr; };
                                      env.orgs = [] { return nullptr; };
                                      return env;
                                    }()};
  // The same for the supply plans, where the product service is the only one replaced.
  app::WsSupplyPlanListController plans{appearance, [] {
                                          app::SupplyPlanListEnvironment env =
                                              app::supply_plan_list_environment();
                                          env.products = [] { return nullptr; };
                                          return env;
                                        }()};
  // These two are given no environment of their own; the fixture registers nothing but the
  // notifier in the service locator.
  app::ProductListController products{appearance};
  app::OrgListController orgs{appearance};
};

// A picker to open with a search that fails; it counts the searches.
struct PickerCase {
  const char* name;
  // Opens the dialog and finishes when it closes. The counter is shared because the dialog's
  // callbacks keep a copy of it, while screens is a plain pointer and must stay valid until the
  // dialog is gone.
  std::function<app::Task<void>(Gtk::Widget* context, Screens* screens, std::shared_ptr<int> searches)> open;
  bool typed;                      // searches once a query is typed
  bool told;                       // the failure comes as a notice
  std::vector<std::string> shown;  // the result area's text keys
};

// Opens the organisation search around a given search function. The typed query only sets the
// search off; its text is dropped, and so is the dialog's answer. Parameters other than context
// are taken by value, since the coroutine's frame has to keep them while the dialog is open.
app::Task<void> org_search(Gtk::Widget* context, std::function<app::Task<std::vector<app::Org>>()> search) {
  app::OrgSearchDialogOptions options;
  options.title = app::UiText::plain("Organisation");
  options.on_search = [search](std::string) { return search(); };
  auto shown = app::show_org_search_dialog(*context, std::move(options));
  co_await std::move(shown);
}

// The type of listing is taken from the options' own field, so the two cannot drift apart.
app::Task<void> product_search(Gtk::Widget* context,
                               decltype(app::ProductSearchOptions::list_products) listing) {
  app::ProductSearchOptions options;
  options.title = "Products";
  options.list_products = std::move(listing);
  auto shown = app::show_product_search_dialog(*context, std::move(options));
  co_await std::move(shown);
}

// Neither this function nor its inner lambda is a coroutine: both just return the task they are
// given. The counter therefore rises at the moment the dialog asks for a search, whether or not
// the task is ever awaited.
app::Task<void> open_catalogue_org_search(Gtk::Widget* context, Screens* screens, std::shared_ptr<int> n) {
  return org_search(context, [screens, n]() -> app::Task<std::vector<app::Org>> {
    ++*n;
    return screens->orgs.search_orgs_for_add("Romashka");
  });
}

// The same dialog over the stock controller, whose organisation service is the null one from
// Screens.
app::Task<void> open_stock_owner_search(Gtk::Widget* context, Screens* screens, std::shared_ptr<int> n) {
  return org_search(context, [screens, n]() -> app::Task<std::vector<app::Org>> {
    ++*n;
    return screens->stocks.search_orgs("Romashka");
  });
}

// No controller stands between the failure and the dialog, so nobody has told it and the dialog
// must do so itself.
app::Task<void> open_untold_org_search(Gtk::Widget* context, Screens*, std::shared_ptr<int> n) {
  return org_search(context, [n] {
    ++*n;
    return failing_search<std::vector<app::Org>>();
  });
}

// The stock controller's listing tells the failure itself, so the picker is expected to look as if
// the listing were empty.
app::Task<void> open_warehouse_products(Gtk::Widget* context, Screens* screens, std::shared_ptr<int> n) {
  return product_search(context,
                        [screens, n](int page, int limit,
                                     std::optional<std::string> search) -> app::Task<app::PaginatedProducts> {
                          ++*n;
                          return screens->stocks.list_products(page, limit, std::move(search));
                        });
}

// The same expectation for the supply plan's listing, which goes through a controller and an
// environment of its own.
app::Task<void> open_plan_products(Gtk::Widget* context, Screens* screens, std::shared_ptr<int> n) {
  return product_search(context,
                        [screens, n](int page, int limit,
                                     std::optional<std::string> search) -> app::Task<app::PaginatedProducts> {
                          ++*n;
                          return screens->plans.list_products(page, limit, std::move(search));
                        });
}

// The analogs dialog hands on the catalogue's listing, which passes its
// failures on.
app::Task<void> open_untold_products(Gtk::Widget* context, Screens* screens, std::shared_ptr<int> n) {
  return product_search(context,
                        [screens, n](int page, int limit,
                                     std::optional<std::string> search) -> app::Task<app::PaginatedProducts> {
                          ++*n;
                          return screens->products.list_products_for_picker(page, limit, std::move(search));
                        });
}

// Uses the same controller as the analogs' listing above but the opposite contract: a failure to
// list units comes as a notice. Unlike the openers that return a helper's task, this one awaits
// the dialog itself.
app::Task<void> open_form_units(Gtk::Widget* context, Screens* screens, std::shared_ptr<int> n) {
  app::UnitCallbacks callbacks;
  callbacks.list_units = [screens, n](int page, int limit,
                                      std::optional<std::string> search) -> app::Task<app::PaginatedUnits> {
    ++*n;
    return screens->products.list_units_for_picker(page, limit, std::move(search));
  };
  auto shown = app::show_unit_picker_dialog(*context, std::move(callbacks));
  co_await std::move(shown);
}

// The listing fails directly, with no screen to tell it, so this case expects the failure in the
// result area.
app::Task<void> open_unit_copy(Gtk::Widget* context, Screens*, std::shared_ptr<int> n) {
  app::WsCopyUnitOptions options;
  options.title = app::UiText::plain("Units");
  options.list_units = [n](int, int, std::optional<std::string>) {
    ++*n;
    return failing_search<app::PaginatedWithLimit<app::Unit>>();
  };
  auto shown = app::show_ws_copy_unit_dialog(*context, std::move(options));
  co_await std::move(shown);
}

// The page loader throws without telling anyone, yet a notice is expected: here it is the dialog
// that gives it, and the list then reads as one without recipients.
app::Task<void> open_user_picker(Gtk::Widget* context, Screens*, std::shared_ptr<int> n) {
  app::BroadcastUserPickerOptions options;
  options.load_page = [n](std::int32_t, std::int32_t, std::optional<std::string>) {
    ++*n;
    return failing_search<app::BroadcastUserPickerPage>();
  };
  auto shown = app::show_broadcast_user_picker_dialog(*context, {}, std::move(options));
  co_await std::move(shown);
}

class SearchFailures : public test::DialogWindowTest {
 protected:
  // Registers a notifier over the fixture's own queue_, which is how a test can see whether a
  // notice was given.
  SearchFailures() {
    app::ServiceLocator::instance().register_instance<app::AppTooltipNotifier>(
        std::make_shared<app::AppTooltipNotifier>(resolver_, translator_, queue_));
  }
  // The locator is emptied in the destructor's body, before the resolver and translator that the
  // notifier was built with are destroyed.
  ~SearchFailures() override { app::ServiceLocator::instance().reset(); }

  // Only mapped labels count, so a text kept on a hidden page does not pass for one on screen. The
  // whole text must match.
  bool shows(Gtk::Widget& root, const std::string& text) {
    for (auto* label : test::find_all<Gtk::Label>(root))
      if (label->get_mapped() && label->get_text() == text) return true;
    return false;
  }
  // The failure notice on screen (or waiting for its turn).
  bool notice_told() const { return queue_.current().has_value(); }

  // resolver_ is built from messages_, so the catalogue has to stay declared before it.
  app::AppMessageCatalog messages_{"unused"};
  app::AppMessageResolver resolver_{messages_};
  app::Translator translator_{"unused"};
};

TEST_F(SearchFailures, ATellingCallerGivesTheEmptyAnswerAnUntoldFailureSaysSoWithARetry) {
  // The columns are name, opener, typed, told and the expected text keys. Only the organisation
  // searches wait for a query; the others search on opening. Where told is true the area shows
  // that dialog's usual empty text, and where it is false it shows "search_failed".
  const PickerCase cases[] = {
      {"catalogue's organisation search", &open_catalogue_org_search, true, true, {"admin_org_not_found"}},
      {"stock owner's organisation search", &open_stock_owner_search, true, true, {"admin_org_not_found"}},
      {"warehouse product picker", &open_warehouse_products, false, true, {"no_data"}},
      {"supply-plan product picker", &open_plan_products, false, true, {"no_data"}},
      {"product form's unit picker", &open_form_units, false, true, {"no_data"}},
      {"users' picker", &open_user_picker, false, true, {"admin_broadcast_no_recipients"}},
      {"organisation search passing its failure on", &open_untold_org_search, true, false, {"search_failed"}},
      {"analogs' product picker", &open_untold_products, false, false, {"search_failed"}},
      {"unit copy picker", &open_unit_copy, false, false, {"search_failed"}},
  };
  for (const PickerCase& c : cases) {
    SCOPED_TRACE(c.name);
    Screens screens;
    // Drops the notice of the case before, which would otherwise count as told in this one.
    queue_.clear();
    auto searches = std::make_shared<int>(0);
    scope_.spawn(c.open(&page_, &screens, searches));
    ASSERT_TRUE(test::run_until([&] { return !layer().empty() && test::clickable(card()); }));
    // The first entry of the dialog is its query field.
    if (c.typed) {
      auto entries = test::find_all<Gtk::Entry>(*top());
      ASSERT_FALSE(entries.empty());
      entries.front()->set_text("Romashka");
    }
    const auto shown_keys = [&] {
      for (const std::string& key : c.shown)
        if (!shows(*top(), app::UiText::key(key).resolve())) return false;
      return true;
    };
    // Waits for a search as well as for the text, since an empty list could show the same words
    // before anything was asked. The longer limit leaves room for the quiet timer that runs after
    // typing.
    EXPECT_TRUE(test::run_until([&] { return *searches > 0 && shown_keys(); }, 5s))
        << "the result area never read " << c.shown.front() << " after " << *searches << " searches";
    // It stays so: nothing more is asked, and nothing else is shown.
    test::pump_for(600ms);
    EXPECT_TRUE(shown_keys());
    // Exactly one search: a dialog that tried again by itself after the failure would have raised
    // the count during the pause.
    EXPECT_EQ(*searches, 1);
    EXPECT_EQ(notice_told(), c.told);
    // Only failure panels on screen are collected; one that is built but hidden says nothing to
    // the user.
    std::vector<app::LoadFailure*> failures;
    for (auto* failure : test::find_all<app::LoadFailure>(*top()))
      if (failure->get_mapped()) failures.push_back(failure);
    if (c.told) {
      EXPECT_TRUE(failures.empty()) << "a failure told by a notice is told again in the list";
      EXPECT_FALSE(shows(*top(), app::UiText::key("search_failed").resolve()));
    } else {
      for (const char* key : {"admin_org_not_found", "no_data"})
        EXPECT_FALSE(shows(*top(), app::UiText::key(key).resolve())) << "a failed search reads as " << key;
      // Expected and not asserted, so that a miss still runs on to the cancel button below. The
      // check for an empty list then guards front().
      EXPECT_EQ(failures.size(), 1u);
      if (!failures.empty()) {
        EXPECT_TRUE(failures.front()->retry_button().get_mapped());
        // Emits the button's signal directly. The count stood at 1, so anything above it comes
        // from the retry.
        failures.front()->retry_button().clicked();
        EXPECT_TRUE(test::run_until([&] { return *searches > 1; })) << "the retry searched nothing";
      }
    }
    // Closed with its cancel button.
    app::FormButtonBase* cancel = nullptr;
    // The dialogs have different types, so the button is found by its translated label. Some
    // buttons have no label, which is checked first.
    for (auto* b : test::find_all<app::FormButtonBase>(*top()))
      if (b->label() && b->label()->get_text() == app::UiText::key("cancel").resolve()) cancel = b;
    ASSERT_NE(cancel, nullptr);
    test::click_button(*cancel);
    // The dialog must be gone before the loop turns: its callbacks hold a pointer to this round's
    // screens, and the next round looks at the top dialog.
    ASSERT_TRUE(test::run_until([&] { return layer().empty(); }));
  }
}

// The organisation search's quiet timer reads the field when it fires: a
// clear before then leaves it empty, so nothing is searched.
TEST_F(SearchFailures, AnOrganisationSearchClearedBeforeItsTimerSearchesNothing) {
  test::FakeClock clock;
  auto searches = std::make_shared<int>(0);
  app::OrgSearchDialogOptions options;
  options.title = app::UiText::plain("Organisation");
  options.clock = &clock;
  // Answers with one organisation, so a search that ran shows as one result. The inner coroutine
  // captures nothing and takes the list as a parameter, because its closure is destroyed right
  // after the call while parameters live on in the frame.
  options.on_search = [searches](std::string) -> app::Task<std::vector<app::Org>> {
    ++*searches;
    return [](std::vector<app::Org> found) -> app::Task<std::vector<app::Org>> {
      co_return found;
    }({app::Org{}});
  };
  // Captures nothing for the same reason: the closure ends with this statement, while the task
  // runs on until the dialog closes.
  scope_.spawn([](Gtk::Widget* context, app::OrgSearchDialogOptions o) -> app::Task<void> {
    auto shown = app::show_org_search_dialog(*context, std::move(o));
    co_await std::move(shown);
  }(&page_, std::move(options)));
  ASSERT_TRUE(test::run_until([&] { return !layer().empty() && test::clickable(card()); }));
  auto contents = test::find_all<app::OrgSearchContent>(*top());
  ASSERT_EQ(contents.size(), 1u);
  app::OrgSearchContent& search = *contents.front();
  // Setting the text starts the quiet timer on the fake clock, and no time passes until advance(),
  // so the clear is certain to come before it fires.
  search.query().set_text("Romashka");
  search.clear();
  clock.advance(app::OrgSearchContent::kQuiet);
  // Gives a search started by mistake the time to run and be counted before the checks.
  test::pump_for(100ms);
  EXPECT_EQ(*searches, 0) << "the text typed before the clear was searched";
  EXPECT_TRUE(search.results().empty());
  EXPECT_FALSE(search.searching());

  // Typed again: the text the field holds when the timer fires is searched.
  search.query().set_text("Roma");
  // Both texts fall within one quiet period, so they must lead to a single search. The callback
  // ignores the text it is given; the count is what is checked here.
  search.query().set_text("Romashka");
  clock.advance(app::OrgSearchContent::kQuiet);
  EXPECT_TRUE(test::run_until([&] { return search.results().size() == 1u; }));
  EXPECT_EQ(*searches, 1);
}

}  // namespace
