// Supply-plan positions and substitutions: what the readers take from the
// protocol, what the JSON forms write in which order, and what the mappers
// keep.
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/data/mappers/supply_plan_mappers.h"
#include "quenlo/ws_supply_plans.pb.h"

namespace {

using app::WireJson;

// Fixtures are written as protobuf text; a misspelt field makes parsing fail and throws here, so
// it cannot pass for an absent one in the tests below.
template <typename Message>
Message parse(const std::string& text) {
  Message m;
  if (!google::protobuf::TextFormat::ParseFromString(text, &m)) throw std::runtime_error("bad text");
  return m;
}

// Lists the keys of an object in the order of iteration. The tests compare this with the written
// order, so they depend on WireJson keeping insertion order; an object sorted by key would fail
// them.
std::vector<std::string> keys(const WireJson& j) {
  std::vector<std::string> out;
  for (const auto& item : j.items()) out.push_back(item.key());
  return out;
}

// A position with its provider and target given different values, so a swap shows. It has no note
// and no updated_at, which lets the test see how absent fields are read and written.
constexpr const char* kPosition = R"(
  id: "p1" provider_id: "s-prov" provider_name: "Склад" target_id: "s-tgt" target_name: "Объект"
  product_id: "pr1" product_name: "Болт" product_model: "M8" planned_qty: "12.500"
  created_at { seconds: 1700000000 } product_article: "A-1" manufacturer_name: "Завод"
  unit_name: "шт" documents { id: "d1" filename: "act.pdf" size: 10 })";

TEST(SupplyPlanModels, PositionKeepsProviderAndTargetApartAndDropsWhatThePlanDoesNotShow) {
  // Not const, because the note is set on this same message further down.
  auto message = parse<quenlo::SupplyPlanFullMessage>(kPosition);
  const auto model = app::SupplyPlanFullModel::from_proto(message);
  EXPECT_EQ(model.provider_id, "s-prov");
  EXPECT_EQ(model.provider_name, "Склад");
  EXPECT_EQ(model.target_id, "s-tgt");
  EXPECT_EQ(model.target_name, "Объект");
  EXPECT_EQ(model.planned_qty, "12.500");
  // Absent note and update time are read as no value; the JSON key list below accordingly has
  // neither of them.
  EXPECT_FALSE(model.note);
  EXPECT_TRUE(model.created_at);
  EXPECT_FALSE(model.updated_at);
  ASSERT_EQ(model.documents.size(), 1u);

  EXPECT_EQ(
      keys(model.to_json()),
      (std::vector<std::string>{"id", "provider_id", "provider_name", "target_id", "target_name",
                                "product_id", "product_name", "product_model", "product_article",
                                "manufacturer_name", "unit_name", "planned_qty", "created_at", "documents"}));

  // The entity is narrower than the model: the target's name, the product's article aside, both
  // times and the documents are not carried over.
  const app::SupplyPlan plan = app::to_domain(model);
  // The quantity keeps its trailing zeros, "12.500", as it stays a text. The last value is the
  // absent note.
  EXPECT_EQ(plan, (app::SupplyPlan{"p1", "s-prov", "Склад", "s-tgt", "pr1", "Болт", "M8", "A-1", "Завод",
                                   "шт", "12.500", std::nullopt}));

  // An empty note is no note; a written one is kept and written.
  message.set_note("");
  // The field is now set, but to an empty text, and must read the same as one never sent.
  EXPECT_FALSE(app::SupplyPlanFullModel::from_proto(message).note);
  message.set_note("срочно");
  const auto noted = app::SupplyPlanFullModel::from_proto(message);
  EXPECT_EQ(app::to_domain(noted).note, "срочно");
  EXPECT_EQ(noted.to_json()["note"], "срочно");
}

// One table covers a substitution in force, one in force whose optional fields came empty, and a
// cancelled one.
TEST(SupplyPlanModels, SubstitutionInForceAndCancelled) {
  struct Case {
    const char* text;
    bool cancelled;
    std::optional<std::string> reason;
  };
  // In the second case the empty operation id, the empty reason and a cancellation time of zero
  // all mean "absent". Reading that zero as a time would show a substitution in force as
  // cancelled.
  const std::vector<Case> cases = {
      {R"(id: "x1" plan_id: "p1" substitute_product_id: "pr2" qty_planned: "2" qty_substitute: "4"
          user_id: "u1" created_at { seconds: 1700000000 })",
       false, std::nullopt},
      {R"(id: "x1" plan_id: "p1" substitute_product_id: "pr2" qty_planned: "2" qty_substitute: "4"
          operation_id: "" reason: "" user_id: "u1" cancelled_at { seconds: 0 nanos: 0 })",
       false, std::nullopt},
      {R"(id: "x1" plan_id: "p1" substitute_product_id: "pr2" qty_planned: "2" qty_substitute: "4"
          operation_id: "op1" reason: "нет в наличии" user_id: "u1" created_at { seconds: 1700000000 }
          cancelled_at { seconds: 1700003600 } documents { id: "d1" })",
       true, "нет в наличии"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto model = app::SubstitutionModel::from_proto(parse<quenlo::SubstitutionMessage>(c.text));
    EXPECT_EQ(model.cancelled_at.has_value(), c.cancelled);
    EXPECT_EQ(model.reason, c.reason);
    const WireJson json = model.to_json();
    EXPECT_EQ(json.contains("cancelled_at"), c.cancelled);
    EXPECT_EQ(json.contains("reason"), c.reason.has_value());
    // The cancelled case is the one case here with a non-empty operation id, so its flag serves
    // for this key too.
    EXPECT_EQ(json.contains("operation_id"), c.cancelled);

    const app::SupplyPlanSubstitution entity = app::to_domain(model);
    EXPECT_EQ(entity.id, "x1");
    EXPECT_EQ(entity.substitute_product_id, "pr2");
    EXPECT_EQ(entity.qty_planned, "2");
    EXPECT_EQ(entity.qty_substitute, "4");
    // Compared with the model's own value, so the time must pass through the mapper unchanged and
    // an absent one stay absent.
    EXPECT_EQ(entity.cancelled_at, model.cancelled_at);
    EXPECT_EQ(entity.reason, c.reason);
    EXPECT_EQ(entity.documents.size(), model.documents.size());
  }
}

// Provider and target come here in the opposite order to a position's, so all four texts differ to
// catch a mix-up.
TEST(SupplyPlanModels, SubstitutionRowReadsTargetBeforeProviderAndWritesItsKeysAfterTheSubstitution) {
  const auto row = app::SubstitutionViewModel::from_proto(parse<quenlo::SubstitutionViewMessage>(R"(
      substitution { id: "x1" qty_planned: "1" qty_substitute: "1" }
      planned_product_id: "pr1" planned_product_name: "Болт" planned_product_model: "M8"
      substitute_product_name: "Винт" substitute_product_model: "M8x2" target_id: "s-tgt"
      target_name: "Объект" provider_id: "s-prov" provider_name: "Склад" user_name: "Иван"
      document_count: 2)"));
  EXPECT_EQ(row.target_id, "s-tgt");
  EXPECT_EQ(row.target_name, "Объект");
  EXPECT_EQ(row.provider_id, "s-prov");
  EXPECT_EQ(row.provider_name, "Склад");

  const WireJson json = row.to_json();
  // The nested substitution is flattened: its keys stand at the top level, before the row's own.
  // workspace_id, plan_id and the documents are written though the message lacks them, while
  // absent times, reason and operation id leave no key.
  EXPECT_EQ(keys(json),
            (std::vector<std::string>{
                "id", "workspace_id", "plan_id", "substitute_product_id", "qty_planned", "qty_substitute",
                "user_id", "documents", "planned_product_id", "planned_product_name", "planned_product_model",
                "substitute_product_name", "substitute_product_model", "target_id", "target_name",
                "provider_id", "provider_name", "user_name", "document_count"}));
  // The type is checked apart from the value, as the count must be a JSON integer and not a text
  // like the quantities.
  EXPECT_TRUE(json["document_count"].is_number_integer());
  EXPECT_EQ(json["document_count"], 2);

  const app::SupplyPlanSubstitutionView view = app::to_domain(row);
  EXPECT_EQ(view.substitution.id, "x1");
  EXPECT_EQ(view.substitute_product_name, "Винт");
  EXPECT_EQ(view.substitute_product_model, "M8x2");
  EXPECT_EQ(view.user_name, "Иван");
}

TEST(SupplyPlanModels, ListsKeepTheCountersTheirCallersRead) {
  // The total of 1500 is far above the two rows sent, so it has to come from the server's counter
  // and not from the size of the list. "p2" before "p1" shows that the order is kept.
  const auto plans =
      app::ListSupplyPlansPaginatedResponseDto::from_proto(parse<quenlo::ListSupplyPlansPaginatedResponse>(
          R"(plans { id: "p2" } plans { id: "p1" } total: 1500 page: 1 limit: 1000 total_pages: 2)"));
  EXPECT_EQ(keys(plans.to_json()),
            (std::vector<std::string>{"plans", "total", "page", "limit", "total_pages"}));
  const app::PaginatedSupplyPlans page = app::to_domain(plans);
  ASSERT_EQ(page.items.size(), 2u);
  EXPECT_EQ(page.items[0].id, "p2");
  EXPECT_EQ(page.total, 1500);

  const auto empty = app::ListSubstitutionsPaginatedResponseDto::from_proto(
      parse<quenlo::ListSubstitutionsPaginatedResponse>("total: 0"));
  // An empty reply still gives a full JSON form: an empty array and zero counters rather than
  // missing keys.
  EXPECT_TRUE(app::to_domain(empty).items.empty());
  EXPECT_EQ(empty.to_json().dump(), R"({"substitutions":[],"total":0,"page":0,"limit":0,"total_pages":0})");
}

}  // namespace
