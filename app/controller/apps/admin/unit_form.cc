/*
 * Carries a unit between its stored form and the plain texts a dialog edits. A unit is unpacked
 * into texts, the texts can be checked for missing names or copied into a new form, and they are
 * packed back into unit data on saving. Trimming happens on the way out, so the form itself keeps
 * what was typed.
 */
#include "app/controller/apps/admin/unit_form.h"

#include <charconv>

#include "app/helpers/utils/validators/unicode_text.h"

namespace app {

UnitFormValues UnitFormValues::from_unit(const Unit& unit, bool additional_read_only) {
  UnitFormValues v;
  v.name = unit.name;
  v.base_name = unit.units.base.name;
  v.base_full_name = unit.units.base.full_name;
  v.precision = std::to_string(unit.units.precision);
  // The stored key is dropped; to_data keys each entry by its name again.
  for (const auto& [key, item] : unit.units.additional) {
    (void)key;
    v.additional.push_back(
        AdditionalUnitEntry{item.name, item.full_name, item.to_base, additional_read_only});
  }
  return v;
}

UnitData UnitFormValues::to_data() const {
  UnitData data;
  data.base = UnitItem{text::trim(base_name), text::trim(base_full_name), "1"};
  for (const auto& entry : additional) {
    UnitItem item{text::trim(entry.name), text::trim(entry.full_name), text::trim(entry.factor)};
    if (item.name.empty()) continue;
    bool replaced = false;
    // A linear search keeps row order: rows "box", "bag", "box" give "box" with the third row's
    // texts, then "bag".
    for (auto& [key, held] : data.additional) {
      if (key == item.name) {
        held = item;
        replaced = true;
      }
    }
    if (!replaced) data.additional.emplace_back(item.name, item);
  }
  const std::string p = text::trim(precision);
  int parsed = 3;
  auto [end, error] = std::from_chars(p.data(), p.data() + p.size(), parsed);
  // The whole text must parse: "2x" leaves 2 in parsed but stops early, so the result is 3.
  data.precision = !p.empty() && error == std::errc() && end == p.data() + p.size() ? parsed : 3;
  return data;
}

std::optional<std::string> UnitFormValues::refusal(bool name_read_only) const {
  // The base name is needed even when the unit's own name is read-only and goes unchecked.
  if (text::trim(base_name).empty() || (!name_read_only && text::trim(name).empty())) {
    return std::string("admin_unit_name_required");
  }
  return std::nullopt;
}

UnitFormValues UnitFormValues::copied() const {
  UnitFormValues out;
  out.name = text::trim(name);
  out.base_name = text::trim(base_name);
  out.base_full_name = text::trim(base_full_name);
  out.precision = text::trim(precision);
  for (const auto& entry : additional) {
    out.additional.push_back(AdditionalUnitEntry{text::trim(entry.name), text::trim(entry.full_name),
                                                 text::trim(entry.factor), false});
  }
  return out;
}

}  // namespace app
