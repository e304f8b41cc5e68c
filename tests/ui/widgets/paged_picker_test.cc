// The paged pick-one body: a search typed while an earlier one is still
// loading is sent at once, and the earlier answer, when it comes late, does
// not replace the rows of the later one.
#include "app/helpers/widgets/product/paged_picker.h"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <coroutine>
#include <map>

#include "tests/support/fake_clock.h"
#include "tests/support/held_answer.h"
#include "tests/support/main_loop.h"
#include "tests/ui/widgets/widget_test_support.h"

namespace {

using test::Gate;

// The title is taken by value so that it lives in the coroutine's frame while the gate holds it. A
// null gate answers without waiting; any other must outlive the task.
app::Task<app::PaginatedWithLimit<std::string>> page_of(std::string title, Gate* gate) {
  if (gate) co_await *gate;
  app::PaginatedWithLimit<std::string> page;
  page.items.push_back(std::move(title));
  page.total = 1;
  co_return page;
}

// The shared picker over plain titles.
class TitlePicker : public app::PagedListPicker<std::string> {
 public:
  // start() and stop() are called from this class and not its base, because build_row() and
  // picked() resolve to these overrides only while this part of the object exists.
  TitlePicker(app::Clock* clock, Listing listing)
      : PagedListPicker<std::string>(app::DialogCloser(), clock, std::move(listing), nullptr) {
    start();
  }
  ~TitlePicker() override { stop(); }

 protected:
  Gtk::Widget* build_row(std::size_t index) override { return app::paged_picker_row("", items()[index], ""); }
  void picked(std::size_t) override {}
};

TEST(PagedPicker, OnlyTheLatestSearchIsShown) {
  test::FakeClock clock;
  Gate slow;
  std::vector<std::string> asked;
  // Notes each search in the order sent, "-" standing for none, and holds back only the answer to
  // "old". It captures by reference, so asked and slow are declared before the picker.
  TitlePicker::Listing listing = [&](int, int, std::optional<std::string> search) {
    asked.push_back(search.value_or("-"));
    return page_of("rows of " + search.value_or("-"),
                   search == std::optional<std::string>("old") ? &slow : nullptr);
  };
  Gtk::Window window;
  TitlePicker picker(&clock, listing);
  window.add(picker);
  window.show_all();
  ASSERT_TRUE(test::run_until([&] { return picker.loaded_once() && !picker.loading(); }));

  picker.filter().set_text("old");
  clock.advance(app::PagedPickerBase::kQuiet);
  // Two requests are out by now: the first listing and "old", which stays loading at its gate.
  ASSERT_TRUE(test::run_until([&] { return asked.size() == 2u && picker.loading(); }));
  picker.filter().set_text("new");
  clock.advance(app::PagedPickerBase::kQuiet);
  ASSERT_TRUE(test::run_until([&] { return !picker.loading() && picker.items().size() == 1u; }));
  EXPECT_EQ(asked, (std::vector<std::string>{"-", "old", "new"})) << "the later search was not held back";
  EXPECT_EQ(picker.items()[0], "rows of new");

  // Lets the held answer finish after the newer one; if it were applied, the row would read "rows
  // of old".
  slow.release();
  test::pump_for(std::chrono::milliseconds(0));
  ASSERT_EQ(picker.items().size(), 1u);
  EXPECT_EQ(picker.items()[0], "rows of new") << "the late answer of the earlier search is dropped";
  EXPECT_FALSE(picker.loading());
  window.remove();
}

}  // namespace
