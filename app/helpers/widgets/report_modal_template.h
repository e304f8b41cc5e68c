// ReportModalTemplate: the window-like dialog of tables, previews and long
// forms. A panel with a title bar (title, maximise / restore, close); on a
// window at least 600 wide it is dragged by its title bar, resized from its
// left, right and bottom edges and its bottom-right corner, and maximised
// by the button or a double click; every change of the window size refits
// it into the window. Narrower windows get the whole area (fill_phone) or a
// compact centred dialog. A body that is one scrolled window has its closing
// buttons (lift_dialog_actions) kept in view under it; the title keeps one
// line, ending in an ellipsis when longer.
//
// The template is the content (or the child of the FormSubmitScope that is
// the content) of a dialog opened with show_modal(); its close button closes
// that dialog with no result.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/overlay.h>

#include <array>
#include <memory>

#include "app/helpers/widgets/dialog_parts.h"
#include "app/helpers/widgets/modal_keyboard.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/report_modal_geometry.h"

namespace app {

struct ReportModalOptions {
  UiText title;
  ReportModalSizing sizing;
};

class ReportModalTemplate : public Gtk::Overlay {
 public:
  // `child` gets all the height below the title bar (managed or the caller's).
  ReportModalTemplate(Gtk::Widget& child, ReportModalOptions options);
  ~ReportModalTemplate() override;

  // What the title bar and the handles do.
  void drag_header(Offset delta);
  void toggle_maximize();
  void resize(ReportResizeEdge edge, Offset delta);
  void close();

  const ReportModalState& state() const { return state_; }
  const ReportModalClass& layout_class() const { return class_; }
  HeaderIconButton& maximize_button() { return maximize_; }
  HeaderIconButton& close_button() { return close_; }
  Gtk::EventBox& header() { return header_; }
  bool handles_shown() const;
  Gtk::Widget& content_area() { return content_; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;

 private:
  class Handle;

  void watch_host();
  void host_resized();
  // Places (the first time) and refits the panel, then shows the result.
  void refit();
  void apply();

  ReportModalOptions options_;
  ReportModalState state_;
  ReportModalClass class_;
  ModalMetrics metrics_ = ModalMetrics::desktop(1280, 800);
  bool have_metrics_ = false;

  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  FocusSink sink_;
  Gtk::EventBox header_;
  Gtk::Box header_row_{Gtk::ORIENTATION_HORIZONTAL};
  MyText title_;
  HeaderIconButton maximize_;
  HeaderIconButton close_;
  PortraitImeScope content_;
  Gtk::Box footer_{Gtk::ORIENTATION_VERTICAL};
  std::array<std::unique_ptr<Handle>, 4> handles_;
  std::unique_ptr<PanTracker> header_pan_;
  sigc::connection host_allocate_;
  sigc::connection pending_;
};

}  // namespace app
