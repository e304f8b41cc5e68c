/*
 * Turns the data behind the workspace card's dialogs into display texts, filter decisions and
 * checked input. The functions keep no state: lists, filters and the current time come in as
 * arguments. Filters are compared in lower case; plans_named() prepares its filter itself, while
 * subscription_matches() and event_matches() expect one that has already been through
 * list_filter_text(). Where a plan id is not in the given list, the functions that name a plan
 * fall back to the id.
 */
#include "app/controller/apps/workspace/workspace_card_texts.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>

#include "app/controller/apps/workspace/workspace_rows.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/utils/acl/acl.h"
#include "app/utils/decimal/decimal.h"

namespace app {
namespace {

// Goes through Unicode text instead of single bytes, so letters outside ASCII are lowered too.
std::string lower(std::string_view text) {
  return text::to_utf8(text::to_lower(text::to_unicode(text)));
}

// Only the text is lowered, so the filter must arrive in lower case: "Pro" would not be found even
// in "Pro plan". An empty filter is found in every text.
bool holds(std::string_view text, const std::string& filter) {
  return lower(text).find(filter) != std::string::npos;
}

// A missing text matches nothing, not even an empty filter.
bool holds_optional(const std::optional<std::string>& text, const std::string& filter) {
  return text && holds(std::string_view(*text), filter);
}

}  // namespace

// A restricted picker offers active, purchasable plans, plus the selected one even if it is
// neither, so that the present choice does not vanish. With A on sale, B inactive and B selected,
// the answer is A and B.
std::vector<BillingPlan> visible_plans_for_picker(const std::vector<BillingPlan>& plans,
                                                  const std::optional<BillingPlan>& current,
                                                  const std::optional<std::string>& selected_id,
                                                  bool restricted) {
  std::vector<BillingPlan> out;
  for (const auto& plan : plans) {
    const bool selected = selected_id && plan.id == *selected_id;
    if (!restricted || (plan.is_active && plan.purchasable) || selected) out.push_back(plan);
  }
  // The selected plan may be absent from the list altogether. It is then taken from current and
  // added at the end, once only.
  if (current && selected_id && current->id == *selected_id &&
      std::none_of(out.begin(), out.end(), [&](const BillingPlan& p) { return p.id == current->id; })) {
    out.push_back(*current);
  }
  return out;
}

// Prepares the filter itself, so typed text can be passed directly; blanks alone keep every plan.
std::vector<BillingPlan> plans_named(const std::vector<BillingPlan>& plans, std::string_view filter) {
  const std::string wanted = list_filter_text(filter);
  std::vector<BillingPlan> out;
  for (const auto& plan : plans) {
    if (wanted.empty() || holds(plan.name, wanted)) out.push_back(plan);
  }
  return out;
}

// The listed plan wins; current is used only when the list does not hold the id.
std::optional<BillingPlan> plan_with_id(const std::vector<BillingPlan>& plans,
                                        const std::optional<BillingPlan>& current, const std::string& id) {
  for (const auto& plan : plans) {
    if (plan.id == id) return plan;
  }
  if (current && current->id == id) return current;
  return std::nullopt;
}

std::string pending_plan_value(const WorkspaceDetail& detail, const std::vector<BillingPlan>& plans) {
  if (!detail.subscription || !detail.subscription->pending_plan_id ||
      detail.subscription->pending_plan_id->empty())
    return "-";
  const std::string& id = *detail.subscription->pending_plan_id;
  // The id stands in for the name until a listed plan with that id is found.
  std::string name = id;
  for (const auto& plan : plans) {
    if (plan.id == id) {
      name = plan.name;
      break;
    }
  }
  return name + " · " + format_tariff_expires(detail.subscription->pending_effective_at);
}

std::string plan_period_text(const BillingPlan& plan) {
  // A missing period and one below 1 day both read as unlimited; 30 gives "30".
  if (!plan.period_days || *plan.period_days < 1) return tr("workspace_tariff_unlimited");
  return std::to_string(*plan.period_days);
}

std::string list_filter_text(std::string_view typed) {
  return lower(text::trim(typed));
}

// Joins the searchable fields into one lowered line. A filter can therefore span neighbouring
// fields: "10.00 paid" finds a payment with amount "10.00" and status "paid".
std::string payment_search_index(const BillingPayment& payment) {
  std::vector<std::string> parts{payment.id,   payment.invoice_id, payment.invoice_number,
                                 payment.type, payment.amount,     payment.status};
  if (payment.description) parts.push_back(*payment.description);
  if (payment.created_at) parts.push_back(date_to_json_text(*payment.created_at));
  std::string joined;
  for (const auto& part : parts) {
    if (!joined.empty()) joined += ' ';
    joined += part;
  }
  return lower(joined);
}

// Either sign is enough: a negative direction, or "refund" anywhere in the type in any letter
// case.
bool payment_is_refund(const BillingPayment& payment) {
  return payment.direction < 0 || lower(payment.type).find("refund") != std::string::npos;
}

std::string subscription_plan_name(const BillingSubscription& subscription,
                                   const std::vector<BillingPlan>& plans) {
  for (const auto& plan : plans) {
    if (plan.id == subscription.plan_id) return plan.name;
  }
  return subscription.plan_id;
}

bool subscription_matches(const BillingSubscription& subscription, const std::vector<BillingPlan>& plans,
                          const std::string& filter) {
  if (filter.empty()) return true;
  if (holds(subscription.status, filter) || holds(subscription.plan_id, filter) ||
      holds_optional(subscription.created_by_email, filter))
    return true;
  // The plan's name can match only if the plan is in the list; otherwise the subscription is still
  // found by its plan id above.
  for (const auto& plan : plans) {
    if (plan.id == subscription.plan_id && holds(plan.name, filter)) return true;
  }
  return false;
}

bool event_matches(const WorkspaceAuditEvent& event, const std::string& filter) {
  if (filter.empty()) return true;
  // The action is searched by its code, not by the translated text that event_action_key() leads
  // to.
  return holds(event.action, filter) || holds_optional(event.user_email, filter) ||
         holds_optional(event.user_name, filter) || holds_optional(event.reason, filter);
}

// Codes are compared exactly. "user_login" gives "workspace_event_action_user_login"; an unlisted
// code gives nothing, so no key without a translation is made up.
std::optional<std::string> event_action_key(std::string_view code) {
  static const char* const kCodes[] = {"activate",
                                       "deactivate",
                                       "setdelete",
                                       "undelete",
                                       "billing_block",
                                       "billing_unblock",
                                       "subscription_expired",
                                       "billing_auto_renew",
                                       "billing_auto_renew_failed",
                                       "create_invite",
                                       "deactivate_invite",
                                       "user_joined",
                                       "user_added",
                                       "user_login",
                                       "user_logout",
                                       "user_removed",
                                       "member_acl_updated",
                                       "ownership_transferred"};
  for (const char* known : kCodes) {
    if (code == known) return "workspace_event_action_" + std::string(known);
  }
  return std::nullopt;
}

std::string acl_label(std::int64_t acl, const std::function<std::string(int bit)>& bit_name) {
  const std::vector<int> bits = Acl::from_int64(acl).bits();
  // Without any bit the label is the name of bit 0, not an empty text.
  if (bits.empty()) return bit_name(0);
  std::string out;
  for (int bit : bits) {
    if (!out.empty()) out += ", ";
    out += bit_name(bit);
  }
  return out;
}

// Counts whole characters, not bytes: 20 stay unchanged, while 25 become the first 20 and "…".
std::string invite_title(const std::string& token) {
  const icu::UnicodeString text = text::to_unicode(token);
  if (text.countChar32() <= 20) return token;
  icu::UnicodeString head;
  // moveIndex32 steps over whole code points, so a surrogate pair is never cut in half.
  text.extract(0, text.moveIndex32(0, 20), head);
  return text::to_utf8(head) + "…";
}

// With 3 uses, a limit of 10 and "/" the text is "3/10"; without a limit it is "3". A missing
// count reads as 0.
std::string invite_uses(const WorkspaceInvite& invite, std::string_view separator) {
  std::string out = std::to_string(invite.used_count.value_or(0));
  if (invite.max_uses) out += std::string(separator) + std::to_string(*invite.max_uses);
  return out;
}

// The order decides when several states apply: a deactivated invitation stays so even if it is
// also expired or used up. At the exact moment of expiry it is not yet expired. A limit of 0 is
// exhausted at once, since 0 >= 0.
InviteState invite_state(const WorkspaceInvite& invite, const DateTime& now) {
  if (!invite.is_active) return InviteState::deactivated;
  if (invite.expires_at && invite.expires_at->micros < now.micros) return InviteState::expired;
  if (invite.max_uses && invite.used_count.value_or(0) >= *invite.max_uses) return InviteState::exhausted;
  return InviteState::active;
}

const char* invite_state_key(InviteState state) {
  switch (state) {
    case InviteState::deactivated:
      return "workspace_invite_status_deactivated";
    case InviteState::expired:
      return "workspace_invite_status_expired";
    case InviteState::exhausted:
      return "workspace_invite_status_exhausted";
    case InviteState::active:
      // Leaves the switch for the shared return below, which also covers a value outside the
      // enumeration.
      break;
  }
  return "workspace_invite_status_active";
}

// Blank input gives the default MaxUsesInput, input that is no valid count gives false without a
// value, and "12" gives true with 12.
MaxUsesInput parse_max_uses(std::string_view typed) {
  const std::string trimmed = text::trim(typed);
  if (trimmed.empty()) return {};
  int value = 0;
  const char* end = trimmed.data() + trimmed.size();
  auto [stop, error] = std::from_chars(trimmed.data(), end, value);
  // The whole text must be a number: "12a" stops early, "99999999999" does not fit an int, and
  // "-1" parses but is negative.
  if (error != std::errc() || stop != end || value < 0) return {false, std::nullopt};
  return {true, value};
}

bool looks_like_member_email(std::string_view trimmed) {
  const auto at = trimmed.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  // Text without "@" up to a dot, and text after it; whatever follows a
  // valid beginning is not checked.
  const std::string_view rest = trimmed.substr(at + 1);
  std::size_t i = 0;
  while (i < rest.size() && rest[i] != '@') {
    if (rest[i] == '.' && i > 0 && i + 1 < rest.size() && rest[i + 1] != '@') return true;
    ++i;
  }
  return false;
}

// Midnight of the given day, without a time zone: 2031, 3, 7 gives "2031-03-07T00:00:00.000". The
// month is printed as passed, so January must be 1.
std::string invite_expiry_text(int year, int month, int day) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT00:00:00.000", year, month, day);
  return buffer;
}

// A decimal comma is replaced only for parsing; the answer keeps the amount as written, so "12,50"
// is checked as 12.50 and returned as "12,50". Zero, negative and unreadable amounts give nothing.
std::optional<std::string> invoice_refund_preview(const BillingInvoice& invoice) {
  const std::string trimmed = text::trim(invoice.unused_amount);
  if (trimmed.empty()) return std::nullopt;
  std::string dotted = trimmed;
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  const std::optional<Decimal> value = Decimal::parse(dotted);
  if (!value || value->sign() <= 0) return std::nullopt;
  return trimmed;
}

// Works on its own copy, leaving the caller's invoice as it was. Clearing the unused amount makes
// invoice_refund_preview() give nothing for the copy.
BillingInvoice paid_copy(BillingInvoice invoice) {
  invoice.status = "paid";
  invoice.unused_amount.clear();
  return invoice;
}

}  // namespace app
