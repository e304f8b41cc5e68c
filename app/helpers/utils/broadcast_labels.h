// The texts that tables, dialogs and filters show for the wire values of
// broadcasts, templates and push deliveries, and the search match of the
// broadcast and template lists. Every label is looked up at the moment of
// the call, so it follows the interface language.
#pragma once

#include <string>
#include <vector>

#include "app/domain/entities/broadcast.h"

namespace app {

// "pending", "sent", "canceled"; any other value as it is, "—" for "".
std::string broadcast_status_label(const std::string& status);
// The translation key of a known status, or null.
const char* broadcast_status_key(const std::string& status);
// "all", "users", "admins", "roots", "ids"; any other value as it is, "—"
// for "".
std::string broadcast_target_label(const std::string& target);
// The six platform keys; any other value as it is (also "").
std::string broadcast_platform_label(const std::string& platform);
// "none", "pending", "sent", "skipped", "failed"; any other value untrimmed,
// the unknown text when it is blank.
std::string broadcast_push_status_label(const std::string& status);
// The trimmed version, or "—".
std::string broadcast_version_label(const std::string& version);
// The labels of the known platforms in their fixed order, joined by ", ";
// the all-platforms text when none is known.
std::string broadcast_platforms_label(const std::vector<std::string>& platforms);

// The interface language's code, lower-cased; "en" when unknown.
std::string current_ui_language();

// The searchable text of a row's audience: the head, the platforms' labels,
// the raw platform keys and the version, joined by spaces.
std::string broadcast_audience_extra(const std::string& head, const std::vector<std::string>& platforms,
                                     const std::string& version);
// Whether the trimmed, lower-cased query is a substring of the name, the
// extra text and every title and body text joined by spaces; a blank query
// matches every row.
bool broadcast_matches_query(const std::string& query, const LocaleMap& title, const LocaleMap& body,
                             const std::string& name, const std::string& extra);

}  // namespace app
