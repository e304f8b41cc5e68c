// FormModalTemplate: the frame of every ordinary form and message dialog: a
// rounded card with a header (title on its lines, one unless the caller
// allows more, ending in an ellipsis when longer; optional header action,
// close cross), a scrolling body and a footer (the dialog's buttons) that
// stays in view under the body however far the body scrolls. The footer is
// the caller's, or else the closing buttons that end the body
// (lift_dialog_actions). Its width is fixed from the caller's limits and
// the window; its height lies between the minimum height and 0.9 of the
// window height, as tall as the content needs at that width. On wide
// windows the header drags the card (kept inside the window); narrow or
// phone-sized windows get the floating placement instead.
//
// The template is the content (or the child of the FormSubmitScope that is
// the content) of a dialog opened with show_modal(); its close cross closes
// that dialog with no result.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <optional>

#include "app/helpers/widgets/dialog_parts.h"
#include "app/helpers/widgets/fitting_scroller.h"
#include "app/helpers/widgets/form_modal_layout.h"
#include "app/helpers/widgets/modal_keyboard.h"
#include "app/helpers/widgets/my_text.h"

namespace app {

struct FormModalOptions {
  std::optional<UiText> title;           // none: the header shows only the close cross
  int title_max_lines = 1;               // the rest ends in an ellipsis
  Gtk::Widget* header_action = nullptr;  // e.g. a FormTextActionButton
  Gtk::Widget* footer = nullptr;         // e.g. SaveCancelButtons; never scrolled away
  FormModalSizing sizing;
  // The card takes the width its one title line needs, between the
  // sizing's least and greatest width (the confirmations).
  bool width_from_title = false;
};

class FormModalTemplate : public Gtk::Box {
 public:
  // `child` is the body (managed or the caller's).
  FormModalTemplate(Gtk::Widget& child, FormModalOptions options);
  ~FormModalTemplate() override;

  // What a drag of the header by `delta` does.
  void drag_header(Offset delta);
  Offset drag_offset() const { return offset_; }
  const FormModalLayout& layout() const { return layout_; }
  // Closes the enclosing dialog with no result (the close cross).
  void close();

  HeaderIconButton& close_button() { return close_; }
  Gtk::EventBox& header() { return header_; }
  Gtk::ScrolledWindow& body_scroller() { return scroller_; }
  // The buttons kept under the body (empty when the body has none).
  Gtk::Box& footer() { return footer_; }
  MyText* title_text() { return title_.get(); }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;

 private:
  void watch_host();
  void host_resized();
  void relayout();
  void apply_placement();
  std::optional<Size> card_size() const;
  // The card's width: the layout's, or the title's within the limits.
  int card_width() const;

  FormModalOptions options_;
  FormModalLayout layout_;
  Offset offset_;
  Size host_size_;

  FocusSink sink_;
  Gtk::EventBox header_;
  Gtk::Box header_row_{Gtk::ORIENTATION_HORIZONTAL, 8};
  std::unique_ptr<MyText> title_;
  HeaderIconButton close_;
  // However short the window, a field of the body stays in view.
  FittingScroller scroller_{64};
  PortraitImeScope ime_scope_;
  Gtk::Box body_{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box footer_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<PanTracker> pan_;
  sigc::connection host_allocate_;
  sigc::connection pending_;
  sigc::connection reclamp_;
};

}  // namespace app
