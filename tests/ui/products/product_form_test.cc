// The product form in a window of its own: what it hands to the caller's
// submit in both modes, what it refuses, the busy guard, the copy action,
// and its manufacturer and unit sections driven through the caller's
// bundles (picker, search, local and saved unit edits); and the analogs
// dialog over a scripted repository.
#include <gtest/gtest.h>

#include "app/core/async/sleep.h"
#include "app/domain/usecases/products_use_cases.h"
#include "app/helpers/widgets/admin/org_search_dialog.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/linked_items.h"
#include "app/helpers/widgets/product/product_analogs_dialog.h"
#include "app/helpers/widgets/product/product_form_dialog.h"
#include "app/helpers/widgets/product/product_form_sections.h"
#include "tests/support/fake_clock.h"
#include "tests/ui/widgets/dialog_test_fixture.h"
#include "tests/unit/admin/scripted_products_repository.h"

namespace {

using namespace app;
using namespace std::chrono_literals;

// The second number is the first with "1" put before it, so organizations with different numbers
// differ in both. An empty name gives the full name " LLC" and an empty but present short name,
// which the section test starts from.
Org org(const std::string& inn, const std::string& name) {
  Org o;
  o.inn = inn;
  o.ogrn = "1" + inn;
  o.full_name = name + " LLC";
  o.short_name = name;
  o.source = "db";
  return o;
}

// The one name goes to both the unit and its base item, so unit(3, "") is blank in both places;
// the section test needs that to see the fallback from one to the other.
Unit unit(std::int32_t id, const std::string& name) {
  UnitData data;
  data.base = UnitItem{name, name + " full", "1"};
  data.precision = 2;
  return Unit{id, name, data, std::nullopt, std::nullopt};
}

// Echoes the asked page and limit and ignores the search text. The two items and the total of 2
// are what the picker's counter shows as "2 / 2".
Task<PaginatedUnits> two_units(int page, int limit, std::optional<std::string>) {
  PaginatedUnits answer;
  answer.items = {unit(1, "pcs"), unit(2, "kg")};
  answer.page = page;
  answer.limit = limit;
  answer.total = 2;
  answer.total_pages = 1;
  co_return answer;
}

// Answers two organizations whatever is typed, so a test waits for two results and picks by index.
// The query is taken by value and so lives in the coroutine's own frame.
Task<std::vector<Org>> found_orgs(std::string query) {
  co_return std::vector<Org>{org("7707083893", "Alpha " + query), org("7736050003", "Beta")};
}

// The fixture holds this, and the submit coroutines write to it through a pointer, so it must
// outlive any submit still running.
struct Submitted {
  std::vector<ProductFormData> calls;
  bool answer = true;
};

// A true answer lets the dialog finish with the data; a false one keeps the form open. The state
// comes in as parameters, which are kept in the coroutine frame; a lambda that was itself a
// coroutine would reach its captures through the lambda object, which would then have to stay
// alive.
Task<bool> record(Submitted* out, ProductFormData data) {
  out->calls.push_back(std::move(data));
  co_return out->answer;
}

// Records the call before it sleeps, so a test can count submits while the first is still pending.
// It stays suspended until the test advances the fake clock by a second, and reads the answer only
// then.
Task<bool> record_slowly(Submitted* out, test::FakeClock* clock, ProductFormData data) {
  out->calls.push_back(std::move(data));
  co_await sleep_for(*clock, 1s);
  co_return out->answer;
}

class ProductFormTest : public test::DialogWindowTest {
 protected:
  // The submit callback holds the fixture's address and writes into submitted_. Tests that need
  // other behaviour replace single callbacks on the returned options before opening the form.
  ProductFormOptions options(ProductFormMode mode) {
    ProductFormOptions o;
    o.mode = mode;
    o.on_submit = [this](ProductFormData data) { return record(&submitted_, std::move(data)); };
    o.units.list_units = two_units;
    o.units.update_units = accept_units;
    o.manufacturers.search_orgs = found_orgs;
    return o;
  }

  // Uses EXPECT because gtest's ASSERT macros return without a value and cannot stand in a
  // function that returns one. Callers therefore check the pointer themselves. A test that opens a
  // second form must reset result_ first.
  ProductFormContent* open(ProductFormOptions o) {
    start(show_product_form_dialog(page_label_, std::move(o)), result_);
    ProductFormContent* form = nullptr;
    EXPECT_TRUE(test::run_until([&] {
      auto found = top() ? test::find_all<ProductFormContent>(*top()) : std::vector<ProductFormContent*>{};
      form = found.empty() ? nullptr : found.front();
      return form && form->get_mapped();
    }));
    return form;
  }

  // Searches only the topmost dialog, so it finds a picker opened over the form and not something
  // in the form below. Being mapped is part of the condition, as a widget exists before it is
  // shown.
  template <typename T>
  T* wait_for() {
    T* found = nullptr;
    EXPECT_TRUE(test::run_until([&] {
      auto all = top() ? test::find_all<T>(*top()) : std::vector<T*>{};
      found = all.empty() ? nullptr : all.front();
      return found && found->get_mapped();
    }));
    return found;
  }

  Submitted submitted_;
  // Its value is empty when the dialog ended by Cancel or Copy, and holds the submitted data after
  // an accepted save.
  test::DialogResult<ProductFormData> result_;
};

struct TextCase {
  const char* title;
  ProductFormMode mode;
  ProductFormInitialData initial;
  std::array<std::string, 5> typed;  // name, full name, model, article, description; "-" keeps the text
  // In the same order as typed; the test compares it as one array with the five texts of the
  // submitted data.
  std::array<std::string, 5> sent;
};

// Trimming touches the ends only: " Steel pipe\nDN20 " keeps its inner line break. In the edit
// case the name is never retyped, yet " Cable " is sent as "Cable", so starting texts are trimmed
// on the way out too.
TEST_F(ProductFormTest, HandsOverTheTrimmedTextsInBothModes) {
  const std::vector<TextCase> cases = {
      {"create, all texts",
       ProductFormMode::create,
       {},
       {"  Pipe 20 ", " Steel pipe\nDN20 ", " PN-10", "A-1 ", "  for water  "},
       {"Pipe 20", "Steel pipe\nDN20", "PN-10", "A-1", "for water"}},
      {"create, name only",
       ProductFormMode::create,
       {},
       {"Valve", "", "", "", ""},
       {"Valve", "", "", "", ""}},
      {"edit, model changed",
       ProductFormMode::edit,
       ProductFormInitialData{" Cable ", "Copper cable", "VVG", "C-3", "3x2.5"},
       {"-", "-", "VVG-ng", "-", ""},
       {"Cable", "Copper cable", "VVG-ng", "C-3", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // The cases share one fixture. A call left from the case before would break the count of
    // exactly one submit below.
    submitted_ = {};
    result_ = {};
    auto o = options(c.mode);
    o.initial = c.initial;
    ProductFormContent* form = open(std::move(o));
    ASSERT_NE(form, nullptr);
    // Initial texts are shown as given, untrimmed.
    EXPECT_EQ(form->name().text(), c.initial.name);
    // The order must match TextCase's arrays, since the loop pairs them by index.
    TextController* fields[] = {&form->name(), &form->full_name(), &form->model(), &form->article(),
                                &form->description()};
    for (std::size_t i = 0; i < 5; ++i) {
      // "-" means untouched because an empty string is itself something to type: the edit case
      // uses it to clear the description.
      if (c.typed[i] != "-") fields[i]->set_text(c.typed[i]);
    }
    test::click_button(form->buttons().save());
    ASSERT_TRUE(finish(result_));
    ASSERT_EQ(submitted_.calls.size(), 1u);
    const ProductFormData& d = submitted_.calls.front();
    EXPECT_EQ((std::array<std::string, 5>{d.name, d.full_name, d.model, d.article, d.description}), c.sent);
    ASSERT_TRUE(result_.value);
    // The caller awaiting the dialog gets the same data that submit was given.
    EXPECT_EQ(*result_.value, d);
  }
}

TEST_F(ProductFormTest, ABlankNameIsRefusedAndAFalseAnswerKeepsTheForm) {
  ProductFormContent* form = open(options(ProductFormMode::create));
  ASSERT_NE(form, nullptr);
  form->name().set_text("   ");
  enter();
  // There is no event to wait for when nothing should happen, so the loop runs for a moment to let
  // a mistaken submit show itself.
  test::pump_for(100ms);
  EXPECT_TRUE(submitted_.calls.empty());
  EXPECT_FALSE(result_.done);

  submitted_.answer = false;
  form->name().set_text("Pipe");
  form->model().set_text("M1");
  enter();
  // The call is recorded before its answer returns to the form. Waiting for busy to clear as well
  // makes the checks below look at the form after it has handled the refusal.
  ASSERT_TRUE(test::run_until([&] { return submitted_.calls.size() == 1 && !form->busy(); }));
  EXPECT_FALSE(result_.done);
  EXPECT_EQ(form->model().text(), "M1");
  test::save_png(window_, "product_form_create");
}

// The fake clock holds the first submit open, so the second Enter surely arrives while the form is
// busy, however fast the machine is.
TEST_F(ProductFormTest, EnterTwiceWhileSavingSubmitsOnce) {
  test::FakeClock clock;
  auto o = options(ProductFormMode::create);
  o.on_submit = [this, &clock](ProductFormData data) {
    return record_slowly(&submitted_, &clock, std::move(data));
  };
  ProductFormContent* form = open(std::move(o));
  ASSERT_NE(form, nullptr);
  form->name().set_text("Pipe");
  enter();
  enter();
  test::pump_for(100ms);
  EXPECT_EQ(submitted_.calls.size(), 1u);
  EXPECT_TRUE(form->busy());
  // Releases the sleeping submit. It has to finish before the test returns, because the clock it
  // waits on is a local of this test.
  clock.advance(1s);
  ASSERT_TRUE(finish(result_));
  EXPECT_EQ(submitted_.calls.size(), 1u);
}

TEST_F(ProductFormTest, CopyIsOfferedInEditModeOnlyAndHandsOverTheCurrentData) {
  std::optional<ProductFormData> copied;
  auto o = options(ProductFormMode::create);
  o.on_copy = [&copied](ProductFormData d) { copied = std::move(d); };
  // Passed as a copy, since the same options are changed to edit mode and used again below.
  ProductFormContent* form = open(o);
  ASSERT_NE(form, nullptr);
  // The copy callback is set here as well, so it is the mode that leaves the button out.
  EXPECT_EQ(form->copy_button(), nullptr);
  form->buttons().cancel().clicked();
  ASSERT_TRUE(finish(result_));
  EXPECT_FALSE(result_.value);

  result_ = {};
  o.mode = ProductFormMode::edit;
  // unit_of_product is given only the unit's data, so the 5 is dropped at this point and the
  // copied unit carries id 0 below.
  o.initial = ProductFormInitialData{
      "Cable", "", "VVG", "", "", org("7707083893", "Alpha"), unit_of_product(unit(5, "m").units)};
  form = open(o);
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->copy_button(), nullptr);
  form->name().set_text("Cable 2");
  test::click_button(*form->copy_button());
  ASSERT_TRUE(finish(result_));
  // Copy ends the dialog as a cancel would, with no value; the data leaves through on_copy alone
  // and submit is not called.
  EXPECT_FALSE(result_.value);
  ASSERT_TRUE(copied);
  EXPECT_EQ(copied->name, "Cable 2");
  ASSERT_TRUE(copied->manufacturer && copied->unit);
  EXPECT_EQ(copied->manufacturer->inn, "7707083893");
  EXPECT_EQ(copied->unit->name, "m");
  EXPECT_EQ(copied->unit->id, 0);
  EXPECT_TRUE(submitted_.calls.empty());
}

TEST_F(ProductFormTest, CreateModePicksAUnitAndReplacesTheManufacturer) {
  ProductFormContent* form = open(options(ProductFormMode::create));
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(form->unit().value());
  ASSERT_NE(form->unit().add_button(), nullptr);
  test::click_button(*form->unit().add_button());
  auto* picker = wait_for<UnitPickerContent>();
  ASSERT_NE(picker, nullptr);
  // Not loading would also be true before the first load begins, so the test asks for a completed
  // load too.
  ASSERT_TRUE(test::run_until([&] { return picker->loaded_once() && !picker->loading(); }));
  EXPECT_EQ(picker->counter_text(), "2 / 2");
  picker->pick(1);
  ASSERT_TRUE(test::run_until([&] { return form->unit().value().has_value(); }));
  EXPECT_EQ(form->unit().value()->name, "kg");

  test::click_button(*form->manufacturer().add_button());
  auto* search = wait_for<OrgSearchContent>();
  ASSERT_NE(search, nullptr);
  search->query().set_text("x");
  ASSERT_TRUE(test::run_until([&] { return search->results().size() == 2; }));
  search->pick(0);
  ASSERT_TRUE(test::run_until([&] { return form->manufacturer().value().has_value(); }));
  EXPECT_EQ(form->manufacturer().value()->inn, "7707083893");
  // Removed, then another one.
  test::click_button(*form->manufacturer().remove_button());
  EXPECT_FALSE(form->manufacturer().value());
  test::click_button(*form->manufacturer().add_button());
  search = wait_for<OrgSearchContent>();
  search->query().set_text("y");
  ASSERT_TRUE(test::run_until([&] { return search->results().size() == 2; }));
  // Index 1 has a different number from the organization picked first, so the submitted number
  // shows that the replacement was sent and not the removed one.
  search->pick(1);
  ASSERT_TRUE(test::run_until([&] { return form->manufacturer().value().has_value(); }));
  test::save_png(window_, "product_form_sections");

  form->name().set_text("Pipe");
  test::click_button(form->buttons().save());
  ASSERT_TRUE(finish(result_));
  ASSERT_EQ(submitted_.calls.size(), 1u);
  EXPECT_EQ(submitted_.calls[0].manufacturer->inn, "7736050003");
  EXPECT_EQ(submitted_.calls[0].unit->name, "kg");
}

// The answer is copied when the call is made, so changing the test's flag affects the next save
// and not one already under way.
Task<bool> saved_units(std::vector<UnitData>* seen, bool answer, UnitData units) {
  seen->push_back(std::move(units));
  co_return answer;
}

TEST_F(ProductFormTest, EditModeSavesTheUnitsAtOnceAndKeepsThemOnlyWhenSaved) {
  std::vector<UnitData> seen;
  bool answer = false;
  auto o = options(ProductFormMode::edit);
  // Holds the flag by reference and reads it at each save, which lets the test refuse the first
  // save and accept the second with the same dialog.
  o.units.update_units = [&seen, &answer](Gtk::Widget&, std::string, UnitData units) {
    return saved_units(&seen, answer, std::move(units));
  };
  Unit m = unit(5, "m");
  o.initial.name = "Cable";
  o.initial.unit = unit_of_product(m.units);
  ProductFormContent* form = open(o);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->unit().add_button(), nullptr);
  EXPECT_EQ(form->unit().remove_button(), nullptr);
  ASSERT_NE(form->unit().edit_button(), nullptr);
  test::click_button(*form->unit().edit_button());
  SaveCancelButtons* buttons = nullptr;
  // The layer must hold two dialogs before the search counts: until the unit dialog opens, the top
  // one is the product form, which has save and cancel buttons of its own.
  ASSERT_TRUE(test::run_until([&] {
    auto all =
        layer().size() == 2u ? test::find_all<SaveCancelButtons>(*top()) : std::vector<SaveCancelButtons*>{};
    buttons = all.empty() ? nullptr : all.front();
    return buttons && buttons->get_mapped();
  }));
  test::click_button(buttons->save());
  ASSERT_TRUE(test::run_until([&] { return seen.size() == 1u; }));
  test::pump_for(100ms);
  EXPECT_EQ(layer().size(), 2u) << "a refused save keeps the unit dialog";
  EXPECT_EQ(form->unit().value()->name, "m");
  answer = true;
  // The button pointer is still good because the refused save left the unit dialog open.
  test::click_button(buttons->save());
  ASSERT_TRUE(test::run_until([&] { return layer().size() == 1u; }));
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.back().base.name, "m");
  EXPECT_EQ(form->unit().value()->id, 0);
  EXPECT_TRUE(submitted_.calls.empty()) << "the form itself was not saved";
}

// With the unit's own name blank, the first line falls back to the base item's name: blank at
// first, then "pcs" once that is set.
TEST_F(ProductFormTest, SectionLinesAndTheEditedUnitPrefix) {
  Unit u = unit(3, "");
  u.units.additional = {{"box", UnitItem{"box", "box of 10", "10"}}};
  auto lines = unit_section_lines(u, ProductFormMode::create);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "");  // base name is empty too
  u.units.base.name = "pcs";
  EXPECT_EQ(unit_section_lines(u, ProductFormMode::create)[0], "pcs");
  // Naming an already edited unit again must change nothing; otherwise each further edit would add
  // the prefix once more.
  const std::string once = edited_unit_name(u);
  Unit again = u;
  again.name = once;
  EXPECT_EQ(edited_unit_name(again), once);
  EXPECT_NE(once, "pcs");
  Org o = org("1", "");
  // org() leaves an empty string here, which is still a present value; clearing it makes the title
  // come from the full name " LLC".
  o.short_name = std::nullopt;
  EXPECT_EQ(org_title(o), " LLC");
}

class ProductAnalogsTest : public test::DialogWindowTest {
 protected:
  ProductAnalogsTest() {
    ProductAnalog plain;
    plain.id = "a1";
    plain.product_id = "p1";
    plain.analog_product_id = "p2";
    plain.ratio = "2";
    plain.analog_product_name = "Nut";
    // The second link is seen from its analog's side: p1 is the analog, so the other end is p3,
    // whose model the link already carries.
    ProductAnalog inverted;
    inverted.id = "a2";
    inverted.product_id = "p3";
    inverted.analog_product_id = "p1";
    inverted.ratio = "0.5";
    inverted.product_name = "Washer";
    inverted.product_model = "W-3";
    inverted.is_bidirectional = true;
    inverted.inverted = true;
    repo.on_list_analogs = [plain, inverted](std::string) {
      return std::vector<ProductAnalog>{plain, inverted};
    };
    // The article is made from the id, so the title "A-p2" can only come from this answer.
    repo.on_get_batch = [](std::vector<std::string> ids) {
      std::vector<Product> out;
      for (const auto& id : ids) out.push_back(Product{.id = id, .name = "x", .article = "A-" + id});
      return out;
    };
    // The deletion succeeds but the list script still answers both links, so a reload after
    // deleting would bring a1 back.
    repo.on_delete_analog = [](std::string) {};
  }
  ProductAnalogsContent* open(bool can_write) {
    ProductAnalogsOptions o;
    o.product = Product{.id = "p1", .name = "Bolt"};
    o.use_cases = &use_cases;
    o.can_write = [can_write] { return can_write; };
    scope_.spawn(test::collect_void(show_product_analogs_dialog(page_label_, std::move(o)), &closed));
    ProductAnalogsContent* content = nullptr;
    EXPECT_TRUE(test::run_until([&] {
      auto found =
          top() ? test::find_all<ProductAnalogsContent>(*top()) : std::vector<ProductAnalogsContent*>{};
      content = found.empty() ? nullptr : found.front();
      return content && content->get_mapped() && !content->loading();
    }));
    return content;
  }

  // Must stay above use_cases, which is built from it; members are constructed in the order they
  // are declared and destroyed in reverse.
  test::ScriptedProductsRepository repo;
  ProductsUseCases use_cases{repo};
  bool closed = false;
};

TEST_F(ProductAnalogsTest, ListsBothSidesFetchesMissingArticlesOnceAndDeletesWithoutReloading) {
  ProductAnalogsContent* content = open(true);
  ASSERT_NE(content, nullptr);
  ASSERT_EQ(content->analogs().size(), 2u);
  // Articles arrive by a second request after the list, so the finished list alone is not enough
  // for the titles.
  ASSERT_TRUE(test::run_until([&] { return content->articles().count("p2") == 1u; }));
  EXPECT_EQ(analog_row_title(content->analogs()[0], content->articles()), "A-p2");
  EXPECT_EQ(analog_row_title(content->analogs()[1], content->articles()), "W-3") << "the link's own product";
  // Only p2 is asked for: the other link has a model to show and needs no article.
  EXPECT_EQ(repo.calls, (std::vector<std::string>{"list_analogs p1", "get_batch p2"}));
  test::save_png(window_, "product_analogs_dialog");

  content->remove(0);
  FormButtonBase* confirm = nullptr;
  ASSERT_TRUE(test::run_until([&] {
    // Before the confirmation opens, the top dialog is the list itself, so nothing is searched
    // until there are two.
    if (layer().size() != 2u) return false;
    for (auto* b : test::find_all<FormButtonBase>(*top())) {
      if (b->label() && b->label()->get_text() == tr("delete") && b->get_mapped()) confirm = b;
    }
    return confirm != nullptr;
  }));
  test::click_button(*confirm);
  ASSERT_TRUE(test::run_until([&] { return content->analogs().size() == 1u && layer().size() == 1u; }));
  EXPECT_EQ(content->analogs()[0].id, "a2");
  EXPECT_EQ(repo.calls.back(), "delete_analog a1");
  EXPECT_EQ(std::count(repo.calls.begin(), repo.calls.end(), "list_analogs p1"), 1);
}

TEST_F(ProductAnalogsTest, AReaderSeesNoAddOrDeleteAndEnterCloses) {
  ProductAnalogsContent* content = open(false);
  ASSERT_NE(content, nullptr);
  auto bodies = test::find_all<LinkedItemsListBody>(*content);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies.front()->add_button(), nullptr);
  EXPECT_TRUE(test::find_all<Gtk::Button>(*content).size() <= 2u) << "no delete buttons on the rows";
  enter();
  ASSERT_TRUE(test::run_until([&] { return closed; }));
}

// A comma becomes a point after trimming, so " 1,5 " gives "1.5". Two commas do not make a number,
// and zero is refused along with negative values.
TEST(ProductAnalogs, RatiosAreSentWithAPointAndMustBeAboveZero) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {" 1,5 ", "1.5"},     {"2", "2"},
      {"0.25", "0.25"},     {"0", std::nullopt},
      {"-1", std::nullopt}, {"abc", std::nullopt},
      {"", std::nullopt},   {"1,2,3", std::nullopt}};
  for (const auto& [typed, sent] : cases) EXPECT_EQ(normalized_analog_ratio(typed), sent) << typed;
}

TEST(ProductAnalogs, RowTitlesPreferTheOtherProductsModelThenArticleThenName) {
  ProductAnalog link;
  link.product_id = "p1";
  link.analog_product_id = "p2";
  // This belongs to the product whose list is open, so it must not appear as a title until the
  // link is inverted and this product becomes the other end.
  link.product_model = "OWN";
  link.analog_product_name = "Nut";
  EXPECT_EQ(analog_row_title(link, {}), "Nut");
  EXPECT_EQ(analog_row_title(link, {{"p2", "A-7"}}), "A-7");
  link.analog_product_model = "M8";
  EXPECT_EQ(analog_row_title(link, {{"p2", "A-7"}}), "M8");
  link.inverted = true;  // listed from the analog's side: the other end is the link's product
  EXPECT_EQ(analog_row_title(link, {}), "OWN");
}

}  // namespace
