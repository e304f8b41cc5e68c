// The unit create and edit dialogs: a unit's name, its base unit (short and
// full name), its precision and its additional units. They call no server:
// Save hands the name and the UnitData to the caller's callback and closes
// when it answers true. One form serves both; the units screens and the
// product form open them as they are:
//
//   co_await show_unit_create_dialog(widget, options);
//   co_await show_unit_edit_dialog(widget, unit, options);
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/controller/apps/admin/unit_form.h"
#include "app/core/async/task.h"

namespace Gtk {
class Widget;
}

namespace app {

struct UnitDialogOptions {
  UnitFormValues initial;
  bool name_read_only = false;
  bool base_read_only = false;
  bool additional_read_only = false;
  std::function<Task<bool>(std::string name, UnitData data)> on_save;
  // Edit only: a Copy button closes the dialog and hands over the values
  // as they stand (every additional row, editable).
  std::function<void(UnitFormValues values)> on_copy;
};

// Completes when the dialog has closed.
Task<void> show_unit_create_dialog(Gtk::Widget& context, UnitDialogOptions options);
Task<void> show_unit_edit_dialog(Gtk::Widget& context, UnitDialogOptions options);

}  // namespace app
