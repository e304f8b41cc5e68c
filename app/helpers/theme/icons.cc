/*
 * Answers lookups between glyphs and theme icon names from a single static table. Going from a
 * glyph is plain indexing by enumeration value, while going back from a font code point is a
 * linear search that has to skip the rows without one. Both directions read the same rows, so a
 * new glyph needs its enumerator and its row at the same position.
 */
#include "app/helpers/theme/icons.h"

#include <algorithm>

namespace app {

// Built at the first call and shared from then on, so references into it stay valid. Icon names
// may repeat (converter and feature_reports share one), so a name does not identify a glyph.
const std::vector<GlyphInfo>& glyph_table() {
  // Ordered as the enumeration, so a glyph is also its index.
  static const std::vector<GlyphInfo> table = {
      {Glyph::user, 57759, "avatar-default-symbolic"},
      {Glyph::theme_light_mode, 57630, "weather-clear-night-symbolic"},
      {Glyph::theme_dark_mode, 57720, "weather-clear-symbolic"},
      {Glyph::legal, 58463, "emblem-documents-symbolic"},
      {Glyph::support, 58813, "audio-headset-symbolic"},
      {Glyph::issues, 57623, "view-list-bullet-symbolic"},
      {Glyph::about, 57593, "help-about-symbolic"},
      {Glyph::log_out, 57614, "system-log-out-symbolic"},
      {Glyph::workspace, 58480, "network-workgroup-symbolic"},
      {Glyph::converter, 58150, "x-office-spreadsheet-symbolic"},
      {Glyph::users, 57764, "system-users-symbolic"},
      {Glyph::orgs, 57804, "x-office-address-book-symbolic"},
      {Glyph::units, 57675, "accessories-calculator-symbolic"},
      {Glyph::tariffs, 57514, "auth-smartcard-symbolic"},
      {Glyph::promo, 57871, "emblem-favorite-symbolic"},
      {Glyph::broadcasts, 57909, "mail-send-symbolic"},
      {Glyph::broadcast_templates, 58529, "folder-templates-symbolic"},
      {Glyph::cookies, 57963, "preferences-system-privacy-symbolic"},
      {Glyph::inbox, 57591, "mail-unread-symbolic"},
      {Glyph::audit, 57688, "document-open-recent-symbolic"},
      {Glyph::warehouses, 58342, "drive-multidisk-symbolic"},
      {Glyph::supply_plans, 57748, "x-office-calendar-symbolic"},
      {Glyph::reports, 58018, "x-office-presentation-symbolic"},
      {Glyph::journal, 57439, "accessories-dictionary-symbolic"},
      {Glyph::products, 58176, "package-x-generic-symbolic"},
      {Glyph::brand_mark, 58665, "applications-engineering-symbolic"},
      {Glyph::feature_products, 57641, "view-grid-symbolic"},
      {Glyph::feature_supply_plans, 58116, "view-list-ordered-symbolic"},
      {Glyph::feature_reports, 58129, "x-office-spreadsheet-symbolic"},
      {Glyph::cross_platform, 58274, "computer-symbolic"},
      {Glyph::mail, 57615, "mail-read-symbolic"},
      {Glyph::markdown_view, 0xE0BA, "view-reveal-symbolic"},
      {Glyph::markdown_edit, 0xE1F9, "document-edit-symbolic"},
      {Glyph::markdown_split, 0xE098, "view-dual-symbolic"},
      {Glyph::menu, 0, "open-menu-symbolic"},
      {Glyph::forward, 0, "go-next-symbolic"},
      {Glyph::close, 0, "window-close-symbolic"},
      {Glyph::notifications, 0, "preferences-system-notifications-symbolic"},
      {Glyph::language, 0, "preferences-desktop-locale-symbolic"},
  };
  return table;
}

// The row's own glyph field is not compared here: a row out of place would silently give another
// glyph's icon. Glyph::legal has value 3 and so reads the fourth row, "emblem-documents-symbolic".
// A value past the last row makes at() throw std::out_of_range.
const GlyphInfo& glyph_info(Glyph glyph) {
  return glyph_table().at(static_cast<std::size_t>(glyph));
}

std::string_view icon_name(Glyph glyph) {
  return glyph_info(glyph).icon_name;
}

std::optional<Glyph> glyph_for_code_point(int code_point) {
  // The toolkit rows all hold 0, so without this check a code point of 0 would find the first of
  // them, Glyph::menu.
  if (code_point <= 0) return std::nullopt;
  const auto& table = glyph_table();
  auto it = std::find_if(table.begin(), table.end(),
                         [&](const GlyphInfo& g) { return g.code_point == code_point; });
  if (it == table.end()) return std::nullopt;
  return it->glyph;
}

}  // namespace app
