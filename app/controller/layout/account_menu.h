// The entries of the account menu, shared by the top bar's account panel and
// the narrow frame's account pop-up: a line comes before signing out.
#pragma once

#include <string>
#include <vector>

#include "app/helpers/theme/icons.h"

namespace app {

enum class AccountAction { profile, legal_consents, support_request, my_issues, about, log_out };

struct AccountMenuEntry {
  AccountAction action;
  std::string label_key;
  Glyph glyph;
  bool danger = false;  // drawn in the danger colour, after the line
};

const std::vector<AccountMenuEntry>& account_menu_entries();

inline constexpr const char* kMyIssuesRoute = "/app/issues/mine";

}  // namespace app
