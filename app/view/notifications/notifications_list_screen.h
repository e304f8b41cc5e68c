// The notifications screen at "/app/notifications": the page header with
// the unread count and a refresh button, the selection bar with the
// mark-read action, the unread-only filter and the table of the inbox's
// rows. Activating a row opens the notification.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entrybuffer.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <functional>
#include <memory>

#include "app/controller/notifications/notifications_list_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/helpers/widgets/admin/controller_fed_table_box.h"
#include "app/helpers/widgets/generic_table/generic_table.h"
#include "app/helpers/widgets/my_text.h"

namespace app {

struct FrameContext;
class Layout;

// The columns the inbox tables share; their rows carry the field "read",
// "1" for a read entry.
// The title, bold while unread.
TableColumn notification_name_column(double width, double min_width);
// The read-state badge: blue while unread, grey once read.
TableColumn notification_status_column(double width, double min_width);
bool notification_row_unread(const TableRow& row);
inline constexpr TableColor kNotificationUnreadBlue = TableColor::hex(0x1E88E5);

// The unread-only chip: a check box and its label; a tap anywhere on it
// toggles while enabled.
class UnreadFilterChip : public Gtk::EventBox {
 public:
  explicit UnreadFilterChip(std::function<void()> toggle);

  void set_state(bool value, bool enabled);
  bool value() const noexcept { return value_; }
  bool enabled() const noexcept { return enabled_; }
  // A tap on the chip.
  void tap();

 protected:
  bool on_button_press_event(GdkEventButton* event) override;

 private:
  std::function<void()> toggle_;
  bool value_ = false;
  bool enabled_ = true;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::CheckButton box_;
  MyText label_;
};

// The page inside the frame: header, toolbar and table over one controller.
class NotificationsListPage : public Gtk::Box {
 public:
  static constexpr const char* kTableId = "notifications_list_table_v1";

  NotificationsListPage(NotificationsListController& controller, std::function<void(AppNotification)> open,
                        ThemeCustomizer* customizer = nullptr, LocalStorage* storage = nullptr);
  ~NotificationsListPage() override;

  ControllerFedTableBox& table_box() noexcept { return *table_box_; }
  Gtk::Label& count_pill() noexcept { return count_pill_; }
  Gtk::Button& refresh_button() noexcept { return refresh_; }
  Gtk::Button& mark_read_button() noexcept { return mark_read_; }
  MyText& selection_text() noexcept { return selection_; }
  UnreadFilterChip& filter_chip() noexcept { return *chip_; }

 private:
  void update_toolbar();
  void update_count();

  NotificationsListController& controller_;
  Glib::RefPtr<Gtk::EntryBuffer> search_ = Gtk::EntryBuffer::create();
  Gtk::Box trailing_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Label count_pill_;
  Gtk::Button refresh_;
  Gtk::Box toolbar_{Gtk::ORIENTATION_HORIZONTAL, 12};
  MyText selection_;
  Gtk::Button mark_read_;
  std::unique_ptr<UnreadFilterChip> chip_;
  std::unique_ptr<ControllerFedTableBox> table_box_;
  sigc::connection updates_;
  sigc::connection count_changed_;
};

// The screen of the route: the controller (created and registered on the
// first build, removed with the screen) and the page inside the frame.
class NotificationsListScreen : public Gtk::Box {
 public:
  explicit NotificationsListScreen(FrameContext& frame);
  ~NotificationsListScreen() override;

  NotificationsListController& controller() noexcept { return controller_; }
  NotificationsListPage& page() noexcept { return *page_; }

 private:
  void open(AppNotification item);

  NotificationsListController& controller_;
  std::unique_ptr<NotificationsListPage> page_;
  std::unique_ptr<Layout> layout_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
