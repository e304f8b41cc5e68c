// The bell of the frame with the unread count, and the drop-down inbox
// panel: the newest unread items, reading all, and the way to the full list.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>

#include "app/controller/notifications/inbox_panel_controller.h"
#include "app/view/notifications/inbox_count_badge.h"

namespace app {

class FormTextActionButton;

class NotificationsBellButton : public InboxCountBadgeHost {
 public:
  NotificationsBellButton(NotificationsInboxService& inbox, int icon_size);
};

// Formats a time of the inbox as "dd.MM.yyyy HH:mm" in local time, "—"
// for none.
std::string format_inbox_date(const std::optional<DateTime>& time);

// The panel's list of items: as tall as the leading items that fit whole
// within `max_height`, so that the list's lower edge never cuts an item
// through; the rest is a scroll away. `list` is its child once added.
class WholeItemsScroller : public Gtk::ScrolledWindow {
 public:
  WholeItemsScroller(Gtk::Box& list, int max_height);

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;

 private:
  // Lowers the heights to the items that fit whole at `width`.
  void fit_whole_items(int width, int& minimum, int& natural) const;

  Gtk::Box& list_;
  int max_height_;
};

class NotificationsInboxPanel : public Gtk::Box {
 public:
  NotificationsInboxPanel(std::unique_ptr<InboxPanelController> controller, std::function<void()> close,
                          std::function<void(std::string route)> navigate);
  ~NotificationsInboxPanel() override;

  InboxPanelController& controller() { return *controller_; }
  FormTextActionButton& read_all_button() { return *read_all_; }
  FormTextActionButton& show_all_button() { return *show_all_; }
  // The tiles in preview order (the list's children).
  std::vector<Gtk::Widget*> tiles() const;
  void open(const AppNotification& item);

 protected:
  // 360 wide where there is room; narrower on a narrower window, as far as
  // its content allows.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;

 private:
  void rebuild();
  Gtk::Widget* make_tile(const AppNotification& item);

  static constexpr int kListMaxHeight = 320;

  std::unique_ptr<InboxPanelController> controller_;
  std::function<void()> close_;
  std::function<void(std::string)> navigate_;
  FormTextActionButton* read_all_ = nullptr;
  FormTextActionButton* show_all_ = nullptr;
  WholeItemsScroller scroller_{list_, kListMaxHeight};
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL, 6};
  sigc::connection changed_;
};

}  // namespace app
