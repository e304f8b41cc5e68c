// Parts the dialog templates share: the widget that holds the keyboard focus
// when a dialog opens, pointer tracking for dragging and resizing, the
// title-bar icon buttons, and the dialog's card in the modal layer with the
// window metrics it is laid out against.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>

#include <functional>
#include <optional>
#include <string>

#include "app/helpers/widgets/kit_geometry.h"
#include "app/helpers/widgets/modal_geometry.h"
#include "app/helpers/widgets/ui_text.h"

namespace app {

// Takes the keyboard focus when a dialog opens, so that Enter reaches the
// dialog's FormSubmitScope and no button is pressed by Enter by accident.
// It draws nothing and takes no room; Tab and Shift+Tab pass it by: from
// it Tab moves on into the dialog, and no key brings the focus back to it.
class FocusSink : public Gtk::EventBox {
 public:
  FocusSink();

 private:
  bool on_focus(Gtk::DirectionType direction) override;
};

// Gives the focus to the first FocusSink inside `root` unless a text field
// inside it holds the focus already. Answers whether the focus is inside.
bool take_initial_focus(Gtk::Widget& root);

// Reports pointer drags over a widget with its own window (in root
// coordinates, so the widget may move under the pointer) and double clicks.
class PanTracker {
 public:
  using Pan = std::function<void(Offset delta)>;
  PanTracker(Gtk::Widget& widget, Pan on_pan, std::function<void()> on_double_click = {});
  ~PanTracker();
  PanTracker(const PanTracker&) = delete;
  PanTracker& operator=(const PanTracker&) = delete;

  bool dragging() const noexcept { return active_; }

 private:
  Gtk::Widget& widget_;
  Pan on_pan_;
  std::function<void()> on_double_click_;
  bool active_ = false;
  Offset last_;
  sigc::connection press_;
  sigc::connection motion_;
  sigc::connection release_;
};

// The cursor shown over a widget's own window.
void set_widget_cursor(Gtk::Widget& widget, const char* name);

// An icon button of a dialog header (close, maximise): 18 px icon, 6 px (or
// `padding`) around it, the hand cursor, the on-surface colour at alpha 153
// and full while hovered. It never takes the focus.
class HeaderIconButton : public Gtk::Button {
 public:
  HeaderIconButton(const char* icon_name, std::optional<UiText> tooltip, int padding = 6);
  void set_icon(const char* icon_name);
  void set_tooltip(const UiText& tooltip);

 private:
  Gtk::Image image_;
};

// The card of the modal layer that holds `content`'s dialog (the ancestor
// with the style class "quenlo-dialog-card"), or null.
Gtk::Widget* find_dialog_card(Gtk::Widget& content);
// The widget whose size is the window area dialogs are laid out in: the
// overlay under the modal layer (or the toplevel outside a layer).
Gtk::Widget* find_dialog_host(Gtk::Widget& content);
// The metrics of that area; none before it has a size.
std::optional<ModalMetrics> dialog_host_metrics(Gtk::Widget& content);

// Places the card: its margins position it in the layer (which centres it),
// and its own style gives its corner radius and surface colour.
void place_dialog_card(Gtk::Widget& card, const EdgeInsets& margins, double radius, bool transparent = false);

}  // namespace app
