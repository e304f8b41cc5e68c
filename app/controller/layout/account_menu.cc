/*
 * Holds the account menu as one constant table, built on the first call and handed out by
 * reference, so pointers to its entries stay valid. Only log_out sets danger.
 */
#include "app/controller/layout/account_menu.h"

namespace app {

const std::vector<AccountMenuEntry>& account_menu_entries() {
  static const std::vector<AccountMenuEntry> entries = {
      {AccountAction::profile, "profile_label", Glyph::user},
      {AccountAction::legal_consents, "profile_legal_menu", Glyph::legal},
      {AccountAction::support_request, "tech_support", Glyph::support},
      {AccountAction::my_issues, "issue_my_list", Glyph::issues},
      {AccountAction::about, "about_program", Glyph::about},
      {AccountAction::log_out, "log_out", Glyph::log_out, true},
  };
  return entries;
}

}  // namespace app
