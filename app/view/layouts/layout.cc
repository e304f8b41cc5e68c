#include "app/view/layouts/layout.h"

#include <gdk/gdkkeysyms.h>

#include "app/controller/layout/top_bar_actions_controller.h"
#include "app/helpers/theme/admin_theme.h"
#include "app/helpers/widgets/escape_key.h"
#include "app/helpers/widgets/my_responsive.h"
#include "app/helpers/widgets/my_text.h"
#include "app/view/container_util.h"
#include "app/view/layouts/about_box.h"
#include "app/view/layouts/frame_popups.h"
#include "app/view/layouts/frame_widgets.h"
#include "quenlo/config.h"

namespace app {
namespace {

constexpr int kWideTopInset = app_style::kPageSpacing + TopBar::kHeight;
constexpr int kWideBottomInset = app_style::kPageSpacing;
// Between the content's end and the top of the floating button.
constexpr int kFloatingGap = 8;
constexpr guint kDrawerMs = 250;
// How far a drag from the right edge must travel to bring the drawer in.
constexpr double kEdgeDragDistance = 24;

}  // namespace

LayoutForm layout_form_for_width(int width) {
  return MyScreenMedia::is_narrow(MyScreenMedia::type_from_width(width)) ? LayoutForm::narrow
                                                                         : LayoutForm::wide;
}

Layout::Layout(FrameContext& frame, Gtk::Widget& child, LayoutOptions options)
    : ThemeRebuildMixin(*this, frame.customizer),
      frame_(frame),
      options_(options),
      child_(&child),
      app_bar_(frame, *this),
      left_bar_(frame, frame.customizer.left_bar_condensed()),
      top_bar_(frame, *this) {
  build();
}

Layout::Layout(FrameContext& frame, std::unique_ptr<Gtk::Widget> child, LayoutOptions options)
    : ThemeRebuildMixin(*this, frame.customizer),
      frame_(frame),
      options_(options),
      owned_child_(std::move(child)),
      child_(owned_child_.get()),
      app_bar_(frame, *this),
      left_bar_(frame, frame.customizer.left_bar_condensed()),
      top_bar_(frame, *this) {
  build();
}

Layout::~Layout() {
  controller_updates_.disconnect();
  controller_closed_.disconnect();
  panel_escape_.disconnect();
  panel_.reset();
  if (has_child(inset_, child_)) inset_.remove(*child_);
  if (has_child(floating_area_, options_.floating)) floating_area_.remove(*options_.floating);
  if (cookie_banner_ && has_child(bottom_, cookie_banner_.get())) bottom_.remove(*cookie_banner_);
  if (legal_footer_ && has_child(bottom_, legal_footer_.get())) bottom_.remove(*legal_footer_);
  if (drawer_bar_) left_drawer_.remove();
  if (right_bar_) right_drawer_.remove();
}

void Layout::build() {
  add_classes(*this, {"frame-root"});
  set_hexpand(true);
  set_vexpand(true);
  set_can_focus(false);

  attach_controller();

  // The content.
  child_->set_hexpand(true);
  child_->set_vexpand(true);
  inset_.pack_start(*child_, Gtk::PACK_EXPAND_WIDGET);
  // The overlays draw no background of their own: the boxes under them do.
  add_classes(body_, {"frame-content"});
  add_classes(work_, {"frame-content"});
  if (options_.scrollable) {
    add_classes(scroller_, {"frame-scroller"});
    scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    scroller_.set_kinetic_scrolling(true);
    scroller_.add(inset_);
    work_.add(scroller_);
  } else {
    work_.add(inset_);
  }
  work_.add_overlay(top_bar_);
  add_classes(floating_area_, {"frame-floating-area"});
  floating_area_.set_halign(Gtk::ALIGN_END);
  floating_area_.set_valign(Gtk::ALIGN_END);
  floating_area_.set_margin_end(16);
  floating_area_.set_margin_bottom(16);
  if (options_.floating) floating_area_.pack_start(*options_.floating, Gtk::PACK_SHRINK);
  work_.add_overlay(floating_area_);
  // Only the floating buttons take clicks: the rest of the area (beside a
  // folded menu, around the buttons) lets them through to the page.
  work_.set_overlay_pass_through(floating_area_, true);
  work_.set_hexpand(true);
  work_.set_vexpand(true);

  work_scope_.add(work_);
  work_scope_.set_hexpand(true);
  work_scope_.set_vexpand(true);
  body_.pack_start(left_bar_, Gtk::PACK_SHRINK);
  body_.pack_start(work_scope_, Gtk::PACK_EXPAND_WIDGET);

  if (frame_.slots.cookie_banner) cookie_banner_ = frame_.slots.cookie_banner();
  if (frame_.slots.legal_footer) legal_footer_ = frame_.slots.legal_footer();
  if (cookie_banner_) bottom_.pack_start(*cookie_banner_, Gtk::PACK_SHRINK);
  if (legal_footer_) bottom_.pack_start(*legal_footer_, Gtk::PACK_SHRINK);

  root_.pack_start(app_bar_, Gtk::PACK_SHRINK);
  root_.pack_start(body_, Gtk::PACK_EXPAND_WIDGET);
  root_.pack_start(bottom_, Gtk::PACK_SHRINK);
  add(root_);

  // The drawers, the edge that brings the settings in, the account panel.
  add_classes(scrim_, {"frame-scrim"});
  scrim_.add_events(Gdk::BUTTON_PRESS_MASK);
  scrim_.signal_button_press_event().connect([this](GdkEventButton*) {
    close_drawer();
    close_right_bar();
    return true;
  });
  add_overlay(scrim_);

  left_drawer_.set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_RIGHT);
  left_drawer_.set_transition_duration(kDrawerMs);
  left_drawer_.set_halign(Gtk::ALIGN_START);
  left_drawer_.set_valign(Gtk::ALIGN_FILL);
  add_overlay(left_drawer_);

  right_drawer_.set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_LEFT);
  right_drawer_.set_transition_duration(kDrawerMs);
  right_drawer_.set_halign(Gtk::ALIGN_END);
  right_drawer_.set_valign(Gtk::ALIGN_FILL);
  add_overlay(right_drawer_);

  edge_.set_halign(Gtk::ALIGN_END);
  edge_.set_valign(Gtk::ALIGN_FILL);
  edge_.set_size_request(8, -1);
  edge_.set_visible_window(false);
  edge_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::BUTTON_MOTION_MASK);
  edge_.signal_button_press_event().connect([this](GdkEventButton* event) {
    edge_press_x_ = event->x_root;
    return true;
  });
  edge_.signal_motion_notify_event().connect([this](GdkEventMotion* event) {
    if (edge_press_x_ >= 0 && edge_press_x_ - event->x_root >= kEdgeDragDistance) {
      edge_press_x_ = -1;
      open_right_bar();
    }
    return true;
  });
  edge_.signal_button_release_event().connect([this](GdkEventButton*) {
    edge_press_x_ = -1;
    return true;
  });
  add_overlay(edge_);

  add_classes(panel_dismiss_, {"frame-panel-dismiss"});
  panel_dismiss_.add_events(Gdk::BUTTON_PRESS_MASK);
  panel_dismiss_.signal_button_press_event().connect([this](GdkEventButton*) {
    if (panel_) panel_->hide();
    panel_dismiss_.hide();
    after_close_.post([this] { close_account_panel(); });
    return true;
  });
  add_overlay(panel_dismiss_);

  // Through the C signal: the wrapped one hands the handler a copy of the
  // rectangle, so the place chosen would not reach the overlay.
  g_signal_connect(gobj(), "get-child-position", G_CALLBACK(&Layout::position_overlay_child), this);

  show_all();
  for (Gtk::Widget* toggled :
       std::initializer_list<Gtk::Widget*>{&app_bar_, &left_bar_, &top_bar_, &scrim_, &left_drawer_,
                                           &right_drawer_, &edge_, &panel_dismiss_}) {
    toggled->set_no_show_all(true);
  }
  scrim_.hide();
  left_drawer_.hide();
  right_drawer_.hide();
  panel_dismiss_.hide();
  form_ = LayoutForm::narrow;  // so that the first set_form applies everything
  set_form(LayoutForm::wide);
  // Placed into a window that already has its size, the frame takes that
  // window's form at once rather than showing the wide one for a frame.
  signal_hierarchy_changed().connect([this](Gtk::Widget*) {
    if (last_width_ >= 0) return;
    Gtk::Widget* window = get_toplevel();
    if (!window || !window->get_is_toplevel() || window->get_allocated_width() <= 1) return;
    set_form(layout_form_for_width(window->get_allocated_width()));
  });

  if (auto* actions = frame_.registry.find<TopBarActionsController>()) actions->set_filter_visible(false);
}

void Layout::attach_controller() {
  controller_ = &frame_.registry.find_or_put<LayoutController>(
      [this] { return std::make_unique<LayoutController>(frame_.customizer.notifier()); });
  controller_updates_ =
      controller_->signal_update().connect(sigc::mem_fun(*this, &Layout::controller_update));
  // A menu entry replaces the whole history: the new screen's frame finds
  // the controller of the old route, which then leaves with that route.
  // Registered anew on the next turn, when the registry has settled and
  // belongs to the route now shown.
  controller_closed_ = controller_->signal_closed().connect([this] {
    controller_updates_.disconnect();
    controller_closed_.disconnect();
    controller_ = nullptr;
    controller_later_.post([this] { attach_controller(); });
  });
  if (right_open_) controller_->set_right_bar_open(true);
}

void Layout::controller_update(const std::vector<std::string>& ids) {
  if (!Controller::targets(ids, LayoutController::kRightBarRegion)) return;
  LayoutController* c = controller();
  if (c && !c->right_bar_open() && right_open_) close_right_bar();
}

void Layout::rebuild_for_theme() {
  rebuild_frame();
  // The screen's own titles and hints: a screen rebuilds what its
  // controller announces, and nothing announces a page's fixed texts. The
  // same for what the frame holds below and over the content (the cookie
  // banner, the floating buttons' captions).
  if (child_) refresh_keyed_texts(*child_);
  refresh_keyed_texts(bottom_);
  refresh_keyed_texts(floating_area_);
}

void Layout::rebuild_frame() {
  if (auto* actions = frame_.registry.find<TopBarActionsController>()) {
    if (actions->filter_visible()) actions->set_filter_visible(false);
  }
  const bool condensed = frame_.customizer.left_bar_condensed();
  if (left_bar_.condensed() != condensed) {
    left_bar_.set_condensed(condensed);
  } else {
    left_bar_.rebuild();
  }
  top_bar_.rebuild();
  app_bar_.rebuild();
  if (drawer_bar_) drawer_bar_->rebuild();
  if (right_bar_) right_bar_->rebuild();
}

void Layout::apply_width(int width) {
  set_form(layout_form_for_width(width));
}

void Layout::set_form(LayoutForm form) {
  if (form == form_) return;
  form_ = form;
  const bool wide = form == LayoutForm::wide;
  close_popups();
  app_bar_.set_visible(!wide);
  left_bar_.set_visible(wide);
  top_bar_.set_visible(wide);
  edge_.set_visible(wide);
  inset_.set_margin_top(wide ? kWideTopInset : 0);
  apply_floating_room();
  if (wide) {
    close_drawer();
    left_bar_.set_condensed(frame_.customizer.left_bar_condensed());
  } else {
    close_right_bar();
  }
}

void Layout::apply_floating_room() {
  int room = form_ == LayoutForm::wide ? kWideBottomInset : 0;
  // A frame that scrolls its content makes this room as scroll room at the
  // content's end, and so does the narrow form, whose short page would
  // otherwise put a list's filter or retry under the button. In the wide
  // form content that fills the work area (a table that scrolls itself)
  // keeps the whole height, the button over its corner: room taken there
  // is page lost for the rows.
  const bool room_for_floating = options_.scrollable || form_ == LayoutForm::narrow;
  if (room_for_floating && options_.floating && options_.floating->get_visible()) {
    // The floating area as it rests (a menu it opens is not counted).
    int minimum = 0;
    int natural = 0;
    floating_area_.get_preferred_height(minimum, natural);
    room = std::max(room, minimum + floating_area_.get_margin_bottom() + kFloatingGap);
  }
  if (inset_.get_margin_bottom() != room) inset_.set_margin_bottom(room);
}

std::optional<int> Layout::floating_top_in(Gtk::Widget& widget) {
  // Where the frame keeps room below for it, nothing floats over the page.
  if (options_.scrollable || form_ == LayoutForm::narrow) return std::nullopt;
  if (!options_.floating || !options_.floating->get_visible() || !floating_area_.get_mapped())
    return std::nullopt;
  // The floating area as it rests (a menu it opens is not counted), at the
  // foot of the work area that holds it: what lies below the work area
  // (the cookie banner, the legal footer) does not lift it.
  int minimum = 0;
  int natural = 0;
  floating_area_.get_preferred_height(minimum, natural);
  const int top = work_.get_allocated_height() - floating_area_.get_margin_bottom() - minimum;
  int x = 0;
  int y = 0;
  if (!work_.translate_coordinates(widget, 0, top, x, y)) return std::nullopt;
  return y;
}

void Layout::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Overlay::on_size_allocate(allocation);
  const int width = allocation.get_width();
  const int height = allocation.get_height();
  if (width == last_width_ && height == last_height_) return;
  const bool first = last_width_ < 0;
  last_width_ = width;
  last_height_ = height;
  // Menus never outlive a resize.
  if (!first) close_popups();
  // The floating button's size comes with the style, known once shown.
  if (first) room_later_.post([this] { apply_floating_room(); });
  if (layout_form_for_width(width) != form_) {
    form_later_.post([this] { apply_width(last_width_); });
  }
}

void Layout::close_popups() {
  if (auto* language = top_bar_.language_popup()) language->close();
  app_bar_.close_popups();
  close_account_panel();
}

bool Layout::on_key_press_event(GdkEventKey* event) {
  if (event->keyval == GDK_KEY_Escape && (drawer_open_ || right_open_ || panel_)) {
    close_drawer();
    close_right_bar();
    close_account_panel();
    return true;
  }
  return Gtk::Overlay::on_key_press_event(event);
}

void Layout::update_scrim() {
  scrim_.set_visible(drawer_open_ || right_open_);
}

void Layout::open_drawer() {
  if (form_ != LayoutForm::narrow) return;
  if (!drawer_bar_) {
    drawer_bar_ = std::make_unique<LeftBar>(frame_, false);
    drawer_bar_->set_vexpand(true);
    left_drawer_.add(*drawer_bar_);
  }
  drawer_open_ = true;
  left_drawer_.show();
  left_drawer_.set_reveal_child(true);
  update_scrim();
}

void Layout::close_drawer() {
  if (!drawer_open_) return;
  drawer_open_ = false;
  left_drawer_.set_reveal_child(false);
  left_drawer_.hide();
  update_scrim();
}

void Layout::open_right_bar() {
  if (form_ != LayoutForm::wide || right_open_) return;
  if (!right_bar_) {
    right_bar_ = std::make_unique<RightBar>(frame_, [this] { close_right_bar(); });
    right_bar_->set_vexpand(true);
    right_drawer_.add(*right_bar_);
  }
  right_open_ = true;
  right_drawer_.show();
  right_drawer_.set_reveal_child(true);
  update_scrim();
  if (LayoutController* c = controller()) c->set_right_bar_open(true);
}

void Layout::close_right_bar() {
  if (!right_open_) return;
  right_open_ = false;
  right_drawer_.set_reveal_child(false);
  right_drawer_.hide();
  update_scrim();
  if (LayoutController* c = controller()) c->set_right_bar_open(false);
  // Released when closed, but not inside a handler of its own buttons.
  right_release_.post([this] {
    if (right_open_ || !right_bar_) return;
    right_drawer_.remove();
    right_bar_.reset();
  });
}

void Layout::open_account_panel(Gtk::Widget& anchor) {
  close_account_panel();
  int x = 0;
  int y = 0;
  if (!anchor.translate_coordinates(*this, 0, 0, x, y)) return;
  panel_origin_ = account_panel_origin(x + anchor.get_allocated_width(), y + anchor.get_allocated_height(),
                                       get_allocated_width());
  panel_ = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  add_classes(*panel_, {"frame-account-panel"});
  // Filling the place the overlay gives it (see position_overlay_child).
  panel_->set_halign(Gtk::ALIGN_FILL);
  panel_->set_valign(Gtk::ALIGN_FILL);
  panel_->pack_start(*make_gap(6, Gtk::ORIENTATION_VERTICAL), Gtk::PACK_SHRINK);
  panel_entries_ = build_account_entries(*panel_, frame_, 16, [this](AccountAction action) {
    if (panel_) panel_->hide();
    panel_dismiss_.hide();
    after_close_.post([this, action] {
      close_account_panel();
      run_account_action(frame_, action, [this] { show_about(); });
    });
  });
  auto* footer = make_label(std::string("v") + quenlo::config::kAppVersion, {"frame-panel-footer"});
  footer->set_xalign(1);
  footer->set_size_request(-1, 22);
  panel_->pack_end(*footer, Gtk::PACK_SHRINK);
  panel_dismiss_.show();
  add_overlay(*panel_);
  panel_->show_all();
  panel_escape_ = watch_escape(*this, [this] {
    if (!panel_) return false;
    close_account_panel();
    return true;
  });
}

void Layout::close_account_panel() {
  panel_escape_.disconnect();
  panel_dismiss_.hide();
  panel_origin_.reset();
  panel_entries_.clear();
  if (!panel_) return;
  Gtk::Container::remove(*panel_);
  panel_.reset();
}

gboolean Layout::position_overlay_child(GtkOverlay*, GtkWidget* widget, GdkRectangle* rect, gpointer data) {
  auto* self = static_cast<Layout*>(data);
  if (!self->panel_ || widget != GTK_WIDGET(self->panel_->gobj()) || !self->panel_origin_) return FALSE;
  rect->x = self->panel_origin_->left;
  rect->y = self->panel_origin_->top;
  rect->width = kAccountPanelWidth;
  rect->height = kAccountPanelHeight;
  return TRUE;
}

void Layout::show_about() {
  scope_.spawn(show_about_program_modal(frame_));
}

}  // namespace app
