// The product catalogue's controller over scripted repositories: paging
// with manufacturers completed once per taxpayer number, select-all with a
// search, batch operations that partly fail, single operations and the
// selection, creating, the CSV import in pieces and the export's text.
#include "app/controller/apps/admin/product_list_controller.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/core/async/work_keeper.h"
#include "app/domain/usecases/orgs_use_cases.h"
#include "app/domain/usecases/products_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/files/csv_header_controller.h"
#include "app/helpers/utils/files/csv_io.h"
#include "app/helpers/utils/files/platform_file_bytes.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/admin/recorded_notices.h"
#include "tests/unit/admin/scripted_catalog_repositories.h"
#include "tests/unit/admin/scripted_products_repository.h"

namespace app {
namespace {

// An empty inn gives a product without a manufacturer, which is not the same as one with a blank
// number. With an inn but no short name the controller has something to look up.
Product product(const std::string& id, const std::string& inn = "", const std::string& short_name = "") {
  Product p;
  p.id = id;
  p.name = "Product " + id;
  if (!inn.empty()) {
    Org maker;
    maker.inn = inn;
    if (!short_name.empty()) maker.short_name = short_name;
    p.manufacturer = maker;
  }
  return p;
}

// Five products, pages of two; a search keeps the ids holding it.
PaginatedProducts products_page(int page, const std::optional<std::string>& search) {
  // Three products share 7701 without a short name, b1 brings its own, and b2 has no manufacturer.
  // One lookup is therefore enough for the whole catalogue.
  std::vector<Product> all = {product("a1", "7701"), product("a2", "7701"), product("b1", "7702", "Beta"),
                              product("a3", "7701"), product("b2")};
  std::vector<Product> kept;
  for (const auto& p : all) {
    if (!search || p.id.find(*search) != std::string::npos) kept.push_back(p);
  }
  PaginatedProducts out;
  out.page = page;
  out.total = static_cast<std::int64_t>(kept.size());
  // Rounds up to whole pages of two: five products give (5 + 1) / 2 = 3, three give 2, and none
  // give 0.
  out.total_pages = (out.total + 1) / 2;
  // Pages count from 1. Page 2 covers the indexes 2 and 3 (b1, a3), and page 3 stops at the end of
  // the list with b2 alone.
  for (std::size_t i = (page - 1) * 2; i < kept.size() && i < static_cast<std::size_t>(page) * 2; ++i)
    out.items.push_back(kept[i]);
  return out;
}

using Notices = test::RecordedNotices;

class ProductCatalog : public ::testing::Test {
 protected:
  // The scripts are set in the body, after the members have been built. A controller that called a
  // repository while being constructed would find it without a script.
  ProductCatalog() {
    repo.on_list = products_page;
    // The same five ids, in the same order, as products_page gives; the two must be changed
    // together.
    repo.on_list_ids = [] { return std::vector<std::string>{"a1", "a2", "b1", "a3", "b2"}; };
    repo.on_single = [] { return std::string("ok"); };
    // The names are made from the number asked for, so a test can tell whose answer ended up in a
    // row.
    orgs_repo.on_get_org = [](std::string inn) {
      Org o;
      o.inn = inn;
      o.full_name = "Maker " + inn + " LLC";
      o.short_name = "Maker " + inn;
      return o;
    };
  }
  std::size_t count_calls(const std::vector<std::string>& calls, const std::string& prefix) {
    // rfind with position 0 tests for a beginning, not for a match anywhere. A short prefix counts
    // longer names too: "list" would take in "list_ids".
    return std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.rfind(prefix, 0) == 0; });
  }

  // Order matters from here down: the use cases are built over the repositories, and the
  // controller over the use cases, the appearance and the notices, so it comes last and is
  // destroyed first.
  test::ScriptedProductsRepository repo;
  test::ScriptedOrgsRepository orgs_repo;
  ProductsUseCases use_cases{repo};
  OrgsUseCases orgs{orgs_repo};
  AppearanceNotifier appearance;
  Notices notices;
  ProductListController controller{appearance, ProductCatalogServices{.products = &use_cases, .orgs = &orgs},
                                   notices.bind()};
};

TEST_F(ProductCatalog, PagesAndCompletesEachManufacturerOnce) {
  // True starts over at page 1, and false goes on to the page after the last one fetched.
  auto first = test::run_task(controller.fetch_page_for_scroll(true));
  ASSERT_EQ(first.items.size(), 2u);
  EXPECT_FALSE(first.is_last);
  // Both products of this page lack the short name and share the number, so the single lookup
  // counted below must serve two rows of one page as well as a3 on the next.
  EXPECT_EQ(first.items[0].manufacturer->short_name, "Maker 7701");
  EXPECT_EQ(first.items[1].manufacturer->short_name, "Maker 7701");
  auto second = test::run_task(controller.fetch_page_for_scroll(false));
  EXPECT_EQ(second.items[0].manufacturer->short_name, "Beta") << "a short name is kept";
  EXPECT_EQ(second.items[1].manufacturer->short_name, "Maker 7701");
  auto third = test::run_task(controller.fetch_page_for_scroll(false));
  EXPECT_TRUE(third.is_last);
  EXPECT_EQ(controller.rows().size(), 5u);
  // 7701 is the one number asked for: b1 already has a short name and b2 has no manufacturer at
  // all.
  EXPECT_EQ(count_calls(orgs_repo.calls, "get_org"), 1u);
  // The controller asks for 20 products while the script answers with two at most. A page shorter
  // than asked is thus not taken for the last one; the "-" stands for no search.
  EXPECT_EQ(repo.calls, (std::vector<std::string>{"list 1 20 -", "list 2 20 -", "list 3 20 -"}));
}

TEST_F(ProductCatalog, SelectAllTakesOnlyTheProductsMatchingTheSearch) {
  // Three ids hold an "a", which makes two pages of results. a3 is on the second, so the selection
  // has to read past the first page.
  controller.reset_search_state("a");
  test::run_task(controller.select_all_filtered());
  EXPECT_EQ(controller.selected_keys(), (std::vector<std::string>{"a1", "a2", "a3"}));
  // The plain list of ids takes no search and would bring in b1 and b2, so it must not be used
  // while one is set.
  EXPECT_EQ(count_calls(repo.calls, "list_ids"), 0u);
  controller.deselect_all_filtered();
  controller.reset_search_state("");
  test::run_task(controller.select_all_filtered());
  EXPECT_EQ(controller.selected_count(), 5u);
}

TEST_F(ProductCatalog, BatchOperationsCountTheProductsSent) {
  controller.set_selected("a1", true);
  controller.set_selected("b2", true);
  controller.set_selected("zz", true);  // checked, never loaded
  // A batch answers with the number done and the texts of the refusals; here two of the three
  // products went through.
  repo.on_batch = [](std::vector<std::string>) { return BatchResult{2, {"zz: not found"}}; };
  test::run_task(controller.activate_selected_products());
  EXPECT_EQ(notices.warnings, std::vector<std::string>{batch_outcome_text(tr("admin_product_activated"),
                                                                          {2, {"zz: not found"}})})
      << "the refused product told, with what was done";
  EXPECT_TRUE(notices.infos.empty()) << "a partly refused batch is not told as done";
  // The selection is emptied even though one product was refused: the batch as a whole was
  // answered. A batch that throws, further down, keeps it.
  EXPECT_EQ(controller.selected_count(), 0u);
  EXPECT_FALSE(controller.any_busy());
  // The three ids go out in one call, the one without a loaded row included.
  EXPECT_EQ(count_calls(repo.calls, "activate_batch a1 b2 zz"), 1u);

  // A server that counts none: the count stays.
  repo.on_batch = [](std::vector<std::string>) { return BatchResult{0, {}}; };
  controller.set_selected("a1", true);
  test::run_task(controller.deactivate_selected_products());
  // The answer was zero with no refusals, so the notice falls back on the number of products sent:
  // 1 here and 2 for the deletion below.
  EXPECT_EQ(notices.infos.back(), tr("admin_product_deactivated") + " (1)");
  controller.set_selected("a1", true);
  controller.set_selected("b1", true);
  test::run_task(controller.delete_selected_products());
  EXPECT_EQ(notices.infos.back(), tr("admin_product_deleted") + " (2)");

  // Now the call itself fails. The notice carries the key of the operation, and b1 stays checked
  // so that the user can try again.
  repo.on_batch = [](std::vector<std::string>) -> BatchResult { throw std::runtime_error("down"); };
  controller.set_selected("b1", true);
  test::run_task(controller.delete_selected_products());
  EXPECT_EQ(notices.fallbacks.back(), "root.delete_product.failed");
  EXPECT_TRUE(controller.is_selected("b1")) << "a failed batch keeps the selection";
  EXPECT_FALSE(controller.any_busy());
}

TEST_F(ProductCatalog, SingleOperationsPatchTheRowsAndTheSelection) {
  test::run_task(controller.load());
  ASSERT_EQ(controller.rows().size(), 2u);
  controller.set_selected("a1", true);
  // A copy, not a reference: the rows change when a1 is deleted below, and a2 is still needed
  // after that.
  const Product a2 = controller.rows()[1];
  EXPECT_TRUE(test::run_task(controller.activate_product(a2)));
  // The row is patched in place with the new state and a time of change, and the view is asked to
  // sync its rows instead of starting the grid over.
  EXPECT_TRUE(controller.rows()[1].is_active);
  EXPECT_TRUE(controller.rows()[1].updated_at.has_value());
  EXPECT_TRUE(controller.take_row_sync_request());
  EXPECT_TRUE(test::run_task(controller.delete_product(controller.rows()[0])));
  EXPECT_EQ(notices.infos.back(), tr("admin_product_deleted"));
  // The script would still answer with a1, so a reload would bring two rows back. One row left,
  // and a total of 4 instead of 5, show that the deletion is applied locally.
  EXPECT_EQ(controller.rows().size(), 1u);
  EXPECT_EQ(controller.total(), 4);
  EXPECT_TRUE(controller.is_selected("a1")) << "the selection is not touched";

  // From here each single operation throws. It must answer false, report under its own key and
  // leave no busy mark behind.
  repo.on_single = []() -> std::string { throw std::runtime_error("refused"); };
  EXPECT_FALSE(test::run_task(controller.deactivate_product(a2)));
  EXPECT_EQ(notices.fallbacks.back(), "root.deactivate_product.failed");
  EXPECT_FALSE(test::run_task(controller.update_product("a2", ProductTexts{"x"})));
  EXPECT_EQ(notices.fallbacks.back(), "root.update_product.failed");
  EXPECT_FALSE(controller.any_busy());
}

TEST_F(ProductCatalog, CreatingSendsTheTrimmedTextsTheManufacturerAndTheUnits) {
  // A name of blanks counts as empty once trimmed. It is refused with an error text before
  // anything is sent, so the repository sees no call.
  EXPECT_FALSE(test::run_task(controller.create_product(ProductTexts{"   "}, std::nullopt, UnitData{})));
  EXPECT_EQ(notices.error_texts, (std::vector<std::string>{tr("admin_product_name_required")}));
  EXPECT_TRUE(repo.calls.empty());

  Org maker;
  maker.inn = "7701";
  // This source marks an organisation the catalogue already has; the test expects no call to the
  // organisations' repository for it.
  maker.source = "db";
  UnitData units;
  units.base = UnitItem{"", "", "1"};
  units.precision = 3;
  // The spaces around "Pipe" and before "Steel pipe" must be gone from what is sent. In the
  // recorded call, "/1/3" ends with the 1 of the base unit and the precision of 3.
  EXPECT_TRUE(test::run_task(
      controller.create_product(ProductTexts{" Pipe ", " Steel pipe", "M", "", ""}, maker, units)));
  EXPECT_EQ(repo.calls, (std::vector<std::string>{"create Pipe inn=7701 unit=/1/3"}));
  EXPECT_EQ(repo.created[0].full_name, "Steel pipe");
  EXPECT_TRUE(orgs_repo.calls.empty()) << "a catalogue organisation is not created again";
  // The new product may belong on any page, so the grid is asked to start over instead of having a
  // row patched in.
  EXPECT_TRUE(controller.take_grid_reset_request());
  EXPECT_FALSE(controller.is_create_submitting());
}

TEST_F(ProductCatalog, AProductMadeFromASearchSendsTheMakersInnAloneAndMarksNothingBusy) {
  Org maker;
  maker.inn = "7705";
  maker.source = "register";  // not in the catalogue yet
  UnitData units;
  units.base = UnitItem{"", "", "1"};
  units.precision = 3;
  // Starts as true, so the check below also fails if the repository is never called.
  bool busy_meanwhile = true;
  // The script runs in the middle of the creation, the one moment at which a busy mark could be
  // seen; after the call it would be down in any case.
  repo.on_single = [&] {
    busy_meanwhile = controller.any_busy() || controller.is_create_submitting();
    return std::string("p9");
  };
  const auto made =
      test::run_task(controller.create_product_as_given(NewProduct{"Pipe", "", "", "", "", maker, units}));
  EXPECT_EQ(made, std::optional<std::string>("p9"));
  EXPECT_FALSE(busy_meanwhile) << "no busy mark while it is made";
  EXPECT_EQ(repo.calls, (std::vector<std::string>{"create Pipe inn=7705 unit=/1/3"}));
  EXPECT_TRUE(orgs_repo.calls.empty()) << "the maker is neither created nor copied first";
  EXPECT_EQ(notices.infos, (std::vector<std::string>{tr("ws_product_created")}));

  // A refusal gives no id and one notice under the creation's key, instead of an exception to the
  // caller.
  repo.on_single = []() -> std::string { throw std::runtime_error("refused"); };
  EXPECT_EQ(test::run_task(controller.create_product_as_given(NewProduct{"Pipe", "", "", "", "", {}, units})),
            std::nullopt);
  EXPECT_EQ(notices.fallbacks, (std::vector<std::string>{"root.create_product.failed"}));
}

TEST_F(ProductCatalog, TheMakersSaveFromASearchSendsTheOrganisationAsItStands) {
  Org maker;
  maker.inn = " 7705 ";  // no check, no trimming
  orgs_repo.on_update = [](Org) { return std::string("saved"); };
  EXPECT_TRUE(test::run_task(controller.orgs().update_org_as_given(maker)));
  // Two spaces after "update": one separates the words of the record, the other belongs to the
  // number, which was sent with its blanks.
  EXPECT_EQ(orgs_repo.calls, (std::vector<std::string>{"update  7705 "}));
  EXPECT_TRUE(notices.infos.empty()) << "no success message";
  EXPECT_TRUE(notices.error_texts.empty());
  // Success is silent here, but a failure is still told, and the answer turns false.
  orgs_repo.on_update = [](Org) -> std::string { throw std::runtime_error("refused"); };
  EXPECT_FALSE(test::run_task(controller.orgs().update_org_as_given(maker)));
  EXPECT_EQ(notices.fallbacks, (std::vector<std::string>{"root.update_org.failed"}));
}

TEST_F(ProductCatalog, ImportsABigFileInPiecesWithoutSplittingAQuotedRecord) {
  const std::string header = "name,full_name,model,article,description,inn_manufacturer,unit";
  std::string text = header + "\n";
  const std::string filler(120, 'x');
  std::size_t lines = 0;
  // Fills the file past 700 KiB, which is more than one piece holds, so the cut falls somewhere
  // among the filler rows.
  while (text.size() < 700 * 1024) {
    text += "P" + std::to_string(lines++) + "," + filler + ",,,,,\n";
    // Line breaks inside quotes, in two fields. A cutter that took each line break for the end of
    // a record could tear this one apart.
    if (lines == 3000) text += "\"Quoted\nname\",\"two\nlines\",,,,,\n";
    // A line of blanks is not a record. The count checked below is the filler rows plus the quoted
    // one, so this line must not show up in it.
    if (lines == 10) text += "   \n";
  }
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  auto pieces = split_csv_for_upload(bytes);
  ASSERT_EQ(pieces.size(), 2u);
  std::size_t records = 0;
  bool quoted_whole = false;
  for (const auto& piece : pieces) {
    // The limit covers the whole piece, including the header that is repeated at its start.
    EXPECT_LE(piece.size(), ProductListController::kCsvPieceBytes);
    const std::string s(piece.begin(), piece.end());
    EXPECT_EQ(s.rfind(header + "\n", 0), 0u);
    auto read = csv::read_records(s, ',');
    records += read.size() - 2;  // the header and the last empty record
    for (const auto& r : read) quoted_whole = quoted_whole || r[0] == "Quoted\nname";
  }
  EXPECT_EQ(records, lines + 1);
  EXPECT_TRUE(quoted_whole);

  // The answers differ by piece, so the notice shows how they are put together: 10 + 20 = 30
  // imported, with the refusals of both in one list.
  repo.on_csv = [](std::string piece) {
    if (piece.find("Quoted") != std::string::npos) return BatchResult{10, {"row 5: no unit"}};
    return BatchResult{20, {}};
  };
  // True although a row was refused: each piece was accepted, and refused rows are told in the
  // warning.
  EXPECT_TRUE(test::run_task(controller.import_products_from_file(bytes)));
  EXPECT_EQ(repo.csv_pieces.size(), 2u);
  EXPECT_EQ(
      notices.warnings,
      (std::vector<std::string>{batch_outcome_text(tr("admin_product_imported"), {30, {"row 5: no unit"}})}));
  EXPECT_TRUE(notices.infos.empty() && notices.error_texts.empty()) << "one notice";
  EXPECT_TRUE(controller.take_grid_reset_request());

  // A later piece that fails stops the import; what the earlier ones did is
  // told in the failure's notice, and the list is not read again.
  notices = {};
  repo.csv_pieces.clear();
  // The quoted record is in the first piece, so that one is accepted with 10 and the second one
  // throws. The count of 10 must still be told, in the failure's own notice.
  repo.on_csv = [](std::string piece) -> BatchResult {
    if (piece.find("Quoted") == std::string::npos) throw std::runtime_error("down");
    return BatchResult{10, {"row 5: no unit"}};
  };
  EXPECT_FALSE(test::run_task(controller.import_products_from_file(bytes)));
  EXPECT_EQ(repo.csv_pieces.size(), 2u) << "the first failure stops the import";
  EXPECT_EQ(notices.fallbacks, std::vector<std::string>{"root.import_products.failed"});
  EXPECT_EQ(
      notices.told_with_failures,
      (std::vector<std::string>{batch_outcome_text(tr("admin_product_imported"), {10, {"row 5: no unit"}})}));
  EXPECT_TRUE(notices.infos.empty() && notices.warnings.empty() && notices.error_texts.empty())
      << "one notice";
  EXPECT_FALSE(controller.take_grid_reset_request()) << "after a failed piece the list is not read again";
  EXPECT_FALSE(controller.is_create_submitting());

  notices = {};
  repo.csv_pieces.clear();
  // Now the first piece already fails. Nothing was imported, so there is no count to tell and no
  // reason to read the list again.
  repo.on_csv = [](std::string) -> BatchResult { throw std::runtime_error("down"); };
  EXPECT_FALSE(test::run_task(controller.import_products_from_file(bytes)));
  EXPECT_TRUE(notices.error_texts.empty() && notices.infos.empty()) << "no piece was accepted";
  EXPECT_FALSE(controller.take_grid_reset_request());
}

// An accepted import is told in one notice: "imported" alone when nothing
// was refused (a service may answer each created row with a blank text),
// else the refused rows with the count imported, an error when that is 0.
TEST_F(ProductCatalog, AnAcceptedImportIsToldInOneNotice) {
  const std::string text =
      "name,full_name,model,article,description,inn_manufacturer,unit\nBolt,,,,,,\nNut,,,,,,\n";
  struct Case {
    BatchResult answer;
    std::vector<std::string> infos;
    std::vector<std::string> errors;
  };
  // Two blank refusals with a count of zero still mean success. One real refusal with a count of
  // zero is an error and not a warning, since no row came in.
  const std::vector<Case> cases{
      {{2, {}}, {tr("admin_product_imported")}, {}},
      {{0, {"", " "}}, {tr("admin_product_imported")}, {}},
      {{0, {"row 2: no unit"}},
       {},
       {batch_outcome_text(tr("admin_product_imported"), {0, {"row 2: no unit"}})}},
  };
  for (const auto& c : cases) {
    notices = {};
    repo.on_csv = [&c](std::string) { return c.answer; };
    // Expected to be true in the error case as well: the answer tells whether the pieces were
    // accepted, not whether their rows were.
    EXPECT_TRUE(test::run_task(controller.import_products_from_file({text.begin(), text.end()})));
    EXPECT_EQ(notices.infos, c.infos);
    EXPECT_EQ(notices.error_texts, c.errors);
    EXPECT_TRUE(notices.warnings.empty() && notices.fallbacks.empty());
    EXPECT_TRUE(controller.take_grid_reset_request()) << "every piece accepted: page 1 again";
  }
}

TEST_F(ProductCatalog, AManyMegabyteImportIsCutWhileTheMainLoopTurns) {
  std::string text = "name,full_name,model,article,description,inn_manufacturer,unit\n";
  // A row takes 8 + 200 + 6 = 214 bytes, so 16 MiB come to some 78,000 rows, enough for the
  // cutting to take noticeable time.
  const std::string row = "Product," + std::string(200, 'x') + ",,,,,\n";
  while (text.size() < 16 * 1024 * 1024) text += row;
  test::MainLoopTicks ticks;
  // -1 means that no piece has arrived yet. The script sets it at the first piece and leaves it
  // alone at the later ones.
  int ticks_at_first_piece = -1;
  repo.on_csv = [&](std::string) {
    if (ticks_at_first_piece < 0) ticks_at_first_piece = ticks.count();
    return BatchResult{1, {}};
  };
  EXPECT_TRUE(test::run_task(controller.import_products_from_file({text.begin(), text.end()}),
                             std::chrono::seconds(120)));
  // Zero would mean that the main loop did not turn between the start and the first piece, and -1
  // that no piece was sent at all.
  EXPECT_GT(ticks_at_first_piece, 0) << "the file was cut on the UI thread";
}

TEST_F(ProductCatalog, PiecesFollowTheSizeRule) {
  std::string text = "h\n";
  for (int i = 0; i < 5; ++i) text += "abcd\n";
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  // The limit is 12 bytes: 2 for the header and 5 for each of two records. Five records are
  // therefore cut into 2, 2 and 1.
  auto pieces = split_csv_for_upload(bytes, 2 + 5 * 2);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(std::string(pieces[0].begin(), pieces[0].end()), "h\nabcd\nabcd\n");
  // A header without records still gives one piece, not an empty list.
  EXPECT_EQ(split_csv_for_upload(std::vector<std::uint8_t>{'h', '\n'}).size(), 1u);
  const std::string long_line = "h\n" + std::string(40, 'y') + "\n";
  // The record takes 41 bytes against a limit of 10. It cannot be cut, so it goes out whole behind
  // its header and the piece exceeds the limit.
  auto alone = split_csv_for_upload(std::vector<std::uint8_t>(long_line.begin(), long_line.end()), 10);
  ASSERT_EQ(alone.size(), 1u) << "a record larger than a piece goes alone";
}

TEST_F(ProductCatalog, ExportRowsAndFileNames) {
  Product p = product("p1", "7701");
  // The semicolon is also the separator of the export, so this name has to be quoted in the text
  // checked below.
  p.name = "Pipe; DN20";
  UnitData units;
  units.base = UnitItem{"pcs", "", "1"};
  p.units = units;
  // Without a description the second column repeats the name. The unit column joins two parts of
  // the base unit with a slash, so an empty second part leaves "pcs/".
  EXPECT_EQ(product_csv_row(p),
            (std::vector<std::string>{"Pipe; DN20", "Pipe; DN20", "", "", "", "7701", "pcs/", "", ""}));
  p.description = "Water";
  EXPECT_EQ(product_csv_row(p)[1], "Water");
  const std::string text = products_csv_text({p});
  // The line break in front shows that the row begins a line of its own. The name with the
  // separator is quoted, and the plain description is not.
  EXPECT_NE(text.find("\n\"Pipe; DN20\";Water;"), std::string::npos) << text;
  Product cyrillic;
  cyrillic.name = "Труба 20 (сталь).";
  // Digits and spaces stay, and each other character becomes one underscore, counted by character
  // and not by byte: five for the first word, then eight for the bracketed word with its brackets
  // and the dot.
  EXPECT_EQ(product_csv_file_name(cyrillic), "_____ 20 ________.csv");
}

// A picked CSV file is read and prepared by the controller, busy from the
// start so no second import starts meanwhile; leaving the screen (its
// controller going) neither drops the import nor keeps it from being told.
TEST_F(ProductCatalog, AConfirmedImportIsBusyThroughItsPreparationAndOutlivesItsScreen) {
  std::string text;
  // The picked file is separated by semicolons, and its header is taken from the canonical names,
  // so it stays valid if those change.
  for (const auto& name : CsvHeaderController::seven_columns().canonical_headers())
    text += (text.empty() ? "" : ";") + name;
  text += "\n";
  for (int i = 0; i < 5000; ++i) text += "Bolt;Bolt zinc;M6;A-1;;7700;pcs\n";  // one piece
  test::TempDir dir;
  const auto path = dir.path() / "products.csv";
  // The stream is a temporary, so the file is written out and closed at the end of this statement,
  // before the controller opens it.
  std::ofstream(path, std::ios::binary) << text;
  repo.on_csv = [](std::string) { return BatchResult{1, {}}; };
  WorkKeeper keeper;  // where the page left hands its controller
  // Held by pointer, unlike the fixture's controller, because the test has to give it away while
  // its import is running.
  auto screen = std::make_unique<ProductListController>(
      appearance, ProductCatalogServices{.products = &use_cases, .orgs = &orgs}, notices.bind());
  {
    auto work = screen->import_products_csv_file(platform_file_from_path(path.string()));
    // Checked before the loop gets a turn: the mark must be set by the call itself, or a second
    // import could start in between.
    EXPECT_TRUE(screen->is_create_submitting()) << "no busy mark while the file is read and prepared";
    EXPECT_TRUE(test::run_task(std::move(work), std::chrono::seconds(120)));
  }
  EXPECT_FALSE(screen->is_create_submitting());
  ASSERT_EQ(repo.csv_pieces.size(), 1u);
  EXPECT_TRUE(notices.error_texts.empty()) << notices.error_texts.front();

  auto left = screen->import_products_csv_file(platform_file_from_path(path.string()));
  // The page is left while the file is prepared: its route hands the
  // controller to the keeper, as the registry does.
  UiScope& scope = screen->work_scope();
  ASSERT_TRUE(keeper.keep_until_changes_end(std::shared_ptr<ProductListController>(std::move(screen)), scope))
      << "the import is not a change";
  // Three things have to come true: the second file is sent, its success is told, and the keeper
  // has released the controller. The counts of two include the first import.
  EXPECT_TRUE(test::run_until(
      [&] { return repo.csv_pieces.size() == 2u && notices.infos.size() == 2u && keeper.kept() == 0u; },
      std::chrono::seconds(120)))
      << "the import was dropped with its screen, or its controller kept after it";
}

// A picked file that cannot be read ends the import without a message.
TEST_F(ProductCatalog, AnUnreadableFileEndsTheImportQuietly) {
  test::TempDir dir;
  // The folder exists but the file was not created, so the failure appears when the controller
  // tries to read it.
  auto gone = platform_file_from_path((dir.path() / "gone.csv").string());
  EXPECT_FALSE(test::run_task(controller.import_products_csv_file(gone), std::chrono::seconds(60)));
  // The streamed front() is evaluated only if the check fails, that is, when there is a first
  // notice to show.
  EXPECT_TRUE(notices.fallbacks.empty()) << notices.fallbacks.front();
  EXPECT_TRUE(notices.error_texts.empty() && notices.infos.empty());
  EXPECT_TRUE(repo.csv_pieces.empty());
  // The busy mark has to come down on this silent way out too, or no further import could be
  // started.
  EXPECT_FALSE(controller.is_create_submitting());
}

}  // namespace
}  // namespace app
