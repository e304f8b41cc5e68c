// The values of the unit create and edit dialogs and the UnitData they
// make. No GTK.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/domain/entities/unit.h"

namespace app {

// One additional unit as the dialogs edit it.
struct AdditionalUnitEntry {
  std::string name;
  std::string full_name;
  std::string factor;
  bool read_only = false;
};

struct UnitFormValues {
  std::string name;
  std::string base_name;
  std::string base_full_name;
  std::string precision = "3";
  std::vector<AdditionalUnitEntry> additional;

  static UnitFormValues from_unit(const Unit& unit, bool additional_read_only = false);
  // The base unit (factor "1"), the additional units keyed by their trimmed
  // names in row order (blank names skipped, a repeated name keeps its first
  // place with the later texts) and the precision (3 when not a number).
  UnitData to_data() const;
  // What Copy hands on: every text trimmed, every row kept (blank ones too)
  // and editable.
  UnitFormValues copied() const;
  // Why Save is refused: the translation key, or none. The factors are
  // texts the unit holds as typed: none is refused.
  std::optional<std::string> refusal(bool name_read_only) const;
};

}  // namespace app
