// Supply plans of the current workspace: which product a providing stock is
// to deliver to a target stock, in what quantity, and the substitutions that
// cover part of a position with another product. Stocks are named by their
// ids; quantities are decimal texts, carried unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/domain/entities/date_time.h"
#include "app/domain/entities/document.h"
#include "app/utils/bytes/shared_bytes.h"

namespace app {

// One plan position. The target stock's name, the times and the documents
// the reply carries are not kept.
struct SupplyPlan {
  std::string id;
  std::string provider_id;
  std::string provider_name;
  std::string target_id;
  std::string product_id;
  std::string product_name;
  std::string product_model;
  std::string product_article;
  std::string manufacturer_name;
  std::string unit_name;
  std::string planned_qty;
  std::optional<std::string> note;  // none when the server sent none or ""
  bool operator==(const SupplyPlan&) const = default;
};

// A quantity of a position's planned product covered by another product.
struct SupplyPlanSubstitution {
  std::string id;
  std::string substitute_product_id;
  std::string qty_planned;
  std::string qty_substitute;
  std::optional<std::string> reason;
  std::optional<DateTime> created_at;
  // None while the substitution is in force.
  std::optional<DateTime> cancelled_at;
  std::vector<Document> documents;
  bool operator==(const SupplyPlanSubstitution&) const = default;
};

// A substitution as the substitution list shows it.
struct SupplyPlanSubstitutionView {
  SupplyPlanSubstitution substitution;
  std::string substitute_product_name;
  std::string substitute_product_model;
  std::string user_name;  // who recorded it
  bool operator==(const SupplyPlanSubstitutionView&) const = default;
};

// The positions of one target stock and how many the server counts (there
// may be more than the one page the client asks for).
struct PaginatedSupplyPlans {
  std::vector<SupplyPlan> items;
  std::int64_t total = 0;
  bool operator==(const PaginatedSupplyPlans&) const = default;
};

struct PaginatedSubstitutions {
  std::vector<SupplyPlanSubstitutionView> items;
  bool operator==(const PaginatedSubstitutions&) const = default;
};

// The one page each list asks for: the whole plan of a target stock (up to
// 1000 positions) and up to 100 substitutions, cancelled ones included.
inline constexpr int kSupplyPlanListLimit = 1000;
inline constexpr int kSubstitutionListLimit = 100;

// A new position. The note and the documents (uploaded beforehand, linked
// by the server) are sent only when given.
struct NewSupplyPlan {
  std::string provider_id;
  std::string target_id;
  std::string product_id;
  std::string planned_qty;
  std::optional<std::string> note;
  std::vector<std::string> document_ids;
  bool operator==(const NewSupplyPlan&) const = default;
};

// A position's new provider, target, product, quantity and note; its
// documents stay as they are. No note leaves the request's note unset.
struct SupplyPlanChange {
  std::string id;
  std::string provider_id;
  std::string target_id;
  std::string product_id;
  std::string planned_qty;
  std::optional<std::string> note;
  bool operator==(const SupplyPlanChange&) const = default;
};

// A CSV file of positions, all with the same provider and target. The bytes
// travel unchanged.
struct SupplyPlanCsvImport {
  SharedBytes data;
  std::string provider_id;
  std::string target_id;
  std::vector<std::string> document_ids;
  bool operator==(const SupplyPlanCsvImport&) const = default;
};

// A new substitution of a position's product. The reason and the documents
// are sent only when given; the request's operation id never is.
struct NewSubstitution {
  std::string plan_id;
  std::string substitute_product_id;
  std::string qty_planned;
  std::string qty_substitute;
  std::optional<std::string> reason;
  std::vector<std::string> document_ids;
  bool operator==(const NewSubstitution&) const = default;
};

}  // namespace app
