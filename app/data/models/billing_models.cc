/*
 * Reads plans, subscriptions and the billing policy from protocol messages into plain models and
 * writes those models as JSON. Fields with presence are copied only after their has_ check, so an
 * absent value stays distinct from 0 or an empty text. List replies convert their items one by one
 * with the item's own from_proto and are written back through json_of_models, which keeps the
 * order. A new field has to be added to both from_proto and to_json, or it is lost on the way.
 */
#include "app/data/models/billing_models.h"

#include "app/data/mappers/proto_date.h"
#include "quenlo/billing.pb.h"

namespace app {

BillingPlanModel BillingPlanModel::from_proto(const quenlo::BillingPlan& p) {
  BillingPlanModel m;
  m.id = p.id();
  m.name = p.name();
  m.description = p.description();
  m.price = p.price();
  // Without the check an absent period would read as 0, the protocol default, and could not be
  // told from a period of 0 that was really sent. The same holds for the member limit.
  if (p.has_period_days()) m.period_days = p.period_days();
  if (p.has_max_members()) m.max_members = p.max_members();
  m.is_active = p.is_active();
  m.created_at = ts_to_date(p.created_at());
  m.updated_at = ts_to_date(p.updated_at());
  // An accessor of an unset message field returns a default message, so the check keeps a plan
  // without an effective time from being handed to the conversion at all.
  if (p.has_effective_at()) m.effective_at = ts_to_date(p.effective_at());
  m.revision_count = p.revision_count();
  m.expandable = p.expandable();
  m.superseded = p.superseded();
  m.awaiting_effective = p.awaiting_effective();
  m.purchasable = p.purchasable();
  return m;
}

WireJson BillingPlanModel::to_json() const {
  WireJson j = {{"id", id}, {"name", name}, {"description", description}, {"price", price}};
  put_optional(j, "period_days", period_days);
  put_optional(j, "max_members", max_members);
  j["is_active"] = is_active;
  put_optional(j, "created_at", created_at);
  put_optional(j, "updated_at", updated_at);
  put_optional(j, "effective_at", effective_at);
  j["revision_count"] = revision_count;
  j["expandable"] = expandable;
  j["superseded"] = superseded;
  j["awaiting_effective"] = awaiting_effective;
  j["purchasable"] = purchasable;
  return j;
}

BillingSubscriptionModel BillingSubscriptionModel::from_proto(const quenlo::Subscription& s) {
  BillingSubscriptionModel m;
  m.id = s.id();
  m.workspace_id = s.workspace_id();
  m.plan_id = s.plan_id();
  m.status = s.status();
  m.started_at = ts_to_date(s.started_at());
  m.expires_at = ts_to_date(s.expires_at());
  m.created_at = ts_to_date(s.created_at());
  m.updated_at = ts_to_date(s.updated_at());
  if (s.has_created_by()) m.created_by = s.created_by();
  if (s.has_created_by_email()) m.created_by_email = s.created_by_email();
  if (s.has_pending_plan_id()) m.pending_plan_id = s.pending_plan_id();
  m.pending_effective_at = ts_to_date(s.pending_effective_at());
  return m;
}

WireJson BillingSubscriptionModel::to_json() const {
  WireJson j = {{"id", id}, {"workspace_id", workspace_id}, {"plan_id", plan_id}, {"status", status}};
  put_optional(j, "started_at", started_at);
  put_optional(j, "expires_at", expires_at);
  // from_proto never sets this flag, so a model read from a message writes false; the key is
  // written regardless.
  j["auto_renew"] = auto_renew;
  put_optional(j, "created_at", created_at);
  put_optional(j, "updated_at", updated_at);
  put_optional(j, "created_by", created_by);
  put_optional(j, "created_by_email", created_by_email);
  put_optional(j, "pending_plan_id", pending_plan_id);
  put_optional(j, "pending_effective_at", pending_effective_at);
  return j;
}

BillingPolicyModel BillingPolicyModel::from_proto(const quenlo::BillingPolicy& p) {
  BillingPolicyModel m;
  m.default_plan_id = p.default_plan_id();
  m.beta_enabled = p.beta_enabled();
  if (p.has_beta_plan_id()) m.beta_plan_id = p.beta_plan_id();
  if (p.has_beta_period_days()) m.beta_period_days = p.beta_period_days();
  return m;
}

WireJson BillingPolicyModel::to_json() const {
  WireJson j = {{"default_plan_id", default_plan_id}, {"beta_enabled", beta_enabled}};
  // Presence is tested before the text is read. A model with an empty id and one with none
  // therefore give the same JSON, although operator== tells them apart.
  if (beta_plan_id && !beta_plan_id->empty()) j["beta_plan_id"] = *beta_plan_id;
  put_optional(j, "beta_period_days", beta_period_days);
  return j;
}

ListPlansResponseDto ListPlansResponseDto::from_proto(const quenlo::ListPlansResponse& reply) {
  ListPlansResponseDto dto;
  // The size of a repeated field is a signed int, hence the cast; reserving avoids regrowing the
  // list.
  dto.plans.reserve(static_cast<std::size_t>(reply.plans_size()));
  for (const auto& plan : reply.plans()) dto.plans.push_back(BillingPlanModel::from_proto(plan));
  // The counters are the server's and are not derived from the list: page 3 of 45 plans at a limit
  // of 20 holds 5 plans, while total stays 45 and total_pages 3.
  dto.total = reply.total();
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total_pages = reply.total_pages();
  return dto;
}

WireJson ListPlansResponseDto::to_json() const {
  return {{"plans", json_of_models(plans)},
          {"total", total},
          {"page", page},
          {"limit", limit},
          {"total_pages", total_pages}};
}

ListSubscriptionsResponseDto ListSubscriptionsResponseDto::from_proto(
    const quenlo::ListSubscriptionsResponse& reply) {
  ListSubscriptionsResponseDto dto;
  dto.subscriptions.reserve(static_cast<std::size_t>(reply.subscriptions_size()));
  for (const auto& s : reply.subscriptions())
    dto.subscriptions.push_back(BillingSubscriptionModel::from_proto(s));
  return dto;
}

WireJson ListSubscriptionsResponseDto::to_json() const {
  // With no subscriptions the key is still written, with an empty list, because json_of_models
  // starts from an array.
  return {{"subscriptions", json_of_models(subscriptions)}};
}

}  // namespace app
