// Layout: the frame of every signed-in screen, built by the screen around
// its content.
//
// Wide form (available width 769 and more): the left bar beside the work
// area; in the work area the content, 84 below its top (the page spacing
// and the top bar's 60) and 24 above its bottom, under the top bar that
// floats over its upper edge; the settings drawer comes in from the right
// edge. Narrow form: the application bar on top, the content below it, the
// left bar in a drawer from the left. Both end with the cookie-consent
// banner above the legal footer, and both carry the screen's floating area
// over the content's lower right.
//
// A scrollable frame scrolls the content as a whole; otherwise the content
// fills the work area and scrolls itself (tables). Switching the form,
// the theme or the language keeps the content and its scroll position: the
// frame rebuilds its bars, never the screen.
//
// A route's screen factory wraps its page in the frame:
//
//   {"/app/ws/journal",
//    [&frame] {
//      auto page = std::make_unique<WsJournalListScreen>(frame);
//      return std::make_unique<WidgetRouteContent>(std::make_unique<Layout>(frame, std::move(page)));
//    },
//    {workspace_guard}}
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/overlay.h>
#include <gtkmm/revealer.h>
#include <gtkmm/scrolledwindow.h>

#include <memory>
#include <optional>

#include "app/controller/layout/layout_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/theme/theme_rebuild_mixin.h"
#include "app/helpers/widgets/floating_room.h"
#include "app/helpers/widgets/modal_keyboard.h"
#include "app/view/layouts/app_bar.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/idle_once.h"
#include "app/view/layouts/left_bar.h"
#include "app/view/layouts/right_bar.h"
#include "app/view/layouts/top_bar.h"

namespace app {

enum class LayoutForm { wide, narrow };

// The narrow form for the width classes xs and sm of the available width
// (below 769), the wide form otherwise.
LayoutForm layout_form_for_width(int width);

struct LayoutOptions {
  bool scrollable = false;
  // The screen's floating button(s); owned by the screen.
  Gtk::Widget* floating = nullptr;
};

class Layout : public Gtk::Overlay, public FrameHost, public FloatingRoom, private ThemeRebuildMixin {
 public:
  // The screen keeps `child` (and the floating area) alive longer than the
  // frame, or hands it over with the second form.
  Layout(FrameContext& frame, Gtk::Widget& child, LayoutOptions options = {});
  Layout(FrameContext& frame, std::unique_ptr<Gtk::Widget> child, LayoutOptions options = {});
  ~Layout() override;

  LayoutForm form() const noexcept { return form_; }
  bool scrollable() const noexcept { return options_.scrollable; }
  // The frame's scroll view (scrollable frames only).
  Gtk::ScrolledWindow* scroller() noexcept { return options_.scrollable ? &scroller_ : nullptr; }
  Gtk::Widget& content() noexcept { return *child_; }

  LeftBar& left_bar() noexcept { return left_bar_; }
  TopBar& top_bar() noexcept { return top_bar_; }
  AppBar& app_bar() noexcept { return app_bar_; }
  LeftBar* drawer_bar() noexcept { return drawer_bar_.get(); }
  RightBar* right_bar() noexcept { return right_bar_.get(); }
  Gtk::Box& bottom_area() noexcept { return bottom_; }
  // Holds the screen's floating button(s), if it has any.
  Gtk::Box& floating_area() noexcept { return floating_area_; }
  std::optional<int> floating_top_in(Gtk::Widget& widget) override;

  // Applies the form for an available width now (the frame does it by
  // itself on every size change).
  void apply_width(int width);

  // The narrow form's left drawer.
  void open_drawer() override;
  void close_drawer();
  bool drawer_open() const noexcept { return drawer_open_; }
  // The wide form's settings drawer.
  void open_right_bar();
  void close_right_bar();
  bool right_bar_open() const noexcept { return right_open_; }

  // FrameHost.
  void open_account_panel(Gtk::Widget& anchor) override;
  void show_about() override;
  void close_account_panel();
  Gtk::Widget* account_panel() noexcept { return panel_.get(); }
  std::optional<PanelOrigin> account_panel_origin_now() const { return panel_origin_; }
  const std::vector<Gtk::Button*>& account_panel_entries() const noexcept { return panel_entries_; }

  // Rebuilds the bars now (the frame does it after the frame in which the
  // settings changed).
  void rebuild_frame();
  // Whether a settings change still waits to be shown: for the end of the
  // frame, or for this frame to be on screen again.
  using ThemeRebuildMixin::rebuild_pending;

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  void build();
  void rebuild_for_theme() override;
  void set_form(LayoutForm form);
  // Leaves the content room at its end for the floating area, so that what
  // ends the content can be brought clear of the floating button.
  void apply_floating_room();
  // Finds or registers the frame's controller and follows it; registers a
  // new one when it leaves the registry while this frame is still shown.
  void attach_controller();
  void controller_update(const std::vector<std::string>& ids);
  LayoutController* controller() noexcept { return controller_; }
  static gboolean position_overlay_child(GtkOverlay* overlay, GtkWidget* widget, GdkRectangle* rect,
                                         gpointer data);
  void close_popups();
  void update_scrim();

  FrameContext& frame_;
  LayoutOptions options_;
  std::unique_ptr<Gtk::Widget> owned_child_;
  Gtk::Widget* child_;
  LayoutForm form_ = LayoutForm::wide;
  int last_width_ = -1;
  int last_height_ = -1;

  Gtk::Box root_{Gtk::ORIENTATION_VERTICAL};
  AppBar app_bar_;
  Gtk::Box body_{Gtk::ORIENTATION_HORIZONTAL};
  LeftBar left_bar_;
  Gtk::Overlay work_;
  // A click on empty space of the work area ends text editing.
  PortraitImeScope work_scope_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box inset_{Gtk::ORIENTATION_VERTICAL};
  TopBar top_bar_;
  Gtk::Box floating_area_{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box bottom_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<Gtk::Widget> cookie_banner_;
  std::unique_ptr<Gtk::Widget> legal_footer_;

  Gtk::EventBox scrim_;
  Gtk::Revealer left_drawer_;
  std::unique_ptr<LeftBar> drawer_bar_;
  bool drawer_open_ = false;
  Gtk::Revealer right_drawer_;
  std::unique_ptr<RightBar> right_bar_;
  bool right_open_ = false;
  Gtk::EventBox edge_;
  double edge_press_x_ = -1;

  Gtk::EventBox panel_dismiss_;
  std::unique_ptr<Gtk::Box> panel_;
  // Escape closes the panel wherever the keyboard focus is.
  sigc::connection panel_escape_;
  std::vector<Gtk::Button*> panel_entries_;
  std::optional<PanelOrigin> panel_origin_;

  LayoutController* controller_ = nullptr;
  sigc::connection controller_updates_;
  sigc::connection controller_closed_;
  IdleOnce controller_later_;
  IdleOnce form_later_;
  IdleOnce room_later_;
  IdleOnce after_close_;
  IdleOnce right_release_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
