// The stocks family without a server: the wire models read from protocol
// messages (the plain and the full journal entry from their own tags), what
// becomes absent, their JSON forms with keys in order, the mappers, and the
// items built from the quantities of a move or an inventory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/data/mappers/ws_stock_mappers.h"
#include "quenlo/ws_stocks.pb.h"

namespace {

using app::WireJson;
using Strings = std::vector<std::string>;

// Lists the keys in the order the object yields them, so a comparison with a fixed list checks
// order as well as presence.
Strings keys(const WireJson& j) {
  Strings out;
  for (const auto& item : j.items()) out.push_back(item.key());
  return out;
}

// Fills a units message with a base unit and a precision of 2. Tests that need units present use
// it, since an unset units message reads as none.
void units(quenlo::UnitData* u) {
  u->mutable_base()->set_name("шт");
  u->mutable_base()->set_full_name("Штука");
  u->mutable_base()->set_to_base("1");
  u->set_precision(2);
}

// Sets every field to a value that differs from its default, so a field that from_proto() skipped
// would show. The JSON keeps the workspace and both times, while the entity compared below has
// neither.
TEST(StocksModels, StockReadsEveryFieldAndDropsTheStoredOnesInTheEntity) {
  quenlo::StockMessage s;
  s.set_id("s1");
  s.set_workspace_id("ws-1");
  s.set_inn("7707");
  s.set_name("Склад");
  s.set_path("2.1");
  s.set_is_provider(true);
  s.mutable_created_at()->set_seconds(1000);
  s.mutable_updated_at()->set_seconds(2000);
  s.set_has_children(true);
  s.set_is_blocked(true);
  const auto model = app::StockModel::from_proto(s);
  EXPECT_EQ(keys(model.to_json()), (Strings{"id", "workspace_id", "inn", "name", "path", "is_provider",
                                            "is_blocked", "has_children", "created_at", "updated_at"}));
  EXPECT_EQ(app::to_domain(model), (app::Stock{"s1", "7707", "Склад", "2.1", true, true, true}));

  // A stock without times (or with seconds and nanos 0) has none.
  s.clear_updated_at();
  // The timestamp message stays present here and only its seconds are 0, whereas updated_at is
  // cleared altogether. Both ways must end as an absent time without a JSON key.
  s.mutable_created_at()->set_seconds(0);
  const auto undated = app::StockModel::from_proto(s);
  EXPECT_FALSE(undated.created_at);
  EXPECT_FALSE(undated.to_json().contains("created_at"));
  EXPECT_FALSE(undated.to_json().contains("updated_at"));
}

// The two entry messages share tags 1 to 11 only: each reads the inventory,
// operation, documents and cancel fields from its own tags.
TEST(StocksModels, PlainAndFullEntriesReadTheirOwnTags) {
  // Only the fields whose tags differ between the two messages are set. The values op-1 and d1
  // here, op-2 and d2 below, keep the two readings apart.
  quenlo::StockJournalMessage plain;
  plain.set_is_inventory(true);
  plain.set_operation_id("op-1");
  plain.add_documents()->set_id("d1");
  plain.set_is_cancelled(true);
  const auto p = app::StockJournalModel::from_proto(plain);
  EXPECT_TRUE(p.is_inventory);
  EXPECT_EQ(p.operation_id, "op-1");
  // The count is asserted, not merely expected, because the next check reads the first element.
  ASSERT_EQ(p.documents.size(), 1u);
  EXPECT_EQ(p.documents[0].id, "d1");
  EXPECT_TRUE(p.is_cancelled);

  quenlo::StockJournalFullMessage full;
  full.set_is_inventory(true);
  full.set_operation_id("op-2");
  full.add_documents()->set_id("d2");
  full.set_is_cancelled(true);
  const auto f = app::StockJournalFullModel::from_proto(full);
  EXPECT_TRUE(f.is_inventory);
  EXPECT_EQ(f.operation_id, "op-2");
  ASSERT_EQ(f.documents.size(), 1u);
  EXPECT_EQ(f.documents[0].id, "d2");
  EXPECT_TRUE(f.is_cancelled);

  // Across the two messages the tags mean other fields: the full entry's
  // bytes read as a plain entry do not carry its inventory flag (tag 30).
  const auto crossed = app::StockJournalModel::from_proto([&] {
    // Parsing foreign bytes still succeeds, because protobuf sets aside fields it does not know or
    // whose wire type does not fit. The check uses EXPECT because ASSERT returns without a value,
    // which a lambda returning a message cannot do.
    quenlo::StockJournalMessage m;
    EXPECT_TRUE(m.ParseFromString(full.SerializeAsString()));
    return m;
  }());
  // The three fields fall back to their empty state: a false flag, no operation and no documents.
  // A model that read the wrong message's tags would fail in the first two blocks, and this one
  // proves that the tags really differ.
  EXPECT_FALSE(crossed.is_inventory);
  EXPECT_FALSE(crossed.operation_id);
  EXPECT_TRUE(crossed.documents.empty());
}

// An optional text of an entry: unset and "" are none (and no JSON key),
// a text is kept.
TEST(StocksModels, OptionalEntryTextsAreNoneWhenUnsetOrEmpty) {
  // One row per way an optional text can arrive, with what the models must then hold. The same
  // pair is applied to several fields of both entry kinds, so each field follows one rule.
  struct Case {
    const char* name;
    std::optional<std::string> sent;  // none: the field is left unset
    std::optional<std::string> read;
  };
  const std::vector<Case> cases = {
      {"unset", std::nullopt, std::nullopt},
      {"empty", "", std::nullopt},
      {"text", "s-2", "s-2"},
  };
  for (const Case& c : cases) {
    // Names the row in every failure message inside the loop, because the checks themselves do not
    // tell which case ran.
    SCOPED_TRACE(c.name);
    quenlo::StockJournalMessage plain;
    quenlo::StockJournalFullMessage full;
    // The other side is always set, so the last check can show that an absent kt side leaves the
    // dt side alone.
    plain.set_stock_dt_id("s-1");
    full.set_stock_dt_id("s-1");
    // The setters are skipped altogether for the unset row. Calling them with an empty text is the
    // second row, and both must read the same.
    if (c.sent) {
      plain.set_stock_kt_id(*c.sent);
      plain.set_note(*c.sent);
      full.set_stock_kt_id(*c.sent);
      full.set_stock_kt_name(*c.sent);
      full.set_stock_kt_path(*c.sent);
    }
    const auto p = app::StockJournalModel::from_proto(plain);
    const auto f = app::StockJournalFullModel::from_proto(full);
    EXPECT_EQ(p.stock_kt_id, c.read);
    EXPECT_EQ(p.note, c.read);
    EXPECT_EQ(f.stock_kt_id, c.read);
    EXPECT_EQ(f.stock_kt_name, c.read);
    EXPECT_EQ(f.stock_kt_path, c.read);
    // For the empty row the expected value is none, so the key must be missing, not present with
    // an empty string. The mapper checks that follow show that the entities keep the same
    // distinction.
    EXPECT_EQ(p.to_json().contains("stock_kt_id"), c.read.has_value());
    EXPECT_EQ(f.to_json().contains("stock_kt_name"), c.read.has_value());
    EXPECT_EQ(app::to_domain(p).stock_kt_id, c.read);
    EXPECT_EQ(app::to_domain(f).stock_kt_name, c.read);
    EXPECT_EQ(app::to_domain(f).stock_dt_id, "s-1");
  }
}

// Fixes the exact key lists of both entry kinds, with every optional part present. A plain entry
// has 18 keys when full and 9 when empty, the difference being the optional texts and the time.
TEST(StocksModels, EntryJsonKeysInOrder) {
  quenlo::StockJournalMessage plain;
  plain.set_stock_dt_id("a");
  plain.set_stock_kt_id("b");
  plain.set_note("n");
  plain.set_storno_id("r");
  // Any time other than 0 will do, since a timestamp of 0 counts as absent and would drop the key.
  plain.mutable_created_at()->set_seconds(5);
  plain.set_operation_id("o");
  plain.set_product_name("pn");
  plain.set_product_model("pm");
  plain.set_product_article("pa");
  EXPECT_EQ(keys(app::StockJournalModel::from_proto(plain).to_json()),
            (Strings{"id", "workspace_id", "product_id", "quantity", "stock_dt_id", "stock_kt_id", "user_id",
                     "is_active", "is_inventory", "is_cancelled", "note", "storno_id", "created_at",
                     "operation_id", "product_name", "product_model", "product_article", "documents"}));
  // A message with nothing set still writes its identifiers, quantity, flags and the documents
  // list. These keys do not depend on the data, and an empty list is written instead of being left
  // out.
  EXPECT_EQ(keys(app::StockJournalModel::from_proto(quenlo::StockJournalMessage{}).to_json()),
            (Strings{"id", "workspace_id", "product_id", "quantity", "user_id", "is_active", "is_inventory",
                     "is_cancelled", "documents"}));

  quenlo::StockJournalFullMessage full;
  // Walks over the optional text fields by pointer to member function and gives each one the text
  // x. Every entry must have the same signature, returning a pointer to a string, or the type of
  // the braced list could not be deduced. A new optional text needs a line here as well as a key
  // below.
  for (auto set :
       {&quenlo::StockJournalFullMessage::mutable_stock_dt_id,
        &quenlo::StockJournalFullMessage::mutable_stock_kt_id, &quenlo::StockJournalFullMessage::mutable_note,
        &quenlo::StockJournalFullMessage::mutable_storno_id,
        &quenlo::StockJournalFullMessage::mutable_stock_dt_name,
        &quenlo::StockJournalFullMessage::mutable_stock_dt_path,
        &quenlo::StockJournalFullMessage::mutable_stock_dt_inn,
        &quenlo::StockJournalFullMessage::mutable_stock_dt_org_name,
        &quenlo::StockJournalFullMessage::mutable_stock_kt_name,
        &quenlo::StockJournalFullMessage::mutable_stock_kt_path,
        &quenlo::StockJournalFullMessage::mutable_stock_kt_inn,
        &quenlo::StockJournalFullMessage::mutable_stock_kt_org_name,
        &quenlo::StockJournalFullMessage::mutable_operation_id})
    *(full.*set)() = "x";
  full.mutable_created_at()->set_seconds(5);
  // Without units the product_units key would be left out, unlike in the balance row, which writes
  // null.
  units(full.mutable_product_units());
  // The order differs from the plain entry: is_cancelled and operation_id stand near the end, just
  // before documents. The product, manufacturer and user texts were never set above, yet their
  // keys are expected, so in this kind of entry they are written even when empty.
  EXPECT_EQ(keys(app::StockJournalFullModel::from_proto(full).to_json()), (Strings{"id",
                                                                                   "workspace_id",
                                                                                   "product_id",
                                                                                   "quantity",
                                                                                   "stock_dt_id",
                                                                                   "stock_kt_id",
                                                                                   "user_id",
                                                                                   "is_active",
                                                                                   "is_inventory",
                                                                                   "note",
                                                                                   "storno_id",
                                                                                   "created_at",
                                                                                   "product_name",
                                                                                   "product_full_name",
                                                                                   "product_model",
                                                                                   "product_article",
                                                                                   "manufacturer_inn",
                                                                                   "manufacturer_short_name",
                                                                                   "stock_dt_name",
                                                                                   "stock_dt_path",
                                                                                   "stock_dt_inn",
                                                                                   "stock_dt_org_name",
                                                                                   "stock_kt_name",
                                                                                   "stock_kt_path",
                                                                                   "stock_kt_inn",
                                                                                   "stock_kt_org_name",
                                                                                   "user_name",
                                                                                   "user_email",
                                                                                   "product_units",
                                                                                   "is_cancelled",
                                                                                   "operation_id",
                                                                                   "documents"}));
}

// Units are none when unset: the balance row writes null, the full journal
// row leaves the key out; when set they reach the entities.
TEST(StocksModels, ProductUnitsNullOrLeftOutWhenAbsent) {
  // Only the product and its balance are set. The other texts must still appear as keys in the
  // JSON.
  quenlo::StockProductEntry entry;
  entry.set_product_id("p1");
  entry.set_balance("12.500");
  const auto bare = app::StockProductEntryModel::from_proto(entry);
  EXPECT_FALSE(bare.product_units);
  const WireJson json = bare.to_json();
  EXPECT_EQ(keys(json),
            (Strings{"product_id", "product_name", "product_full_name", "product_model", "product_article",
                     "manufacturer_inn", "manufacturer_name", "product_units", "balance"}));
  EXPECT_TRUE(json["product_units"].is_null());
  // The balance stays text from end to end, so the trailing zeros of 12.500 survive. A conversion
  // to a number would lose them.
  EXPECT_EQ(json["balance"], "12.500");

  // The same absence in the other model gives a missing key instead of null, so the two writers
  // cannot share one rule for units.
  const auto full_bare = app::StockJournalFullModel::from_proto(quenlo::StockJournalFullMessage{});
  EXPECT_FALSE(full_bare.product_units);
  EXPECT_FALSE(full_bare.to_json().contains("product_units"));

  // Adds units to the same message, so the second reading differs from the first in this field
  // alone. It goes through the model and the mapper to show that neither step loses the units.
  units(entry.mutable_product_units());
  const app::StockProductEntry mapped = app::to_domain(app::StockProductEntryModel::from_proto(entry));
  ASSERT_TRUE(mapped.product_units);
  EXPECT_EQ(mapped.product_units->base.full_name, "Штука");
  EXPECT_EQ(mapped.product_units->precision, 2);
  EXPECT_EQ(mapped.balance, "12.500");
}

// Each list reply goes through three stages: message, transfer record, domain page. The JSON keys
// are checked on the record and the counters on the page.
TEST(StocksModels, PageRecordsKeepTheCountersTheirCallersRead) {
  quenlo::ListStockProductsResponse products;
  products.add_products()->set_product_id("p1");
  // The numbers form a consistent last page: 41 rows at 20 a page need 3 pages, and page 3 holds
  // the single row 41 - 40 = 1.
  products.set_total(41);
  products.set_page(3);
  products.set_limit(20);
  products.set_total_pages(3);
  const auto products_dto = app::ListStockProductsResponseDto::from_proto(products);
  EXPECT_EQ(keys(products_dto.to_json()), (Strings{"products", "total", "page", "limit", "total_pages"}));
  const app::PaginatedStockProducts product_page = app::to_domain(products_dto);
  ASSERT_EQ(product_page.items.size(), 1u);
  // Ties the counters into one tuple, so they are compared in one step and two swapped counters
  // would be noticed.
  EXPECT_EQ(std::tie(product_page.total, product_page.page, product_page.limit, product_page.total_pages),
            std::make_tuple(41, 3, 20, 3));

  quenlo::ListJournalResponse journal;
  // The entries are added as e2, then e1, and the page must keep that order instead of sorting by
  // id.
  journal.add_entries()->set_id("e2");
  journal.add_entries()->set_id("e1");
  journal.set_total(250);
  const auto journal_dto = app::ListJournalResponseDto::from_proto(journal);
  // Page, limit and total_pages were never set in this reply, yet their keys are still written.
  EXPECT_EQ(keys(journal_dto.to_json()), (Strings{"entries", "total", "page", "limit", "total_pages"}));
  EXPECT_EQ(journal_dto.total, 250);
  const app::PaginatedJournal journal_page = app::to_domain(journal_dto);
  ASSERT_EQ(journal_page.items.size(), 2u);
  EXPECT_EQ(journal_page.items[0].id, "e2");

  quenlo::ListJournalFullResponse full;
  full.add_entries()->set_id("f1");
  // Again a last page with one row: 21 rows at 20 a page make 2 pages.
  full.set_total(21);
  full.set_page(2);
  full.set_limit(20);
  full.set_total_pages(2);
  const auto full_dto = app::ListJournalFullResponseDto::from_proto(full);
  EXPECT_EQ(keys(full_dto.to_json()), (Strings{"entries", "total", "page", "limit", "total_pages"}));
  const app::PaginatedJournalFull full_page = app::to_domain(full_dto);
  ASSERT_EQ(full_page.items.size(), 1u);
  EXPECT_EQ(std::tie(full_page.total, full_page.page, full_page.total_pages), std::make_tuple(21, 2, 2));

  // An empty reply: no rows, counters 0.
  const auto empty = app::ListJournalFullResponseDto::from_proto(quenlo::ListJournalFullResponse{});
  // A default message must give an empty list and a zero total, not a failure.
  EXPECT_TRUE(empty.entries.empty());
  EXPECT_EQ(empty.total, 0);
}

TEST(StocksModels, ItemsFollowTheOrderOfTheQuantitiesAndKeepTheirTexts) {
  // Quantities are texts, so 1.5 and 0.001 reach the items exactly as entered, with no rounding on
  // the way.
  app::StockQuantities quantities{{"A", "5"}, {"B", "1.5"}};
  quantities.set("C", "0.001");
  // Replaces the value in place: A goes from 5 to 7 but stays ahead of B and C. Removing and
  // adding it again would move it to the end.
  quantities.set("A", "7");  // a product given again keeps its first place
  const auto moves = app::move_items(quantities);
  EXPECT_EQ(moves, (std::vector<app::MoveProductItemDto>{{"A", "7"}, {"B", "1.5"}, {"C", "0.001"}}));
  // The same quantities feed both kinds of item, so a move and an inventory list their products in
  // the same order.
  const auto counted = app::inventory_items(quantities);
  ASSERT_EQ(counted.size(), 3u);
  EXPECT_EQ(counted[1], (app::InventoryItemDto{"B", "1.5"}));
  // Compares the dumped text, which fixes the key order and shows that the quantity is written as
  // a JSON string, not as a number.
  EXPECT_EQ(moves[1].to_json().dump(), R"({"product_id":"B","quantity":"1.5"})");
  EXPECT_EQ(counted[2].to_json().dump(), R"({"product_id":"C","quantity":"0.001"})");
  EXPECT_TRUE(app::move_items({}).empty());
}

}  // namespace
