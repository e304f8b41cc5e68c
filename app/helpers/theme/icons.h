// The one table from the glyphs the screens name (by the code point of the
// icon font the designs were drawn with) to the icon names of the packaged
// symbolic icon theme (Adwaita) that draws them here. Screens ask for a
// Glyph; nothing else in the code names an icon.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace app {

enum class Glyph {
  user,
  theme_light_mode,  // shown while the light mode is on: the way to the dark one
  theme_dark_mode,   // shown while the dark mode is on: the way to the light one
  legal,
  support,
  issues,
  about,
  log_out,
  workspace,
  converter,
  users,
  orgs,
  units,
  tariffs,
  promo,
  broadcasts,
  broadcast_templates,
  cookies,
  inbox,
  audit,
  warehouses,
  supply_plans,
  reports,
  journal,
  products,
  brand_mark,  // the about box's emblem
  feature_products,
  feature_supply_plans,
  feature_reports,
  cross_platform,
  mail,
  markdown_view,  // the markdown editor's mode chips
  markdown_edit,
  markdown_split,
  // Toolkit glyphs without a code point of their own.
  menu,
  forward,
  close,
  notifications,
  language,
};

struct GlyphInfo {
  Glyph glyph;
  int code_point;  // 0 for the toolkit glyphs
  std::string_view icon_name;
};

const std::vector<GlyphInfo>& glyph_table();
const GlyphInfo& glyph_info(Glyph glyph);
std::string_view icon_name(Glyph glyph);
// The glyph drawn for a code point of the icon font, if the table has it.
std::optional<Glyph> glyph_for_code_point(int code_point);

}  // namespace app
