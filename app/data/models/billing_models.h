// Tariff plans, the billing policy and subscriptions as the wire carries
// them, with their JSON forms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/data/models/wire_json.h"

namespace quenlo {
class BillingPlan;
class BillingPolicy;
class Subscription;
class ListPlansResponse;
class ListSubscriptionsResponse;
}  // namespace quenlo

namespace app {

// The JSON forms of a list of models, in order.
template <typename Model>
WireJson json_of_models(const std::vector<Model>& models) {
  WireJson list = WireJson::array();
  for (const Model& m : models) list.push_back(m.to_json());
  return list;
}

struct BillingPlanModel {
  std::string id;
  std::string name;
  std::string description;
  std::string price;
  std::optional<int> period_days;  // only when the message has it
  std::optional<int> max_members;  // only when the message has it
  bool is_active = false;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;
  std::optional<DateTime> effective_at;
  int revision_count = 0;
  bool expandable = false;
  bool superseded = false;
  bool awaiting_effective = false;
  bool purchasable = false;

  static BillingPlanModel from_proto(const quenlo::BillingPlan& plan);
  WireJson to_json() const;
  bool operator==(const BillingPlanModel&) const = default;
};

struct BillingSubscriptionModel {
  std::string id;
  std::string workspace_id;
  std::string plan_id;
  std::string status;
  std::optional<DateTime> started_at;
  std::optional<DateTime> expires_at;
  bool auto_renew = false;  // always false
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;
  std::optional<std::string> created_by;        // only when the message has it
  std::optional<std::string> created_by_email;  // only when the message has it
  std::optional<std::string> pending_plan_id;   // only when the message has it
  std::optional<DateTime> pending_effective_at;

  static BillingSubscriptionModel from_proto(const quenlo::Subscription& subscription);
  WireJson to_json() const;
  bool operator==(const BillingSubscriptionModel&) const = default;
};

struct BillingPolicyModel {
  std::string default_plan_id;
  bool beta_enabled = false;
  std::optional<std::string> beta_plan_id;  // only when the message has it
  std::optional<int> beta_period_days;      // only when the message has it

  // The update time is not kept.
  static BillingPolicyModel from_proto(const quenlo::BillingPolicy& policy);
  // "beta_plan_id" only when present and not empty.
  WireJson to_json() const;
  bool operator==(const BillingPolicyModel&) const = default;
};

struct ListPlansResponseDto {
  std::vector<BillingPlanModel> plans;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;

  static ListPlansResponseDto from_proto(const quenlo::ListPlansResponse& reply);
  // {"plans", "total", "page", "limit", "total_pages"}.
  WireJson to_json() const;
  bool operator==(const ListPlansResponseDto&) const = default;
};

struct ListSubscriptionsResponseDto {
  std::vector<BillingSubscriptionModel> subscriptions;

  static ListSubscriptionsResponseDto from_proto(const quenlo::ListSubscriptionsResponse& reply);
  // {"subscriptions"}.
  WireJson to_json() const;
  bool operator==(const ListSubscriptionsResponseDto&) const = default;
};

}  // namespace app
