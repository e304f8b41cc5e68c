/*
 * Reduces an entry's flags to one status by fixed precedence, then maps that status to its text
 * key, so both functions always agree.
 */
#include "app/controller/apps/workspace/journal/journal_entry_status.h"

namespace app {

JournalEntryStatusKind journal_entry_status_kind(bool cancelled, bool inventory,
                                                 const std::optional<std::string>& storno_id) {
  // The order decides when several apply: a cancelled inventory entry with a storno id is
  // cancelled; without the cancellation it is storno.
  if (cancelled) return JournalEntryStatusKind::cancelled;
  // An empty id counts as none.
  if (storno_id && !storno_id->empty()) return JournalEntryStatusKind::storno;
  if (inventory) return JournalEntryStatusKind::inventory;
  return JournalEntryStatusKind::active;
}

std::string journal_entry_status_key(bool cancelled, bool inventory,
                                     const std::optional<std::string>& storno_id) {
  switch (journal_entry_status_kind(cancelled, inventory, storno_id)) {
    case JournalEntryStatusKind::cancelled:
      return "cancelled";
    case JournalEntryStatusKind::storno:
      return "storno";
    case JournalEntryStatusKind::inventory:
      return "inventory";
    case JournalEntryStatusKind::active:
      break;
  }
  return "active";
}

}  // namespace app
