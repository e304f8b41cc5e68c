// The spreadsheet body of the preview: one tab per sheet (from two sheets
// on), the truncation notice, and the selected sheet as a read-only grid of
// the generic table with row numbers and lettered columns.
#pragma once

#include <gtkmm/box.h>

#include <memory>
#include <vector>

#include "app/helpers/utils/office/office_sheet.h"
#include "app/helpers/widgets/form_buttons.h"

namespace app {

class GenericTable;

class SheetPreview : public Gtk::Box {
 public:
  explicit SheetPreview(std::vector<OfficeSheetPreview> sheets);
  ~SheetPreview() override;

  void select(std::size_t index);
  std::size_t selected() const noexcept { return selected_; }
  const std::vector<FormButtonBase*>& tabs() const noexcept { return tabs_; }
  GenericTable* table() { return table_.get(); }

 private:
  void rebuild();

  std::vector<OfficeSheetPreview> sheets_;
  std::size_t selected_ = 0;
  std::vector<FormButtonBase*> tabs_;
  Gtk::Box tab_row_{Gtk::ORIENTATION_HORIZONTAL, 6};
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL, 8};
  std::unique_ptr<GenericTable> table_;
};

}  // namespace app
