// The catalogue families' wire models, JSON forms, mappers and entity
// helpers: what becomes absent, what is always written, which keys in which
// order, and that decimal texts and unit keys travel unchanged.
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/data/mappers/org_mappers.h"
#include "app/data/mappers/product_mappers.h"
#include "app/data/mappers/unit_mappers.h"
#include "quenlo/orgs.pb.h"
#include "quenlo/units.pb.h"
#include "quenlo/ws_orgs.pb.h"
#include "quenlo/ws_products.pb.h"
#include "quenlo/ws_units.pb.h"

namespace {

using app::WireJson;

// Follows catalogue records through their layers: protobuf message to model, model to JSON, model
// to entity and, for unit sets, all the way back to a message. Most checks compare the list of
// JSON keys, because the order and the absence of a key are part of the form, and then look at
// single values. The helpers here fill one large organisation message and list the keys expected
// for it. An empty text usually becomes absent, while fields such as ids, names and flags are
// written even when empty or false.
std::vector<std::string> keys(const WireJson& j) {
  std::vector<std::string> out;
  for (const auto& item : j.items()) out.push_back(item.key());
  return out;
}

// Leaves the nanoseconds at zero, so 1000 here is 1000'000'000 microseconds in a DateTime.
void stamp(google::protobuf::Timestamp* ts, long long seconds) {
  ts->set_seconds(seconds);
}

// An organisation with every requisite filled, the way the protocol's Org
// and WsOrg both name them.
template <typename Proto>
void fill_requisites(Proto& p) {
  // One template serves both messages because they share these setter names. Branches and bank
  // accounts are left to the tests, which add the ones they need.
  p.set_inn("7707083893");
  p.set_ogrn("1027700132195");
  p.set_kpp("773601001");
  p.set_full_name("Full");
  p.set_short_name("Short");
  p.set_management_full_name("Head Full");
  p.set_management_short_name("Head");
  p.set_management_post("Director");
  // The four times filled here all differ, so a mapper that swapped two of them would not go
  // unnoticed where they are checked.
  stamp(p.mutable_registration_date(), 1000);
  stamp(p.mutable_ogrn_date(), 2000);
  p.set_address_full("Address");
  p.set_actual_address("Actual");
  p.set_okved("64.19");
  p.set_okved_type("2014");
  p.set_okpo("1");
  p.set_okato("2");
  p.set_oktmo("3");
  p.set_okogu("4");
  p.set_okfs("5");
  // Independent of the branches a test adds: the count is a field of its own and is not derived
  // from the list.
  p.set_branch_count(3);
  p.add_phones("+7 495 000");
  p.add_emails("a@b.ru");
  stamp(p.mutable_created_at(), 3000);
  stamp(p.mutable_updated_at(), 4000);
}

// The order is the one the JSON must have. The creation and update times are not listed, because
// keys that differ between the two organisation forms stand before them.
const std::vector<std::string> kRequisiteKeys = {"inn",
                                                 "ogrn",
                                                 "kpp",
                                                 "full_name",
                                                 "short_name",
                                                 "management_full_name",
                                                 "management_short_name",
                                                 "management_post",
                                                 "registration_date",
                                                 "ogrn_date",
                                                 "address_full",
                                                 "actual_address",
                                                 "okved",
                                                 "okved_type",
                                                 "okpo",
                                                 "okato",
                                                 "oktmo",
                                                 "okogu",
                                                 "okfs",
                                                 "branch_count",
                                                 "branches",
                                                 "bank_accounts",
                                                 "phones",
                                                 "emails"};

// Takes the first list by value, so the shared kRequisiteKeys is not changed.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(CatalogueModels, OrganisationKeysInOrderAndAbsentRequisites) {
  quenlo::Org full;
  fill_requisites(full);
  // One entry is enough to make the "branches" key appear; an empty list would leave it out. The
  // bank account below is there for the same reason.
  full.add_branches()->set_kpp("773601002");
  full.add_bank_accounts()->set_settlement_account("40702810000000000001");
  full.set_source("db");
  // The source sits between the requisites and the times, so its place is checked as well as its
  // presence.
  EXPECT_EQ(keys(app::OrgModel::from_proto(full).to_json()),
            concat(kRequisiteKeys, {"source", "created_at", "updated_at"}));

  quenlo::WsOrg ws;
  fill_requisites(ws);
  ws.add_branches()->set_kpp("773601002");
  ws.add_bank_accounts()->set_bik("044525225");
  ws.set_id("copy-1");
  ws.set_workspace_id("ws-1");
  ws.set_alias("Alias");
  ws.set_is_own(true);
  ws.set_notes("Notes");
  // The ids come first and the fields of the workspace's own copy follow the requisites.
  EXPECT_EQ(keys(app::WsOrgModel::from_proto(ws).to_json()),
            concat(concat({"id", "workspace_id"}, kRequisiteKeys),
                   {"alias", "is_own", "notes", "created_at", "updated_at"}));

  // Empty texts, a 0 count and empty lists are absent; inn, ogrn and the
  // full name stay plain texts.
  const auto empty = app::OrgModel::from_proto(quenlo::Org{});
  EXPECT_EQ(keys(empty.to_json()), (std::vector<std::string>{"inn", "ogrn", "full_name"}));
  const app::Org org = app::to_domain(empty);
  EXPECT_EQ(org.inn, "");
  // A single expression for ten fields: it fails if even one of them is present.
  EXPECT_FALSE(org.kpp || org.short_name || org.source || org.branch_count || org.branches ||
               org.bank_accounts || org.phones || org.emails || org.registration_date || org.created_at);
  // is_own is written although it is false; the alias and the notes, being empty, are not.
  EXPECT_EQ(keys(app::WsOrgModel::from_proto(quenlo::WsOrg{}).to_json()),
            (std::vector<std::string>{"id", "workspace_id", "inn", "ogrn", "full_name", "is_own"}));

  quenlo::OrgBankAccount account;
  // Sent, but empty: the key must still be missing from the JSON below.
  account.set_kpp("");
  account.set_settlement_account("40702810000000000001");
  account.set_correspondent_account("30101810400000000225");
  EXPECT_EQ(app::OrgBankAccountModel::from_proto(account).to_json(),
            WireJson::parse(R"({"settlement_account":"40702810000000000001",
                                "correspondent_account":"30101810400000000225"})"));
}

TEST(CatalogueModels, WorkspaceOrganisationToCatalogueShape) {
  quenlo::WsOrg ws;
  fill_requisites(ws);
  // Only the address is set, so the branch's kpp has to come out absent further down.
  ws.add_branches()->set_address_full("Branch address");
  auto* account = ws.add_bank_accounts();
  account->set_settlement_account("40702810000000000001");
  account->set_bank_name("Bank");
  ws.set_alias("Alias");
  ws.set_is_own(true);
  ws.set_notes("Notes");

  // The conversion works on entities, so the message passes through the model first.
  const app::WsOrg entity = app::to_domain(app::WsOrgModel::from_proto(ws));
  const app::Org org = app::to_org(entity);
  EXPECT_EQ(org.inn, "7707083893");
  EXPECT_EQ(org.phones, std::vector<std::string>{"+7 495 000"});
  EXPECT_EQ(org.branch_count, 3);
  // 1000 seconds in the message are 1000'000'000 microseconds here, as a local time.
  EXPECT_EQ(org.registration_date, app::DateTime::local(1000'000'000LL));
  EXPECT_EQ(org.updated_at, app::DateTime::local(4000'000'000LL));
  // A workspace copy has no source to hand on, so the field stays absent.
  EXPECT_FALSE(org.source);
  // Checks presence and size before the element is read.
  ASSERT_TRUE(org.branches && org.branches->size() == 1);
  EXPECT_EQ((*org.branches)[0].address_full, "Branch address");
  EXPECT_FALSE((*org.branches)[0].kpp);
  ASSERT_TRUE(org.bank_accounts && org.bank_accounts->size() == 1);
  EXPECT_EQ((*org.bank_accounts)[0].settlement_account, "40702810000000000001");
  EXPECT_EQ((*org.bank_accounts)[0].bank_name, "Bank");
  EXPECT_FALSE((*org.bank_accounts)[0].bik);

  // A copy without branches converts without them, not with an empty list.
  EXPECT_FALSE(app::to_org(app::to_domain(app::WsOrgModel::from_proto(quenlo::WsOrg{}))).branches);
}

TEST(CatalogueModels, OrganisationWritesLeaveBranchesOut) {
  app::Org org;
  org.inn = "1";
  org.kpp = "k";
  // Has a creation time of one microsecond, so that its loss in the write model can be seen.
  org.branches = std::vector<app::OrgBranch>{{"b", "addr", app::DateTime::local(1), std::nullopt}};
  // One account with nothing filled in is enough to make the list present on the entity.
  org.bank_accounts = std::vector<app::OrgBankAccount>{{}};
  org.source = "dadata";
  const app::OrgModel model = app::to_model(org);
  EXPECT_EQ(model.kpp, "k");
  EXPECT_EQ(model.source, "dadata");
  // Absent, not empty: the entity does have a branch and an account, and neither list reaches the
  // write model.
  EXPECT_FALSE(model.branches);
  EXPECT_FALSE(model.bank_accounts);

  // Branches and accounts go back with their texts only.
  const app::OrgBranchModel branch = app::to_model((*org.branches)[0]);
  EXPECT_EQ(branch.kpp, "b");
  // The time set on the branch is not written back, only its texts are.
  EXPECT_FALSE(branch.created_at);
}

TEST(CatalogueModels, OrganisationCopies) {
  app::Org org;
  org.inn = "1";
  org.ogrn = "2";
  org.full_name = "F";
  org.source = "db";
  org.phones = std::vector<std::string>{"p1"};
  org.branches = std::vector<app::OrgBranch>{{"k", std::nullopt, std::nullopt, std::nullopt}};
  // Pairs a set of changes with the complete organisation expected, so an unrelated field that
  // changed would fail too.
  struct Case {
    app::OrgChanges changes;
    app::Org expected;
  };
  app::Org renamed = org;
  renamed.inn = "10";
  renamed.ogrn = "20";
  renamed.full_name = "G";
  app::Org rephoned = org;
  rephoned.phones = std::vector<std::string>{"p2", "p3"};
  // An empty list is a change in itself: the organisation had no emails at all and afterwards has
  // a present, empty list.
  rephoned.emails = std::vector<std::string>{};
  // The first row names no change and must return an equal organisation. Designated initialisers
  // have to follow the declaration order of OrgChanges, which is why full_name comes before inn.
  const std::vector<Case> cases = {
      {{}, org},
      {{.full_name = "G", .inn = "10", .ogrn = "20"}, renamed},
      {{.emails = std::vector<std::string>{}, .phones = std::vector<std::string>{"p2", "p3"}}, rephoned},
  };
  for (const auto& c : cases) EXPECT_EQ(org.copy_with(c.changes), c.expected);

  app::Product product;
  product.id = "p";
  // Present though empty, so that a copy which dropped the units would differ.
  product.units = app::UnitData{};
  // Only the two named fields may change; the units are kept and the absent manufacturer stays
  // absent.
  const auto activated = product.copy_with({.is_active = true, .updated_at = app::DateTime::local(5)});
  EXPECT_TRUE(activated.is_active);
  EXPECT_EQ(activated.updated_at, app::DateTime::local(5));
  EXPECT_EQ(activated.units, product.units);
  EXPECT_FALSE(activated.manufacturer);
}

TEST(CatalogueModels, UnitSetsKeepTheirKeysAndTextsBothWays) {
  quenlo::UnitData data;
  data.mutable_base()->set_name("pc");
  data.mutable_base()->set_to_base("1");
  // Indexing the map creates the entry on first use. "pack" is put in before "box" on purpose for
  // the order check below.
  auto& extra = *data.mutable_additional();
  extra["pack"].set_name("pack");
  extra["pack"].set_to_base("12");
  extra["box"].set_name("box of ten");  // a key that differs from the name stays
  extra["box"].set_full_name("Box");
  extra["box"].set_to_base("2.5");
  // Zero is also the default, and it must still show up in the JSON.
  data.set_precision(0);

  const app::UnitDataModel model = app::UnitDataModel::from_proto(data);
  ASSERT_EQ(model.additional.size(), 2u);
  // A protobuf map has no defined iteration order, so the model has to sort by key to give a
  // stable result.
  EXPECT_EQ(model.additional[0].first, "box");  // in key order
  EXPECT_EQ(model.additional[0].second.to_base, "2.5");
  // Each unit is written in full, with an empty full_name where none was set, and the factors stay
  // texts.
  EXPECT_EQ(model.to_json(), WireJson::parse(R"({
      "base": {"name": "pc", "full_name": "", "to_base": "1"},
      "additional": {"box": {"name": "box of ten", "full_name": "Box", "to_base": "2.5"},
                     "pack": {"name": "pack", "full_name": "", "to_base": "12"}},
      "precision": 0})"));

  const app::UnitData entity = app::to_domain(model);
  quenlo::UnitData back;
  // Completes the circle from message to model to entity to model to message, so a loss at any
  // step shows in the comparison.
  app::to_model(entity).to_proto(back);
  // Compares field by field and matches map entries by key; the text of the result is printed on a
  // mismatch.
  EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(back, data)) << back.DebugString();
  // The key stays "box" although the unit is called "box of ten", so keys are not rebuilt from
  // names.
  EXPECT_EQ(back.additional().at("box").name(), "box of ten");

  // An unset unit set reads as an empty one and is written in full.
  const auto unit = app::UnitModel::from_proto(quenlo::Unit{});
  // The id and the name are written as well, even at 0 and empty.
  EXPECT_EQ(unit.to_json(), WireJson::parse(R"({"id": 0, "name": "", "units": {
      "base": {"name": "", "full_name": "", "to_base": ""}, "additional": {}, "precision": 0}})"));
}

TEST(CatalogueModels, WorkspaceUnitSource) {
  struct Case {
    // Tells "not sent" from "sent as 0", which the test expects to end the same way.
    std::optional<int> sent;
    std::optional<std::int32_t> expected;
  };
  // A source of 0 means no source, so the first two rows both give an absent value, while 7 is
  // kept.
  for (const Case& c : std::vector<Case>{{std::nullopt, std::nullopt}, {0, std::nullopt}, {7, 7}}) {
    quenlo::WsUnit unit;
    unit.set_id(4);
    // Calling the setter with 0 would mark the field as sent, so the unset row must skip it.
    if (c.sent) unit.set_source_id(*c.sent);
    const auto model = app::WsUnitModel::from_proto(unit);
    EXPECT_EQ(model.source_id, c.expected);
    // With no source the key is missing altogether, not written as null or 0.
    EXPECT_EQ(model.to_json().contains("source_id"), c.expected.has_value());
    EXPECT_EQ(app::to_domain(model).source_id, c.expected);
  }
}

TEST(CatalogueModels, ProductsAndAnalogs) {
  quenlo::WsProduct bare;
  bare.set_id("p1");
  // Set to show that it is dropped: no workspace key appears in the product's JSON.
  bare.set_workspace_id("ignored");
  const auto bare_model = app::ProductModel::from_proto(bare);
  // is_active is written although false, and the name although empty.
  EXPECT_EQ(keys(bare_model.to_json()), (std::vector<std::string>{"id", "name", "is_active"}));
  const app::Product bare_product = app::to_domain(bare_model);
  EXPECT_FALSE(bare_product.units || bare_product.manufacturer || bare_product.full_name ||
               bare_product.model);

  quenlo::WsProduct full = bare;
  full.mutable_units();  // set but empty
  full.mutable_manufacturer()->set_inn("7707083893");
  // An empty kpp inside the nested manufacturer is treated like one at the top level and ends up
  // absent.
  full.mutable_manufacturer()->set_kpp("");
  full.set_model("M-1");
  stamp(full.mutable_created_at(), 10);
  const app::Product product = app::to_domain(app::ProductModel::from_proto(full));
  // A unit set that was sent empty is present and equal to a default one, while the bare product
  // has none.
  EXPECT_EQ(product.units, app::UnitData{});
  ASSERT_TRUE(product.manufacturer);
  EXPECT_EQ(product.manufacturer->inn, "7707083893");
  EXPECT_FALSE(product.manufacturer->kpp);
  EXPECT_EQ(product.model, "M-1");
  // The optional keys take their fixed places among the others instead of being appended at the
  // end.
  EXPECT_EQ(
      keys(app::ProductModel::from_proto(full).to_json()),
      (std::vector<std::string>{"id", "name", "model", "units", "manufacturer", "is_active", "created_at"}));

  quenlo::ProductAnalog analog;
  analog.set_id("a1");
  analog.set_ratio("0.125");
  // Empty, so the "note" key is missing from the list below and the entity has no note.
  analog.set_note("");
  analog.set_analog_product_name("Other");
  stamp(analog.mutable_created_at(), 5);
  const auto analog_model = app::ProductAnalogModel::from_proto(analog);
  // The two product ids were not set and are written all the same, as are both flags.
  EXPECT_EQ(keys(analog_model.to_json()),
            (std::vector<std::string>{"id", "product_id", "analog_product_id", "ratio", "is_bidirectional",
                                      "created_at", "analog_product_name", "inverted"}));
  const app::ProductAnalog entity = app::to_domain(analog_model);
  // The ratio stays the decimal text that was sent and never passes through a floating-point
  // number.
  EXPECT_EQ(entity.ratio, "0.125");
  EXPECT_FALSE(entity.note);
  EXPECT_EQ(entity.analog_product_name, "Other");
}

TEST(CatalogueModels, ListsAndBatchesKeepEveryCounter) {
  quenlo::OrgsListResponse orgs;
  orgs.add_orgs()->set_inn("1");
  // 41 in total against a single organisation in the list, so a counter taken from the list size
  // would be caught.
  orgs.set_total(41);
  orgs.set_page(2);
  orgs.set_limit(20);
  orgs.set_total_pages(3);
  const auto orgs_dto = app::OrgsListPaginatedDto::from_proto(orgs);
  // This list puts the total after the limit, whereas the search result below puts it right after
  // the organisations.
  EXPECT_EQ(keys(orgs_dto.to_json()),
            (std::vector<std::string>{"orgs", "page", "limit", "total", "total_pages"}));
  const app::PaginatedOrgs page = app::to_domain(orgs_dto);
  EXPECT_EQ(page.items.size(), 1u);
  // The three numbers differ, so mixing up two counters fails the comparison.
  EXPECT_EQ(std::tie(page.total, page.page, page.total_pages), std::make_tuple(41, 2, 3));

  quenlo::SearchOrgsResponse search;
  search.set_db_count(5);
  search.set_dadata_count(9);
  search.set_total(3);
  const auto search_dto = app::SearchOrgsResultDto::from_proto(search);
  // page, limit and total_pages were not set and are still written, as is the empty list.
  EXPECT_EQ(keys(search_dto.to_json()),
            (std::vector<std::string>{"orgs", "total", "page", "limit", "total_pages", "db_count",
                                      "dadata_count"}));
  // 5 and 9 do not add up to 3, which shows that the total is read as sent and not summed up.
  EXPECT_EQ(std::tie(search_dto.db_count, search_dto.dadata_count, search_dto.total),
            std::make_tuple(5, 9, 3));

  quenlo::ListWsBranchesResponse branches;
  branches.set_limit(20);
  branches.set_total(0);
  const app::PaginatedWsBranches ws_page =
      app::to_domain(app::ListWsBranchesResponseDto::from_proto(branches));
  // The limit comes through although there are no items.
  EXPECT_EQ(ws_page.limit, 20);
  EXPECT_TRUE(ws_page.items.empty());
  // A default object writes all its keys, so a reader can count on finding them.
  EXPECT_EQ(keys(app::ListWsUnitsResponseDto{}.to_json()),
            (std::vector<std::string>{"units", "total", "page", "limit", "total_pages"}));
  EXPECT_EQ(keys(app::ProductsListPaginatedDto{}.to_json()),
            (std::vector<std::string>{"products", "page", "limit", "total", "total_pages"}));

  struct Case {
    WireJson json;
    std::string expected;
  };
  // The batches share one shape, but the name of the count depends on the operation: deleted,
  // updated, activated, deactivated or created. An empty error list is written as [].
  const std::vector<Case> batches = {
      {app::DeleteOrgBatchResultDto{0, {"x"}}.to_json(), R"({"deleted":0,"errors":["x"]})"},
      {app::FetchUpdateBatchResultDto{2, {}}.to_json(), R"({"updated":2,"errors":[]})"},
      {app::ActivateProductBatchResultDto{1, {}}.to_json(), R"({"activated":1,"errors":[]})"},
      {app::DeactivateProductBatchResultDto{1, {}}.to_json(), R"({"deactivated":1,"errors":[]})"},
      {app::CreateProductCSVResultDto{3, {"row 2"}}.to_json(), R"({"created":3,"errors":["row 2"]})"},
  };
  // Compares the exact text, so the order of the two keys counts as well.
  for (const auto& c : batches) EXPECT_EQ(c.json.dump(), c.expected);

  // In the entity the count no longer carries the operation's name, and the errors keep their
  // order.
  EXPECT_EQ(app::to_domain(app::DeleteWsUnitBatchResultDto{1, {"a", "b"}}),
            (app::BatchResult{1, {"a", "b"}}));
  // Nothing updated and two errors is still an ordinary result, with both errors kept.
  EXPECT_EQ(app::to_domain(app::FetchUpdateBatchResultDto{0, {"e1", "e2"}}),
            (app::FetchUpdateBatchResult{0, {"e1", "e2"}}));
}

}  // namespace
