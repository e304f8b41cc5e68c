// The picker a workspace copies a unit of measure from: the service-wide
// units catalogue, paged with a search (the shared paged picker), 440 wide,
// with no "add". A row shows the unit's name, its base unit with the full
// name and its precision. Picking calls `on_selected` with the picker's
// closer and the unit; the picker stays open unless the caller closes it.
// It calls no server itself.
#pragma once

#include <functional>
#include <optional>

#include "app/core/async/task.h"
#include "app/domain/entities/unit.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/product/paged_picker.h"
#include "app/helpers/widgets/ui_text.h"

namespace app {

struct WsCopyUnitOptions {
  UiText title;
  // One page of the catalogue; a failure it throws is told by the picker.
  PagedListPicker<Unit>::Listing list_units;
  std::function<void(DialogCloser, Unit)> on_selected;
  Clock* clock = nullptr;
};

// The picker's content (exposed for tests).
class WsCopyUnitPicker : public PagedListPicker<Unit> {
 public:
  WsCopyUnitPicker(DialogCloser dialog, WsCopyUnitOptions options);
  ~WsCopyUnitPicker() override;

 protected:
  Gtk::Widget* build_row(std::size_t index) override;
  void picked(std::size_t index) override;

 private:
  std::function<void(DialogCloser, Unit)> on_selected_;
};

// Completes when the picker has closed.
Task<void> show_ws_copy_unit_dialog(Gtk::Widget& context, WsCopyUnitOptions options);

}  // namespace app
