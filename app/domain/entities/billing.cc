/*
 * Decides from an invoice's status text whether it still has to be paid, and names the
 * refund-statement actions for the wire.
 */
#include "app/domain/entities/billing.h"

#include "app/utils/text/ascii_text.h"

namespace app {

bool BillingInvoice::awaits_payment() const {
  if (id.empty()) return false;
  const std::string lower = ascii_lower(status);
  return lower == "issued" || lower == "pending" || lower == "unpaid";
}

std::string_view refund_statement_action_wire_text(RefundStatementAction action) {
  switch (action) {
    case RefundStatementAction::workspace_delete:
      return "workspace_delete";
    case RefundStatementAction::plan_change:
      return "plan_change";
    case RefundStatementAction::ownership_transfer:
      return "ownership_transfer";
  }
  // Reached only by a value outside the enumeration, since each enumerator returns above.
  return "";
}

}  // namespace app
