// What Save of an organisation's phone or e-mail form makes of the typed
// text. No GTK.
#pragma once

#include <optional>
#include <string>

namespace app {

enum class OrgContactKind { phone, email };

// The value to answer (a phone in its stored form, an e-mail trimmed), or
// the message that refuses it. An empty phone is refused like a malformed
// one; an e-mail only when empty (its format check is advisory).
struct ContactCheck {
  std::optional<std::string> value;
  std::optional<std::string> error;
};
ContactCheck check_contact_entry(OrgContactKind kind, const std::string& typed);

}  // namespace app
