// Supply-plan positions and substitutions as the wire carries them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/data/models/document_model.h"
#include "app/data/models/wire_json.h"

namespace quenlo {
class SupplyPlanFullMessage;
class SubstitutionMessage;
class SubstitutionViewMessage;
class ListSupplyPlansPaginatedResponse;
class ListSubstitutionsPaginatedResponse;
}  // namespace quenlo

namespace app {

struct SupplyPlanFullModel {
  std::string id;
  std::string provider_id;
  std::string provider_name;
  std::string target_id;
  std::string target_name;
  std::string product_id;
  std::string product_name;
  std::string product_model;
  std::string product_article;
  std::string manufacturer_name;
  std::string unit_name;
  std::string planned_qty;
  std::optional<std::string> note;  // none when "" (the protocol cannot tell it from unset)
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;
  std::vector<DocumentModel> documents;

  static SupplyPlanFullModel from_proto(const quenlo::SupplyPlanFullMessage& message);
  // {"id", "provider_id", "provider_name", "target_id", "target_name",
  // "product_id", "product_name", "product_model", "product_article",
  // "manufacturer_name", "unit_name", "planned_qty", "note"?, "created_at"?,
  // "updated_at"?, "documents"}.
  WireJson to_json() const;
  bool operator==(const SupplyPlanFullModel&) const = default;
};

struct SubstitutionModel {
  std::string id;
  std::string workspace_id;
  std::string plan_id;
  std::string substitute_product_id;
  std::string qty_planned;
  std::string qty_substitute;
  std::optional<std::string> operation_id;  // none when unset or ""
  std::optional<std::string> reason;        // none when unset or ""
  std::string user_id;
  std::optional<DateTime> created_at;
  std::optional<DateTime> cancelled_at;  // none while in force
  std::vector<DocumentModel> documents;

  static SubstitutionModel from_proto(const quenlo::SubstitutionMessage& message);
  // {"id", "workspace_id", "plan_id", "substitute_product_id", "qty_planned",
  // "qty_substitute", "operation_id"?, "reason"?, "user_id", "created_at"?,
  // "cancelled_at"?, "documents"}.
  WireJson to_json() const;
  bool operator==(const SubstitutionModel&) const = default;
};

// A row of the substitution list. Its stocks come target first on the wire,
// the reverse of a position; the fields here are named, not ordered.
struct SubstitutionViewModel {
  SubstitutionModel substitution;
  std::string planned_product_id;
  std::string planned_product_name;
  std::string planned_product_model;
  std::string substitute_product_name;
  std::string substitute_product_model;
  std::string target_id;
  std::string target_name;
  std::string provider_id;
  std::string provider_name;
  std::string user_name;
  std::int32_t document_count = 0;

  static SubstitutionViewModel from_proto(const quenlo::SubstitutionViewMessage& message);
  // The substitution's keys, then "planned_product_id",
  // "planned_product_name", "planned_product_model",
  // "substitute_product_name", "substitute_product_model", "target_id",
  // "target_name", "provider_id", "provider_name", "user_name" and
  // "document_count" (a number), always written.
  WireJson to_json() const;
  bool operator==(const SubstitutionViewModel&) const = default;
};

struct ListSupplyPlansPaginatedResponseDto {
  std::vector<SupplyPlanFullModel> plans;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;

  static ListSupplyPlansPaginatedResponseDto from_proto(
      const quenlo::ListSupplyPlansPaginatedResponse& reply);
  // {"plans", "total", "page", "limit", "total_pages"}.
  WireJson to_json() const;
  bool operator==(const ListSupplyPlansPaginatedResponseDto&) const = default;
};

struct ListSubstitutionsPaginatedResponseDto {
  std::vector<SubstitutionViewModel> substitutions;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;

  static ListSubstitutionsPaginatedResponseDto from_proto(
      const quenlo::ListSubstitutionsPaginatedResponse& reply);
  // {"substitutions", "total", "page", "limit", "total_pages"}.
  WireJson to_json() const;
  bool operator==(const ListSubstitutionsPaginatedResponseDto&) const = default;
};

}  // namespace app
