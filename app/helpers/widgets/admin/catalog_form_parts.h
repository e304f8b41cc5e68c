// The look the catalogue dialogs share: a caption above a filled field, a
// section header (divider, bold title, divider), the Save and Cancel pair
// (Save shows its progress; both disabled while saving) and a list area
// that shows a spinner, rows or an empty text.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/spinner.h>
#include <gtkmm/stack.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/domain/entities/date_time.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/form_modal_template.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/quenlo_text_field.h"

namespace app {

// `title` above `field`; a read-only field is not editable and paler.
Gtk::Widget* catalog_field(const UiText& title, QuenloTextField& field, bool read_only = false);
// A managed field with `hint` (and the options given).
QuenloTextField* catalog_text_field(UiText hint, QuenloTextFieldOptions options = {});
Gtk::Widget* catalog_section_header(const UiText& title);
// "dd/MM/yyyy HH:mm:ss" in local time, "-" for none: the read-only dates of
// the administrators' dialogs (users, organisations).
std::string catalog_dialog_time(const std::optional<DateTime>& time);
// A read-only date row in small text: the caption in a box 120 wide (wrapped
// within it), the time beside it at the caption's first line.
Gtk::Widget* catalog_time_row(const char* caption_key, const std::optional<DateTime>& time);

// The list area of the requisite dialogs: a spinner while loading, the rows
// box, or the empty text.
class CatalogListArea : public Gtk::Stack {
 public:
  explicit CatalogListArea(int height);
  // Rows are managed widgets; replaces the previous ones.
  void show_loading();
  void show_rows(const std::vector<Gtk::Widget*>& rows);
  void show_empty(const UiText& text);
  // The text with a "refresh" link under it that calls `retry`: a load
  // failed and nothing is shown.
  void show_failed(const UiText& text, std::function<void()> retry);
  Gtk::Box& rows() { return rows_; }
  const MyText& empty_text() const { return empty_; }
  FormTextActionButton& retry_button() { return retry_; }
  Gtk::ScrolledWindow& scroller() { return *scroller_; }

 private:
  Gtk::ScrolledWindow* scroller_ = nullptr;
  Gtk::Spinner spinner_;
  Gtk::Box rows_{Gtk::ORIENTATION_VERTICAL, 4};
  MyText empty_;
  FormTextActionButton retry_;
};

// A list dialog's frame: `add` above `cancel`, centred, under the body.
std::unique_ptr<FormModalTemplate> finish_catalog_list(Gtk::Box& body, Gtk::Widget& add, Gtk::Widget& cancel,
                                                       UiText title);

// The red "delete" link (or `label`) at the right end of a form.
FormTextActionButton* catalog_delete_button(std::function<void()> on_pressed,
                                            UiText label = UiText::key("delete"));

// A clickable row: an icon, a bold title and an optional muted subtitle.
Gtk::Widget* catalog_list_row(const char* icon, const std::string& title, const std::string& subtitle,
                              std::function<void()> on_click);

}  // namespace app
