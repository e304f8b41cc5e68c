// What the workspace card and its dialogs show and accept, as plain values:
// the plans a picker offers, the filters of the read-only lists, the texts
// of invitation rows, the checks of typed input and the refund preview of an
// invoice. No GTK.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/domain/entities/billing.h"
#include "app/domain/entities/billing_plan.h"
#include "app/domain/entities/workspace.h"

namespace app {

// The plans a picker offers: with `restricted`, the active purchasable ones
// and the selected one; else all. The current plan is added at the end while
// it is the selection and not offered otherwise.
std::vector<BillingPlan> visible_plans_for_picker(const std::vector<BillingPlan>& plans,
                                                  const std::optional<BillingPlan>& current,
                                                  const std::optional<std::string>& selected_id,
                                                  bool restricted);
// The plans whose lower-cased name holds the trimmed, lower-cased filter.
std::vector<BillingPlan> plans_named(const std::vector<BillingPlan>& plans, std::string_view filter);
// The plan of `id` in the list, else `current` when it has that id.
std::optional<BillingPlan> plan_with_id(const std::vector<BillingPlan>& plans,
                                        const std::optional<BillingPlan>& current, const std::string& id);
// "-" without a pending plan; else its name (or id), " · " and when.
std::string pending_plan_value(const WorkspaceDetail& detail, const std::vector<BillingPlan>& plans);
// A plan's period: the days, or "workspace_tariff_unlimited" for none or
// below 1.
std::string plan_period_text(const BillingPlan& plan);

// The read-only lists' filter: the trimmed, lower-cased text; an empty one
// keeps every entry.
std::string list_filter_text(std::string_view typed);
std::string payment_search_index(const BillingPayment& payment);
bool payment_is_refund(const BillingPayment& payment);
bool subscription_matches(const BillingSubscription& subscription, const std::vector<BillingPlan>& plans,
                          const std::string& filter);
std::string subscription_plan_name(const BillingSubscription& subscription,
                                   const std::vector<BillingPlan>& plans);
bool event_matches(const WorkspaceAuditEvent& event, const std::string& filter);
// The translation key of a journal action code; none for an unknown code.
std::optional<std::string> event_action_key(std::string_view code);

// A role set named bit by bit, ascending, joined by ", "; the name of bit 0
// for an empty set.
std::string acl_label(std::int64_t acl, const std::function<std::string(int bit)>& bit_name);

// Invitation rows and cards.
std::string invite_title(const std::string& token);  // 20 characters, then "…"
std::string invite_uses(const WorkspaceInvite& invite, std::string_view separator);
enum class InviteState { deactivated, expired, exhausted, active };
InviteState invite_state(const WorkspaceInvite& invite, const DateTime& now);
const char* invite_state_key(InviteState state);

// The typed maximum of uses: none for an empty field, the number for a whole
// number from 0 on; `valid` false for anything else.
struct MaxUsesInput {
  bool valid = true;
  std::optional<int> value;
};
MaxUsesInput parse_max_uses(std::string_view typed);
// Whether the trimmed text starts like an e-mail address: text, "@", text,
// ".", text.
bool looks_like_member_email(std::string_view trimmed);
// The chosen day's local midnight as "2026-03-07T00:00:00.000".
std::string invite_expiry_text(int year, int month, int day);

// The credit an invoice returns, as the service wrote it: only a positive
// decimal (a decimal comma read as a point).
std::optional<std::string> invoice_refund_preview(const BillingInvoice& invoice);
// The invoice with status "paid" and no credit left.
BillingInvoice paid_copy(BillingInvoice invoice);

}  // namespace app
