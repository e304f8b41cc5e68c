/*
 * Maps billing data to entities along two routes: from models that were already decoded, and
 * directly from protocol messages. On the direct route, utc_when_set handles the times of
 * invoices, payments and subscriptions, and plan_change_from_proto reuses the invoice and
 * subscription readers. admin_card_from_proto mixes the two, reading its subscription through
 * BillingSubscriptionModel.
 */
#include "app/data/mappers/billing_mappers.h"

#include "app/data/mappers/proto_date.h"
#include "quenlo/billing.pb.h"

namespace app {
namespace {

// A field the message has set, as a UTC instant (a set zero is the epoch);
// none when unset or beyond the range of dates.
std::optional<DateTime> utc_when_set(bool has, const google::protobuf::Timestamp& ts) {
  if (!has) return std::nullopt;
  // Zero is answered before ts_to_date is asked, so a set epoch does not depend on how that
  // function treats zero. Other values it cannot convert become none.
  if (ts.seconds() == 0 && ts.nanos() == 0) return DateTime::in_utc(0);
  const auto date = ts_to_date(ts);
  if (!date) return std::nullopt;
  return date->to_utc();
}

}  // namespace

// Filled by position, so the order must match BillingPlan's declaration; swapping two neighbours
// of the same type would still compile.
BillingPlan to_domain(const BillingPlanModel& m) {
  return {m.id,
          m.name,
          m.description,
          m.price,
          m.period_days,
          m.max_members,
          m.is_active,
          m.created_at,
          m.updated_at,
          m.effective_at,
          m.revision_count,
          m.expandable,
          m.superseded,
          m.awaiting_effective,
          m.purchasable};
}

// Positional like the plan above, and mirrored by to_model below. A new policy field has to be
// added to both, in the same place, or it is lost on the way back.
BillingPolicy to_domain(const BillingPolicyModel& m) {
  return {m.default_plan_id, m.beta_enabled, m.beta_plan_id, m.beta_period_days};
}

BillingPolicyModel to_model(const BillingPolicy& p) {
  return {p.default_plan_id, p.beta_enabled, p.beta_plan_id, p.beta_period_days};
}

// Assigned by name, so members of BillingSubscription not listed here keep their defaults.
BillingSubscription to_domain(const BillingSubscriptionModel& m) {
  BillingSubscription s;
  s.plan_id = m.plan_id;
  s.status = m.status;
  s.started_at = m.started_at;
  s.expires_at = m.expires_at;
  s.created_by_email = m.created_by_email;
  s.pending_plan_id = m.pending_plan_id;
  s.pending_effective_at = m.pending_effective_at;
  return s;
}

// Scalar and text fields have no presence check: an unset one reads as the protobuf default, such
// as "" for a text.
BillingInvoice invoice_from_proto(const quenlo::Invoice& p) {
  BillingInvoice i;
  i.id = p.id();
  i.number = p.number();
  i.workspace_id = p.workspace_id();
  i.kind = p.kind();
  i.status = p.status();
  i.plan_id = p.plan_id();
  i.plan_name = p.plan_name();
  i.amount = p.amount();
  i.purpose = p.purpose();
  i.unused_amount = p.unused_amount();
  i.price = p.price();
  i.currency = p.currency();
  // The has_ flag must go along with the value, because the getter of an unset message field
  // returns a zero timestamp, which alone would look like a set epoch.
  i.apply_at = utc_when_set(p.has_apply_at(), p.apply_at());
  i.due_at = utc_when_set(p.has_due_at(), p.due_at());
  i.created_at = utc_when_set(p.has_created_at(), p.created_at());
  return i;
}

BillingPayment payment_from_proto(const quenlo::Payment& p) {
  BillingPayment out;
  out.id = p.id();
  out.invoice_id = p.invoice_id();
  out.invoice_number = p.invoice_number();
  out.type = p.type();
  out.direction = p.direction();
  out.amount = p.amount();
  out.status = p.status();
  // A description sent as "" is still assigned; one that was not sent leaves the member at its
  // default.
  if (p.has_description()) out.description = p.description();
  out.created_at = utc_when_set(p.has_created_at(), p.created_at());
  return out;
}

// The counterpart of the BillingSubscriptionModel overload for replies read directly. It fills the
// same seven members, so a field added to one usually belongs in the other.
BillingSubscription subscription_from_proto(const quenlo::Subscription& p) {
  BillingSubscription s;
  s.plan_id = p.plan_id();
  s.status = p.status();
  s.started_at = utc_when_set(p.has_started_at(), p.started_at());
  s.expires_at = utc_when_set(p.has_expires_at(), p.expires_at());
  if (p.has_created_by_email()) s.created_by_email = p.created_by_email();
  if (p.has_pending_plan_id()) s.pending_plan_id = p.pending_plan_id();
  s.pending_effective_at = utc_when_set(p.has_pending_effective_at(), p.pending_effective_at());
  return s;
}

RefundStatementPreview refund_statement_preview_from_proto(const quenlo::RefundStatementPreviewResponse& p) {
  // The amount stays text and is not parsed: "12.50" passes through as it is, and only "" is
  // replaced.
  return {p.required(), p.text(), p.expected_amount().empty() ? std::string("0.00") : p.expected_amount()};
}

// The two parts are independent: a reply may yield both, one or neither, and the caller has to
// test each.
PlanChangeResult plan_change_from_proto(const quenlo::PlanChangeResponse& p) {
  PlanChangeResult r;
  if (p.has_subscription()) r.subscription = subscription_from_proto(p.subscription());
  if (p.has_invoice()) r.invoice = invoice_from_proto(p.invoice());
  return r;
}

BillingNumbers billing_numbers_from_proto(const quenlo::MyBillingNumbersResponse& p) {
  BillingNumbers n;
  n.user_no = p.user_no();
  n.workspaces.reserve(static_cast<std::size_t>(p.workspaces_size()));
  // Each entry pairs a workspace id with its public number, in that order, and keeps the reply's
  // order.
  for (const auto& w : p.workspaces()) n.workspaces.push_back({w.id(), w.public_no()});
  return n;
}

// Flattens the card's nested messages into one entity; each optional message is tested first, so
// the entity's defaults survive when it is missing.
AdminBillingCard admin_card_from_proto(const quenlo::AdminBillingCard& p) {
  AdminBillingCard c;
  c.user_public_no = p.user_public_no();
  c.workspace_public_no = p.workspace_public_no();
  c.workspace_id = p.workspace_id();
  c.workspace_name = p.workspace_name();
  c.owner_email = p.owner_email();
  if (p.has_plan()) c.plan_name = p.plan().name();
  if (p.has_subscription()) {
    // Goes through the model, not subscription_from_proto, so the expiry follows the model's date
    // conversion; a change to utc_when_set does not reach it.
    const auto subscription = BillingSubscriptionModel::from_proto(p.subscription());
    c.subscription_expires_at = subscription.expires_at;
    c.pending_plan_id = subscription.pending_plan_id;
  }
  // The three values are taken as a group: a control message that is present replaces all three
  // defaults, even with fields it left unset.
  if (p.has_control()) {
    c.block_reason = p.control().block_reason();
    c.frozen_amount = p.control().frozen_amount();
    c.frozen_refunded = p.control().frozen_refunded();
  }
  c.payments.reserve(static_cast<std::size_t>(p.payments_size()));
  // Each payment becomes one line of text, so type "refund" with amount "10.00" reads "refund
  // 10.00".
  for (const auto& payment : p.payments()) c.payments.push_back(payment.type() + " " + payment.amount());
  return c;
}

}  // namespace app
