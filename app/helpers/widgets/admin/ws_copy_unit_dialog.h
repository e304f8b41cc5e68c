// The picker a workspace copies a unit of measure from: the service-wide
// units catalogue, paged with a search (the paged picker body), 440 wide.
// A row shows the unit's name, its base unit with the full name and its
// precision. Picking calls `on_selected` with the picker's closer and the
// unit; the picker stays open unless the caller closes it. It calls no
// server itself.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/domain/entities/unit.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/ui_text.h"

namespace Gtk {
class Widget;
}

namespace app {

class Clock;

struct WsCopyUnitOptions {
  UiText title;
  // One page of the catalogue; failures show nothing in the picker.
  std::function<Task<PaginatedUnits>(int page, int limit, std::optional<std::string> search)> list_units;
  std::function<void(DialogCloser, Unit)> on_selected;
  Clock* clock = nullptr;
};

// "кг (килограмм) · Precision: 3": the base unit, its full name when there
// is one, and the precision.
std::string ws_copy_unit_subtitle(const Unit& unit);

// Completes when the picker has closed.
Task<void> show_ws_copy_unit_dialog(Gtk::Widget& context, WsCopyUnitOptions options);

}  // namespace app
