#include "app/view/notifications/notifications_inbox_panel.h"

#include <gtkmm/eventbox.h>

#include <algorithm>
#include <cstdio>

#include "app/helpers/utils/markdown/markdown_plain_text.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/my_text.h"
#include "app/view/layouts/frame_widgets.h"

namespace app {
namespace {

constexpr int kPanelWidth = 360;

Gtk::Widget* muted_line(std::string text, double size) {
  MyTextOptions options;
  options.type = MyTextType::bodySmall;
  options.font_size = size;
  options.muted = true;
  return Gtk::make_managed<MyText>(UiText::plain(std::move(text)), options);
}

}  // namespace

std::string format_inbox_date(const std::optional<DateTime>& time) {
  return time ? local_date_text(*time, "dd.MM.yyyy HH:mm") : std::string("—");
}

WholeItemsScroller::WholeItemsScroller(Gtk::Box& list, int max_height)
    : list_(list), max_height_(max_height) {
  set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  set_propagate_natural_height(true);
  set_max_content_height(max_height);
}

Gtk::SizeRequestMode WholeItemsScroller::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

void WholeItemsScroller::get_preferred_height_vfunc(int& minimum, int& natural) const {
  Gtk::ScrolledWindow::get_preferred_height_vfunc(minimum, natural);
  int ignored = 0;
  int width = 0;
  get_preferred_width(ignored, width);
  fit_whole_items(width, minimum, natural);
}

void WholeItemsScroller::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  Gtk::ScrolledWindow::get_preferred_height_for_width_vfunc(width, minimum, natural);
  fit_whole_items(width, minimum, natural);
}

void WholeItemsScroller::fit_whole_items(int width, int& minimum, int& natural) const {
  const Gtk::Widget* holder = get_child();
  if (!holder) return;
  // What the viewport around the list adds to it, across and down.
  int ignored = 0;
  int holder_width = 0;
  int list_width = 0;
  holder->get_preferred_width(ignored, holder_width);
  list_.get_preferred_width(ignored, list_width);
  const int inner = std::max(0, width - std::max(0, holder_width - list_width));
  int holder_height = 0;
  int list_height = 0;
  holder->get_preferred_height_for_width(width, ignored, holder_height);
  list_.get_preferred_height_for_width(inner, ignored, list_height);
  const int chrome = std::max(0, holder_height - list_height);
  // A short list as tall as its items at this width: the scrolled window's
  // own height takes a wrapped title for one line and cut the date under it.
  if (list_height <= max_height_) {
    natural = list_height + chrome;
    minimum = std::min(minimum, natural);
    return;
  }
  // The items that fit whole; the first one at least.
  int shown = 0;
  bool first = true;
  for (const Gtk::Widget* item : const_cast<Gtk::Box&>(list_).get_children()) {
    if (!item->get_visible()) continue;
    int item_height = 0;
    item->get_preferred_height_for_width(inner, ignored, item_height);
    const int next = shown + (first ? 0 : list_.get_spacing()) + item_height;
    if (!first && next > max_height_) break;
    shown = next;
    first = false;
  }
  natural = std::min(natural, shown + chrome);
  minimum = std::min(minimum, natural);
}

NotificationsBellButton::NotificationsBellButton(NotificationsInboxService& inbox, int icon_size)
    : InboxCountBadgeHost(inbox.unread_count(), make_glyph(Glyph::notifications, icon_size), true, false) {
  get_style_context()->add_class("notifications-bell");
}

NotificationsInboxPanel::NotificationsInboxPanel(std::unique_ptr<InboxPanelController> controller,
                                                 std::function<void()> close,
                                                 std::function<void(std::string route)> navigate)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8),
      controller_(std::move(controller)),
      close_(std::move(close)),
      navigate_(std::move(navigate)) {
  get_style_context()->add_class("notifications-inbox-panel");
  set_border_width(12);

  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  MyTextOptions title_options;
  title_options.type = MyTextType::titleSmall;
  title_options.font_weight = 700;
  header->pack_start(*Gtk::make_managed<MyText>(UiText::key("notifications_title"), title_options), true,
                     true);
  read_all_ = Gtk::make_managed<FormTextActionButton>(
      FormButtonOptions{.label = UiText::key("notifications_read_all")});
  header->pack_end(*read_all_, Gtk::PACK_SHRINK);
  pack_start(*header, Gtk::PACK_SHRINK);

  scroller_.add(list_);
  // Never taller than its whole items: room to spare stays under the panel.
  pack_start(scroller_, false, true);

  show_all_ = Gtk::make_managed<FormTextActionButton>(
      FormButtonOptions{.on_pressed =
                            [this] {
                              auto close = close_;
                              auto navigate = navigate_;
                              if (close) close();
                              if (navigate) navigate(kNotificationsRoute);
                            },
                        .label = UiText::key("notifications_show_all"),
                        .label_color = CssColor("#1e6fd9")});
  pack_start(*show_all_, Gtk::PACK_SHRINK);

  changed_ = controller_->signal_changed().connect([this] { rebuild(); });
  rebuild();
  show_all();
}

NotificationsInboxPanel::~NotificationsInboxPanel() {
  changed_.disconnect();
}

void NotificationsInboxPanel::get_preferred_width_vfunc(int& minimum, int& natural) const {
  Gtk::Box::get_preferred_width_vfunc(minimum, natural);
  // The toolkit adds the border around what is asked here.
  natural = std::max(minimum, kPanelWidth - 2 * static_cast<int>(get_border_width()));
}

std::vector<Gtk::Widget*> NotificationsInboxPanel::tiles() const {
  std::vector<Gtk::Widget*> out;
  for (Gtk::Widget* child : const_cast<Gtk::Box&>(list_).get_children()) {
    if (child->get_style_context()->has_class("notification-tile")) out.push_back(child);
  }
  return out;
}

void NotificationsInboxPanel::open(const AppNotification& item) {
  // The panel goes with the pop-up it closes; the flow runs on without it.
  controller_->start_open(item, close_);
}

void NotificationsInboxPanel::rebuild() {
  for (Gtk::Widget* child : list_.get_children()) list_.remove(*child);
  if (controller_->read_all_enabled()) {
    read_all_->set_on_pressed([this] { controller_->start_read_all(); });
  } else {
    read_all_->set_on_pressed({});
  }
  const auto& preview = controller_->preview();
  if (preview.empty()) {
    MyTextOptions options;
    options.text_align = Gtk::JUSTIFY_CENTER;
    options.muted = true;
    auto* empty = Gtk::make_managed<MyText>(UiText::key("no_notifications"), options);
    empty->set_halign(Gtk::ALIGN_CENTER);
    empty->set_margin_top(16);
    empty->set_margin_bottom(16);
    list_.pack_start(*empty, Gtk::PACK_SHRINK);
  } else {
    for (const auto& item : preview) list_.pack_start(*make_tile(item), Gtk::PACK_SHRINK);
  }
  list_.show_all();
}

Gtk::Widget* NotificationsInboxPanel::make_tile(const AppNotification& item) {
  const bool unread = !item.read_at;
  auto* tile = Gtk::make_managed<Gtk::EventBox>();
  auto style = tile->get_style_context();
  style->add_class("notification-tile");
  style->add_class(unread ? "notification-tile-unread" : "notification-tile-read");
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  column->set_border_width(10);

  MyTextOptions title_options;
  title_options.type = MyTextType::bodyMedium;
  title_options.font_weight = unread ? 700 : 500;
  title_options.muted = !(item.is_active && unread);
  column->pack_start(
      *Gtk::make_managed<MyText>(UiText::plain(notification_plain_text(item.title)), title_options),
      Gtk::PACK_SHRINK);
  if (!item.body.empty()) {
    MyTextOptions body_options;
    body_options.type = MyTextType::bodySmall;
    body_options.muted = true;
    body_options.max_lines = 3;
    column->pack_start(
        *Gtk::make_managed<MyText>(UiText::plain(notification_plain_text(item.body)), body_options),
        Gtk::PACK_SHRINK);
  }
  auto* when = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  when->pack_start(*muted_line(format_inbox_date(item.created_at), 11), Gtk::PACK_SHRINK);
  if (!item.is_active) {
    MyTextOptions hint;
    hint.type = MyTextType::bodySmall;
    hint.font_size = 11;
    hint.muted = true;
    when->pack_start(*Gtk::make_managed<MyText>(UiText::key("issue_inactive_hint"), hint), Gtk::PACK_SHRINK);
  }
  column->pack_start(*when, Gtk::PACK_SHRINK);
  tile->add(*column);
  tile->signal_button_release_event().connect([this, item](GdkEventButton* event) {
    if (event->button != 1) return false;
    open(item);
    return true;
  });
  return tile;
}

}  // namespace app
