/*
 * Turns supply-plan and substitution messages into models and the models into JSON. The two page
 * types convert their rows one by one, and a substitution row in turn wraps a SubstitutionModel,
 * which is read and written by its own methods. Plans and substitutions both carry documents,
 * handled by the two helpers below. Quantities stay text all the way through, so no rounding can
 * occur here.
 */
#include "app/data/models/supply_plan_models.h"

#include "app/data/mappers/proto_date.h"
#include "app/data/models/optional_text.h"
#include "quenlo/ws_supply_plans.pb.h"

namespace app {
namespace {

// Gives a plain vector, not an optional: no documents is an empty list, which is later written as
// []. The order is that of the message.
template <typename Repeated>
std::vector<DocumentModel> documents_of(const Repeated& documents) {
  std::vector<DocumentModel> out;
  out.reserve(static_cast<std::size_t>(documents.size()));
  for (const auto& document : documents) out.push_back(DocumentModel::from_proto(document));
  return out;
}

// Works for any model with a const to_json(). It serves the documents as well as both page types,
// and an empty vector gives [] because the list starts as an array.
template <typename Model>
WireJson json_list(const std::vector<Model>& models) {
  WireJson list = WireJson::array();
  for (const auto& m : models) list.push_back(m.to_json());
  return list;
}

}  // namespace

// Names and ids are plain texts here, so a missing one is kept as "" and still written by to_json.
// Only the note and the two times can be none.
SupplyPlanFullModel SupplyPlanFullModel::from_proto(const quenlo::SupplyPlanFullMessage& message) {
  SupplyPlanFullModel m;
  m.id = message.id();
  m.provider_id = message.provider_id();
  m.provider_name = message.provider_name();
  m.target_id = message.target_id();
  m.target_name = message.target_name();
  m.product_id = message.product_id();
  m.product_name = message.product_name();
  m.product_model = message.product_model();
  m.product_article = message.product_article();
  m.manufacturer_name = message.manufacturer_name();
  m.unit_name = message.unit_name();
  m.planned_qty = message.planned_qty();
  m.note = non_empty(message.note());
  m.created_at = ts_to_date(message.created_at());
  m.updated_at = ts_to_date(message.updated_at());
  m.documents = documents_of(message.documents());
  return m;
}

WireJson SupplyPlanFullModel::to_json() const {
  // These twelve keys are written even when their text is empty. The optional ones follow one at a
  // time, since a braced list cannot skip an entry.
  WireJson j = {{"id", id},
                {"provider_id", provider_id},
                {"provider_name", provider_name},
                {"target_id", target_id},
                {"target_name", target_name},
                {"product_id", product_id},
                {"product_name", product_name},
                {"product_model", product_model},
                {"product_article", product_article},
                {"manufacturer_name", manufacturer_name},
                {"unit_name", unit_name},
                {"planned_qty", planned_qty}};
  put_optional(j, "note", note);
  put_optional(j, "created_at", created_at);
  put_optional(j, "updated_at", updated_at);
  // Written last and without a test, so a plan with no documents still has the key.
  j["documents"] = json_list(documents);
  return j;
}

SubstitutionModel SubstitutionModel::from_proto(const quenlo::SubstitutionMessage& message) {
  SubstitutionModel m;
  m.id = message.id();
  m.workspace_id = message.workspace_id();
  m.plan_id = message.plan_id();
  m.substitute_product_id = message.substitute_product_id();
  m.qty_planned = message.qty_planned();
  m.qty_substitute = message.qty_substitute();
  // Unset and "" both end as none: unset skips the assignment, and a "" that was set passes the
  // test but is turned into none by non_empty. The reason below is read the same way.
  if (message.has_operation_id()) m.operation_id = non_empty(message.operation_id());
  if (message.has_reason()) m.reason = non_empty(message.reason());
  m.user_id = message.user_id();
  m.created_at = ts_to_date(message.created_at());
  // With the field unset nothing is assigned and the substitution reads as still in force.
  if (message.has_cancelled_at()) m.cancelled_at = ts_to_date(message.cancelled_at());
  m.documents = documents_of(message.documents());
  return m;
}

WireJson SubstitutionModel::to_json() const {
  WireJson j = {{"id", id},
                {"workspace_id", workspace_id},
                {"plan_id", plan_id},
                {"substitute_product_id", substitute_product_id},
                {"qty_planned", qty_planned},
                {"qty_substitute", qty_substitute}};
  put_optional(j, "operation_id", operation_id);
  put_optional(j, "reason", reason);
  // Stands between the optional keys to keep the documented order, and is written even when empty.
  j["user_id"] = user_id;
  put_optional(j, "created_at", created_at);
  put_optional(j, "cancelled_at", cancelled_at);
  j["documents"] = json_list(documents);
  return j;
}

SubstitutionViewModel SubstitutionViewModel::from_proto(const quenlo::SubstitutionViewMessage& message) {
  SubstitutionViewModel m;
  // If the row carries no substitution, protobuf hands back its default instance, so the inner
  // texts are read as "" and the documents as an empty list; nothing fails here.
  m.substitution = SubstitutionModel::from_proto(message.substitution());
  m.planned_product_id = message.planned_product_id();
  m.planned_product_name = message.planned_product_name();
  m.planned_product_model = message.planned_product_model();
  m.substitute_product_name = message.substitute_product_name();
  m.substitute_product_model = message.substitute_product_model();
  m.target_id = message.target_id();
  m.target_name = message.target_name();
  m.provider_id = message.provider_id();
  m.provider_name = message.provider_name();
  m.user_name = message.user_name();
  // The count comes from the row itself and is not worked out from substitution.documents, so code
  // should not assume that the two agree.
  m.document_count = message.document_count();
  return m;
}

WireJson SubstitutionViewModel::to_json() const {
  // The row is flat: the substitution's own object is the base and the row's keys are added beside
  // its keys, not under a "substitution" key. A name shared by both would overwrite the inner
  // value. None is now: the inner object has "substitute_product_id", and the row adds only the
  // name and model.
  WireJson j = substitution.to_json();
  j["planned_product_id"] = planned_product_id;
  j["planned_product_name"] = planned_product_name;
  j["planned_product_model"] = planned_product_model;
  j["substitute_product_name"] = substitute_product_name;
  j["substitute_product_model"] = substitute_product_model;
  j["target_id"] = target_id;
  j["target_name"] = target_name;
  j["provider_id"] = provider_id;
  j["provider_name"] = provider_name;
  j["user_name"] = user_name;
  j["document_count"] = document_count;
  return j;
}

ListSupplyPlansPaginatedResponseDto ListSupplyPlansPaginatedResponseDto::from_proto(
    const quenlo::ListSupplyPlansPaginatedResponse& reply) {
  ListSupplyPlansPaginatedResponseDto dto;
  // Reserving the row count up front avoids regrowing the vector, and so moving full plans with
  // their documents, while the page is read.
  dto.plans.reserve(static_cast<std::size_t>(reply.plans_size()));
  for (const auto& plan : reply.plans()) dto.plans.push_back(SupplyPlanFullModel::from_proto(plan));
  dto.total = reply.total();
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total_pages = reply.total_pages();
  return dto;
}

WireJson ListSupplyPlansPaginatedResponseDto::to_json() const {
  return {{"plans", json_list(plans)},
          {"total", total},
          {"page", page},
          {"limit", limit},
          {"total_pages", total_pages}};
}

ListSubstitutionsPaginatedResponseDto ListSubstitutionsPaginatedResponseDto::from_proto(
    const quenlo::ListSubstitutionsPaginatedResponse& reply) {
  ListSubstitutionsPaginatedResponseDto dto;
  dto.substitutions.reserve(static_cast<std::size_t>(reply.substitutions_size()));
  // Each row is read through the view model, which reads the inner substitution and its documents
  // in the same pass.
  for (const auto& row : reply.substitutions())
    dto.substitutions.push_back(SubstitutionViewModel::from_proto(row));
  dto.total = reply.total();
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total_pages = reply.total_pages();
  return dto;
}

WireJson ListSubstitutionsPaginatedResponseDto::to_json() const {
  // Rows come out in reply order, and a page without any writes "substitutions" as [].
  return {{"substitutions", json_list(substitutions)},
          {"total", total},
          {"page", page},
          {"limit", limit},
          {"total_pages", total_pages}};
}

}  // namespace app
