// The status of a stock journal entry: cancelled, a reversal (storno), an
// inventory or an ordinary active entry, first match wins.
#pragma once

#include <optional>
#include <string>

namespace app {

enum class JournalEntryStatusKind { cancelled, storno, inventory, active };

JournalEntryStatusKind journal_entry_status_kind(bool cancelled, bool inventory,
                                                 const std::optional<std::string>& storno_id);
// "cancelled", "storno", "inventory" or "active".
std::string journal_entry_status_key(bool cancelled, bool inventory,
                                     const std::optional<std::string>& storno_id);

}  // namespace app
