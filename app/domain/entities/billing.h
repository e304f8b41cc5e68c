// The billing of a workspace: subscriptions, invoices, payments, plan
// changes with their refund statements, public billing numbers, and the
// administrators' billing cards. Money is decimal text as the server sends
// it; the times of invoices and payments are UTC instants.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/domain/entities/date_time.h"

namespace app {

struct BillingSubscription {
  std::string plan_id;
  std::string status;  // as the server sends it
  std::optional<DateTime> started_at;
  std::optional<DateTime> expires_at;
  bool auto_renew = false;  // this client never renews by itself
  std::optional<std::string> created_by_email;
  // The plan that takes over at pending_effective_at.
  std::optional<std::string> pending_plan_id;
  std::optional<DateTime> pending_effective_at;
  bool operator==(const BillingSubscription&) const = default;
};

struct SubscriptionsList {
  std::vector<BillingSubscription> items;
  bool operator==(const SubscriptionsList&) const = default;
};

struct BillingInvoice {
  std::string id;
  std::string number;
  std::string workspace_id;
  std::string kind;    // "change" for a plan change
  std::string status;  // as the server sends it
  std::string plan_id;
  std::string plan_name;
  std::string amount;  // the sum to pay
  std::string purpose;
  std::string unused_amount;
  std::string price;
  std::string currency;
  std::optional<DateTime> apply_at;
  std::optional<DateTime> due_at;
  std::optional<DateTime> created_at;

  // An invoice with an id whose status, in any letter case, is "issued",
  // "pending" or "unpaid".
  bool awaits_payment() const;
  bool operator==(const BillingInvoice&) const = default;
};

struct BillingPayment {
  std::string id;
  std::string invoice_id;
  std::string invoice_number;
  std::string type;
  int direction = 0;  // negative: money paid back
  std::string amount;
  std::string status;
  std::optional<std::string> description;
  std::optional<DateTime> created_at;
  bool operator==(const BillingPayment&) const = default;
};

// The actions that may need a refund statement first.
enum class RefundStatementAction { workspace_delete, plan_change, ownership_transfer };

// "workspace_delete", "plan_change", "ownership_transfer".
std::string_view refund_statement_action_wire_text(RefundStatementAction action);

struct RefundStatementPreview {
  bool required = false;  // the user must accept the statement
  std::string text;
  std::string expected_amount;  // "0.00" when the server sends none
  bool operator==(const RefundStatementPreview&) const = default;
};

// The outcome of a plan change: the new subscription and the invoice to pay,
// each only when the server sends one.
struct PlanChangeResult {
  std::optional<BillingSubscription> subscription;
  std::optional<BillingInvoice> invoice;
  bool operator==(const PlanChangeResult&) const = default;
};

// Distinct from the protocol message quenlo::WorkspacePublicNumber.
struct WorkspacePublicNumber {
  std::string id;  // workspace id
  std::int64_t public_no = 0;
  bool operator==(const WorkspacePublicNumber&) const = default;
};

struct BillingNumbers {
  std::int64_t user_no = 0;
  std::vector<WorkspacePublicNumber> workspaces;
  bool operator==(const BillingNumbers&) const = default;
};

// What an administrator sees of one workspace's billing. Distinct from the
// protocol message quenlo::AdminBillingCard.
struct AdminBillingCard {
  std::int64_t user_public_no = 0;
  std::int64_t workspace_public_no = 0;
  std::string workspace_id;
  std::string workspace_name;
  std::string owner_email;
  std::optional<std::string> plan_name;  // none without a plan
  std::optional<DateTime> subscription_expires_at;
  std::optional<std::string> pending_plan_id;
  // Without hold data: no reason, "0" frozen, not refunded.
  std::string block_reason;
  std::string frozen_amount = "0";
  bool frozen_refunded = false;
  // One line per payment: its type, a blank, its amount.
  std::vector<std::string> payments;
  bool operator==(const AdminBillingCard&) const = default;
};

}  // namespace app
