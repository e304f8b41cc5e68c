// The user audit at "/app/admin/user-audit" (root role only): the deleted
// accounts, filtered as the administrator types; a complete e-mail address
// searches every account ever registered under it. A row opens the audit
// card. The controller is registered under "user_audit" while the screen
// lives.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/entrybuffer.h>

#include <memory>

#include "app/controller/apps/admin/user_audit_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/generic_table/generic_table.h"

namespace app {

struct FrameContext;
class Layout;

class UserAuditScreen : public Gtk::Box {
 public:
  explicit UserAuditScreen(FrameContext& frame);
  ~UserAuditScreen() override;

  UserAuditController& controller() noexcept { return controller_; }
  GenericTable& table() noexcept { return *table_; }
  // The row at `index` as the table shows it now: its card.
  void open_row(std::size_t index);

 private:
  void rebuild();
  static Task<void> refresh_all(UserAuditScreen* self);
  static Task<void> open_card(UserAuditScreen* self, UserAuditRow row);

  UserAuditController& controller_;
  Glib::RefPtr<Gtk::EntryBuffer> filter_ = Gtk::EntryBuffer::create();
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL, 8};
  std::unique_ptr<GenericTable> table_;
  std::unique_ptr<Layout> layout_;
  sigc::connection updates_;
  sigc::connection filter_changed_;
  UiScope scope_;  // last: dies first
};

}  // namespace app
