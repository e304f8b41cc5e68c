// The manufacturer and unit sections of the product form, and the unit
// picker they open. Each section shows the form's current value in a box
// with its buttons beside it and reports a new value through `on_changed`.
// In create mode the sections can set, replace, edit and remove their value;
// in edit mode they can only edit it: an organisation edit and a change of
// the product's units are saved at once through the caller's bundles.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <optional>

#include "app/core/async/ui_scope.h"
#include "app/helpers/utils/validators/text_controller.h"
#include "app/helpers/widgets/admin/catalog_form_parts.h"
#include "app/helpers/widgets/form_modal_template.h"
#include "app/helpers/widgets/form_submit_scope.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/product/paged_picker.h"
#include "app/helpers/widgets/product/product_form_dialog.h"

namespace app {

// An organisation's title: its short name when it has one, else its full
// name.
std::string org_title(const Org& org);

// The lines of the unit box: the name (or the base unit's), the base unit's
// full name, the precision and the count of additional units.
std::vector<std::string> unit_section_lines(const Unit& unit, ProductFormMode mode);

// Whether a unit name already carries the "edited" prefix; the prefixed name.
std::string edited_unit_name(const Unit& unit);

class ProductFormSection : public Gtk::Box {
 public:
  Gtk::Button* add_button() { return add_; }
  Gtk::Button* edit_button() { return edit_; }
  Gtk::Button* remove_button() { return remove_; }

 protected:
  ProductFormSection(ProductFormMode mode, std::function<void()> on_changed);
  // Rebuilds the box: `lines` (none: `empty_key`) and the buttons the mode
  // and the value allow.
  void show_value(const std::vector<std::string>& lines, const char* empty_key);
  void changed() {
    if (on_changed_) on_changed_();
  }
  virtual void add_value() = 0;
  virtual void edit_value() = 0;
  virtual void remove_value() = 0;

  ProductFormMode mode_;
  UiScope scope_;

 private:
  std::function<void()> on_changed_;
  Gtk::Box* box_ = nullptr;
  Gtk::Button* add_ = nullptr;
  Gtk::Button* edit_ = nullptr;
  Gtk::Button* remove_ = nullptr;
};

class ManufacturerSection : public ProductFormSection {
 public:
  ManufacturerSection(ProductFormMode mode, ManufacturerCallbacks callbacks, std::optional<Org> initial,
                      std::function<void()> on_changed);
  ~ManufacturerSection() override;
  const std::optional<Org>& value() const { return value_; }
  void set_value(std::optional<Org> org);

 protected:
  void add_value() override;
  void edit_value() override;
  void remove_value() override { set_value(std::nullopt); }

 private:
  static Task<void> search(ManufacturerSection* self);
  static Task<void> open_edit(ManufacturerSection* self, Org org);
  static Task<bool> save_and_keep(ManufacturerSection* self, std::function<Task<bool>(Org)> save, Org org);

  ManufacturerCallbacks callbacks_;
  std::optional<Org> value_;
};

class UnitSection : public ProductFormSection {
 public:
  UnitSection(ProductFormMode mode, UnitCallbacks callbacks, std::optional<Unit> initial,
              std::function<void()> on_changed);
  ~UnitSection() override;
  const std::optional<Unit>& value() const { return value_; }
  void set_value(std::optional<Unit> unit);

 protected:
  void add_value() override;
  void edit_value() override;
  void remove_value() override { set_value(std::nullopt); }

 private:
  static Task<void> pick(UnitSection* self);
  static Task<void> open_edit(UnitSection* self, Unit unit);
  static Task<bool> keep_local(UnitSection* self, Unit unit);
  static Task<bool> save_units(UnitSection* self, std::string name, UnitData units);

  UnitCallbacks callbacks_;
  std::optional<Unit> value_;
};

// The unit picker's content (exposed for tests). A pick completes the dialog
// with the unit; "add" completes it with none (the caller then opens the
// local unit dialog).
class UnitPickerContent : public PagedListPicker<Unit> {
 public:
  UnitPickerContent(DialogHandle<std::optional<Unit>> dialog, PagedListPicker<Unit>::Listing listing,
                    Clock* clock = nullptr);
  ~UnitPickerContent() override;

 protected:
  Gtk::Widget* build_row(std::size_t index) override;
  void picked(std::size_t index) override;

 private:
  DialogHandle<std::optional<Unit>> handle_;
};

// The row subtitle: the base unit, its full name in brackets, the precision.
std::string unit_picker_subtitle(const Unit& unit);

// Picks a unit from the listing, or makes a local one through "add"; none
// when cancelled.
Task<std::optional<Unit>> show_unit_picker_dialog(Gtk::Widget& context, UnitCallbacks callbacks);

// The product form's content (exposed for tests).
class ProductFormContent : public FormSubmitScope {
 public:
  ProductFormContent(DialogHandle<ProductFormData> dialog, ProductFormOptions options);
  ~ProductFormContent() override;

  // The save action (Save and Enter).
  void submit();
  void copy();
  // The five texts trimmed, the sections' values.
  ProductFormData collect_data() const;
  bool busy() const { return busy_; }

  TextController& name() { return *name_; }
  TextController& full_name() { return *full_name_; }
  TextController& model() { return *model_; }
  TextController& article() { return *article_; }
  TextController& description() { return *description_; }
  QuenloTextField& name_field() { return *name_field_; }
  ManufacturerSection& manufacturer() { return *manufacturer_; }
  UnitSection& unit() { return *unit_; }
  SaveCancelButtons& buttons() { return *buttons_; }
  FormTextActionButton* copy_button() { return copy_; }

 private:
  static Task<void> run_submit(ProductFormContent* self);
  void set_busy(bool busy);
  Gtk::Widget* text_field(const char* key, const std::shared_ptr<TextController>& controller,
                          bool multi_line);

  DialogHandle<ProductFormData> dialog_;
  ProductFormOptions options_;
  bool busy_ = false;
  std::shared_ptr<TextController> name_, full_name_, model_, article_, description_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  QuenloTextField* name_field_ = nullptr;
  std::vector<Gtk::Widget*> inputs_;
  ManufacturerSection* manufacturer_ = nullptr;
  UnitSection* unit_ = nullptr;
  FormTextActionButton* copy_ = nullptr;
  SaveCancelButtons* buttons_ = nullptr;
  std::unique_ptr<FormModalTemplate> frame_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
