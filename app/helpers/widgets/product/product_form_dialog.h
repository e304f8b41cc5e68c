// The product form: the one dialog through which a workspace product is
// created or edited, from the product catalogue, the warehouse screen and
// the supply-plan screen. It never calls a server itself: it collects five
// texts, a manufacturer and a unit and hands them to the caller's
// `on_submit`. The manufacturer and unit sections work through the caller's
// bundles: an organisation edit, and in edit mode a change of the product's
// units, are saved at once through them, whatever the form's own save does.
//
//   ProductFormOptions options;
//   options.mode = ProductFormMode::create;
//   options.units = UnitCallbacks{.list_units = ..., .update_units = accept_units};
//   options.manufacturers = manufacturer_callbacks(catalogue);
//   options.on_submit = [&](ProductFormData data) { return controller.create(std::move(data)); };
//   std::optional<ProductFormData> saved = co_await show_product_form_dialog(widget, std::move(options));
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/org.h"
#include "app/domain/entities/unit.h"
#include "app/helpers/widgets/admin/org_edit_dialog.h"

namespace Gtk {
class Widget;
}

namespace app {

enum class ProductFormMode { create, edit };

// What the form hands out: the texts trimmed (the name never empty), the
// manufacturer and the unit as the sections show them. A unit made or
// edited in the form has the id 0.
struct ProductFormData {
  std::string name;
  std::string full_name;
  std::string model;
  std::string article;
  std::string description;
  std::optional<Org> manufacturer;
  std::optional<Unit> unit;
  bool operator==(const ProductFormData&) const = default;
};

// What the form starts with: the same fields; texts are shown as given
// (untrimmed).
using ProductFormInitialData = ProductFormData;

// How the unit section lists and saves units.
struct UnitCallbacks {
  // One page for the picker; reports its own failures and answers an empty
  // page then.
  std::function<Task<PaginatedUnits>(int page, int limit, std::optional<std::string> search)> list_units;
  // Edit mode only: saves the product's new units at once; true when saved.
  // Create-mode callers pass `accept_units`.
  std::function<Task<bool>(Gtk::Widget& context, std::string name, UnitData units)> update_units;
};

// An `update_units` that saves nothing and answers true.
Task<bool> accept_units(Gtk::Widget& context, std::string name, UnitData units);

// How the manufacturer section finds and edits organisations: the
// organisation edit dialog's callbacks (refresh from the register, save,
// the requisite dialogs) and the search.
struct ManufacturerCallbacks {
  OrgEditCallbacks edit;
  // Empty for a blank query or after a failure (reported by the callback).
  std::function<Task<std::vector<Org>>(std::string query)> search_orgs;
};

struct ProductFormOptions {
  ProductFormMode mode = ProductFormMode::create;
  // Does the caller's create or update, reports its own failures and never
  // throws: true closes the form, false keeps it open with its input.
  std::function<Task<bool>(ProductFormData data)> on_submit;
  UnitCallbacks units;
  ManufacturerCallbacks manufacturers;
  ProductFormInitialData initial;
  // Edit mode: enables the copy action, which closes the form and hands
  // over its current data (unchecked).
  std::function<void(ProductFormData data)> on_copy;
};

// Completes when the dialog has closed: with the data `on_submit` accepted,
// or none (cancelled, copied or dismissed).
Task<std::optional<ProductFormData>> show_product_form_dialog(Gtk::Widget& context,
                                                              ProductFormOptions options);

// The unit a product's stored units show as in the form: id 0, named after
// its base unit.
Unit unit_of_product(const UnitData& units);

// The units sent for a product created without a unit: a base unit with no
// name, factor "1", precision 3.
UnitData default_product_units();

}  // namespace app
