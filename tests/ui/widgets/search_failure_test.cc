// Every search dialog whose search fails says so, with a retry, and never
// that nothing was found: the organisation search, the product and unit
// pickers and the users' picker.
#include "app/helpers/widgets/search_failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/helpers/widgets/admin/org_search_dialog.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/product/product_search_dialog.h"
#include "app/helpers/widgets/product/ws_copy_unit_dialog.h"
#include "app/view/notifications/broadcast_user_picker_dialog.h"
#include "tests/ui/widgets/dialog_test_fixture.h"

namespace {

using namespace std::chrono_literals;

template <typename T>
app::Task<T> failing_search() {
  throw std::runtime_error("the server is down");
  co_return T{};
}

// A dialog to open with a search that fails; it counts the searches.
struct SearchDialog {
  const char* name;
  std::function<app::Task<void>(Gtk::Widget* context, std::shared_ptr<int> searches)> open;
  bool typed = false;  // searches once a query is typed
};

app::Task<void> open_org_search(Gtk::Widget* context, std::shared_ptr<int> searches) {
  app::OrgSearchDialogOptions options;
  options.title = app::UiText::plain("Organisation");
  options.on_search = [searches](std::string) {
    ++*searches;
    return failing_search<std::vector<app::Org>>();
  };
  auto shown = app::show_org_search_dialog(*context, std::move(options));
  co_await std::move(shown);
}

app::Task<void> open_product_search(Gtk::Widget* context, std::shared_ptr<int> searches) {
  app::ProductSearchOptions options;
  options.title = "Products";
  options.list_products = [searches](int, int, std::optional<std::string>) {
    ++*searches;
    return failing_search<app::PaginatedProducts>();
  };
  auto shown = app::show_product_search_dialog(*context, std::move(options));
  co_await std::move(shown);
}

app::Task<void> open_unit_copy(Gtk::Widget* context, std::shared_ptr<int> searches) {
  app::WsCopyUnitOptions options;
  options.title = app::UiText::plain("Units");
  options.list_units = [searches](int, int, std::optional<std::string>) {
    ++*searches;
    return failing_search<app::PaginatedWithLimit<app::Unit>>();
  };
  auto shown = app::show_ws_copy_unit_dialog(*context, std::move(options));
  co_await std::move(shown);
}

app::Task<void> open_user_picker(Gtk::Widget* context, std::shared_ptr<int> searches) {
  app::BroadcastUserPickerOptions options;
  options.load_page = [searches](std::int32_t, std::int32_t, std::optional<std::string>) {
    ++*searches;
    return failing_search<app::BroadcastUserPickerPage>();
  };
  auto shown = app::show_broadcast_user_picker_dialog(*context, {}, std::move(options));
  co_await std::move(shown);
}

class SearchFailures : public test::DialogWindowTest {
 protected:
  bool shows(Gtk::Widget& root, const std::string& text) {
    for (auto* label : test::find_all<Gtk::Label>(root))
      if (label->get_mapped() && label->get_text() == text) return true;
    return false;
  }
};

TEST_F(SearchFailures, EverySearchDialogSaysItsSearchFailedAndRetries) {
  const SearchDialog dialogs[] = {{"organisation search", &open_org_search, true},
                                  {"product picker", &open_product_search},
                                  {"unit copy picker", &open_unit_copy},
                                  {"users' picker", &open_user_picker}};
  for (const SearchDialog& dialog : dialogs) {
    SCOPED_TRACE(dialog.name);
    auto searches = std::make_shared<int>(0);
    scope_.spawn(dialog.open(&page_, searches));
    ASSERT_TRUE(test::run_until([&] { return !layer().empty() && test::clickable(card()); }));
    if (dialog.typed) {
      auto entries = test::find_all<Gtk::Entry>(*top());
      ASSERT_FALSE(entries.empty());
      entries.front()->set_text("Romashka");
    }
    app::SearchFailure* failure = nullptr;
    ASSERT_TRUE(test::run_until(
        [&] {
          auto found = test::find_all<app::SearchFailure>(*top());
          failure = found.empty() ? nullptr : found.front();
          return failure && failure->get_mapped() && failure->retry_button().get_mapped();
        },
        10s))
        << "no failure notice after " << *searches << " failed searches";
    EXPECT_TRUE(shows(*top(), app::UiText::key("search_failed").resolve()));
    for (const char* key : {"admin_org_not_found", "no_data"})
      EXPECT_FALSE(shows(*top(), app::UiText::key(key).resolve())) << "a failed search reads as " << key;
    const int before = *searches;
    failure->retry_button().clicked();
    EXPECT_TRUE(test::run_until([&] { return *searches > before; })) << "the retry searched nothing";
    // Closed with its cancel button.
    app::FormButtonBase* cancel = nullptr;
    for (auto* b : test::find_all<app::FormButtonBase>(*top()))
      if (b->label() && b->label()->get_text() == app::UiText::key("cancel").resolve()) cancel = b;
    ASSERT_NE(cancel, nullptr);
    test::click_button(*cancel);
    ASSERT_TRUE(test::run_until([&] { return layer().empty(); }));
  }
}

}  // namespace
