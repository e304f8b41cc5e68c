// Building blocks of the linked-items dialogs (the analogs of a product, the
// substitutions of a supply-plan position): the list body with its add and
// cancel buttons, the add/edit form frame and the small coloured badge.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/form_modal_template.h"
#include "app/helpers/widgets/form_submit_scope.h"

namespace app {

struct LinkedItemsListBodyOptions {
  bool is_loading = false;
  bool is_empty = false;
  UiText empty_text;
  int item_count = 0;
  std::function<Gtk::Widget*(int index)> item_builder;  // managed widgets
  bool can_add = false;
  UiText add_label;
  std::function<void()> on_add;
  std::function<void()> on_cancel;
};

// A column filling its height: the list (or a progress indicator, or the
// empty text), 14 px, and a centred 260 px column of the add button (when
// the user may add) and "cancel".
class LinkedItemsListBody : public Gtk::Box {
 public:
  explicit LinkedItemsListBody(LinkedItemsListBodyOptions options);

  FormPrimaryButton* add_button() { return add_; }
  FormOutlinedButton& cancel_button() { return *cancel_; }
  bool showing_progress() const { return progress_ != nullptr; }
  bool showing_empty_text() const { return empty_ != nullptr; }
  int shown_items() const { return shown_items_; }

 private:
  Gtk::Widget* progress_ = nullptr;
  Gtk::Widget* empty_ = nullptr;
  int shown_items_ = 0;
  FormPrimaryButton* add_ = nullptr;
  FormOutlinedButton* cancel_ = nullptr;
};

struct LinkedItemFormScaffoldOptions {
  UiText title;
  std::vector<Gtk::Widget*> fields;  // managed widgets, shown in order
  bool is_saving = false;
  std::function<void()> on_save;  // none while saving: Enter and save do nothing
  std::function<void()> on_cancel;
  double min_height = 360;
};

// A FormSubmitScope (Enter saves) around a form template of 380 to 440
// width with the fields, "save" and "cancel".
class LinkedItemFormScaffold : public FormSubmitScope {
 public:
  explicit LinkedItemFormScaffold(LinkedItemFormScaffoldOptions options);

  FormPrimaryButton& save_button() { return *save_; }
  FormOutlinedButton& cancel_button() { return *cancel_; }
  FormModalTemplate& frame() { return *frame_; }

 private:
  FormPrimaryButton* save_ = nullptr;
  FormOutlinedButton* cancel_ = nullptr;
  std::unique_ptr<FormModalTemplate> frame_;
};

// A small label on its colour: body-small text at size 10 and weight 600 in
// `color`, on `color` at alpha 25 with a 1 px border at alpha 80.
class LinkedItemBadge : public Gtk::Box {
 public:
  LinkedItemBadge(UiText label, CssColor color);
};

}  // namespace app
