#include "app/controller/apps/admin/unit_form.h"

#include <charconv>

#include "app/helpers/utils/validators/unicode_text.h"
#include "app/utils/decimal/decimal.h"

namespace app {

UnitFormValues UnitFormValues::from_unit(const Unit& unit, bool additional_read_only) {
  UnitFormValues v;
  v.name = unit.name;
  v.base_name = unit.units.base.name;
  v.base_full_name = unit.units.base.full_name;
  v.precision = std::to_string(unit.units.precision);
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
  data.precision = !p.empty() && error == std::errc() && end == p.data() + p.size() ? parsed : 3;
  return data;
}

std::optional<std::string> UnitFormValues::refusal(bool name_read_only) const {
  if (text::trim(base_name).empty() || (!name_read_only && text::trim(name).empty())) {
    return std::string("admin_unit_name_required");
  }
  // Factors are exact decimal texts: what does not read as a number above
  // 0 (a decimal comma included) is not sent.
  for (const auto& entry : additional) {
    if (text::trim(entry.name).empty()) continue;
    const auto factor = Decimal::parse(text::trim(entry.factor));
    if (!factor || *factor <= Decimal::parse_or_zero("0")) return std::string("admin_unit_factor_invalid");
  }
  return std::nullopt;
}

}  // namespace app
