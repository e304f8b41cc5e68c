// What each catalogue list tells after a batch on its selection, read in
// English from the list's own setup: the number of keys sent, nothing, or
// the refused items with the count the server did, as one notice.
#include <gtest/gtest.h>

#include <functional>

#include "app/controller/apps/admin/catalog_notices.h"
#include "app/controller/apps/admin/member_list_controller.h"
#include "app/controller/apps/admin/org_list_controller.h"
#include "app/controller/apps/admin/product_list_controller.h"
#include "app/controller/apps/admin/promo_list_controller.h"
#include "app/controller/apps/admin/tariff_list_controller.h"
#include "app/controller/apps/admin/unit_list_controller.h"
#include "app/controller/apps/workspace/journal/ws_journal_list_controller.h"
#include "app/controller/apps/workspace/reference/ws_org_list_controller.h"
#include "app/controller/apps/workspace/reference/ws_unit_list_controller.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "tests/support/main_loop.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/admin/recorded_notices.h"

namespace app {
namespace {

using Texts = std::vector<std::string>;

template <typename List>
std::function<CatalogSetup(AppearanceNotifier&)> setup_of() {
  return [](AppearanceNotifier& appearance) -> CatalogSetup { return List(appearance).setup(); };
}

struct Case {
  const char* list;
  std::function<CatalogSetup(AppearanceNotifier&)> setup;
  const char* done_key;  // what the batch did
  BatchResult answer;
  std::size_t sent;
  Texts infos;
  Texts warnings;
  Texts errors;
};

TEST(CatalogBatchNotices, EachListTellsItsBatchAsItsOwnRules) {
  Translator translator{test::source_dir() / "assets" / "lang"};
  ASSERT_TRUE(test::run_task(translator.change_language(Language::from_code("en"))));
  CurrentTranslator current(translator);
  const std::vector<Case> cases{
      // The number of keys sent, whatever the server counted.
      {"products",
       setup_of<ProductListController>(),
       "admin_product_deleted",
       {1, {}},
       3,
       {"Products deleted (3)"},
       {},
       {}},
      {"orgs", setup_of<OrgListController>(), "admin_org_deleted", {2, {}}, 3, {"Deleted (3)"}, {}, {}},
      {"units",
       setup_of<UnitListController>(),
       "admin_unit_deleted",
       {0, {}},
       2,
       {"Units deleted (2)"},
       {},
       {}},
      {"workspace units",
       setup_of<WsUnitListController>(),
       "admin_unit_deleted",
       {1, {}},
       2,
       {"Units deleted (2)"},
       {},
       {}},
      {"workspace orgs",
       setup_of<WsOrgListController>(),
       "admin_org_deleted",
       {1, {}},
       2,
       {"Deleted (2)"},
       {},
       {}},
      // No success notice of their own.
      {"journal", setup_of<WsJournalListController>(), "admin_journal_deleted", {2, {}}, 2, {}, {}, {}},
      {"promo codes", setup_of<PromoListController>(), "catalog_batch_done", {2, {}}, 2, {}, {}, {}},
      {"tariff plans", setup_of<TariffListController>(), "catalog_batch_done", {2, {}}, 2, {}, {}, {}},
      // Blank per-item texts refuse nothing.
      {"journal, blank texts",
       setup_of<WsJournalListController>(),
       "admin_journal_deleted",
       {0, {"", " "}},
       2,
       {},
       {},
       {}},
      // Refused items with the count done: a warning, an error when nothing
      // was done; never a done notice beside it.
      {"products, refused",
       setup_of<ProductListController>(),
       "admin_product_deleted",
       {1, {"p2: in use"}},
       2,
       {},
       {"Products deleted: 1. Refused: 1.\np2: in use"},
       {}},
      {"journal, refused",
       setup_of<WsJournalListController>(),
       "admin_journal_deleted",
       {0, {"e1: closed period", "e2: closed period"}},
       2,
       {},
       {},
       {"Entry deleted: 0. Refused: 2.\ne1: closed period\ne2: closed period"}},
      {"units, refused",
       setup_of<UnitListController>(),
       "admin_unit_deleted",
       {1, {"2: in use"}},
       2,
       {},
       {"Units deleted: 1. Refused: 1.\n2: in use"},
       {}},
      {"tariff plans, refused",
       setup_of<TariffListController>(),
       "catalog_batch_done",
       {1, {"plan 3 is archived"}},
       2,
       {},
       {"Done: 1. Refused: 1.\nplan 3 is archived"},
       {}},
      // The workspace organisations: the refusals joined, then the number
      // sent all the same.
      {"workspace orgs, refused",
       setup_of<WsOrgListController>(),
       "admin_org_deleted",
       {1, {"5001: in use", "5002: in use"}},
       3,
       {"Deleted (3)"},
       {},
       {"5001: in use, 5002: in use"}},
      // The promo codes: the first refusal's text alone.
      {"promo codes, refused",
       setup_of<PromoListController>(),
       "catalog_batch_done",
       {0, {"first", "second"}},
       2,
       {},
       {},
       {"first"}},
  };
  AppearanceNotifier appearance;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    const CatalogSetup setup = c.setup(appearance);
    test::RecordedNotices notices;
    report_catalog_batch(notices.bind(), c.answer, c.done_key, c.sent, setup.batch);
    EXPECT_EQ(notices.infos, c.infos);
    EXPECT_EQ(notices.warnings, c.warnings);
    EXPECT_EQ(notices.error_texts, c.errors);
  }
}

}  // namespace
}  // namespace app
