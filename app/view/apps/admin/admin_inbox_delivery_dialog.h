// The delivery of one administrators' inbox entry: its title and recipient,
// whether the recipient has read it and, for a broadcast, the push status
// and the recipient's registered devices as the broadcast report records
// them (read once when the dialog opens). The view button hands over to
// the caller, which opens the broadcast or the linked issue.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/flowbox.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/controller/apps/admin/admin_inbox_delivery.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/generic_table/generic_table.h"
#include "app/helpers/widgets/my_text.h"

namespace app {

struct AdminInboxDeliveryOptions {
  // The recipient's row of the broadcast's report; none when not found.
  // Null: the use cases of the locator.
  std::function<Task<std::optional<BroadcastReportRecipient>>(std::string broadcast_id, std::string user_id)>
      find_recipient;
  // Opens the entry's content; completes when that is done.
  std::function<Task<void>()> open_content;
};

class AdminInboxDeliveryDialogContent : public Gtk::Box {
 public:
  AdminInboxDeliveryDialogContent(AppNotification entry, AdminInboxDeliveryOptions options);
  ~AdminInboxDeliveryDialogContent() override;

  const AdminInboxDelivery& delivery() const noexcept { return delivery_; }
  GenericTable& devices() { return *table_; }
  Gtk::Button& view_button() { return view_; }
  const MyText& recipient_text() const { return recipient_; }
  // The texts of the status chips, in order.
  std::vector<std::string> chip_texts() const;

  void view();

 private:
  void refresh();
  static Task<void> run_load(AdminInboxDeliveryDialogContent* self, std::string broadcast, std::string user);
  static Task<void> run_view(AdminInboxDeliveryDialogContent* self);

  AdminInboxDelivery delivery_;
  AdminInboxDeliveryOptions options_;
  MyText title_;
  MyText recipient_;
  Gtk::Button view_;
  Gtk::FlowBox chips_;
  std::unique_ptr<GenericTable> table_;
  UiScope scope_;  // last: dies first
};

// Completes when the dialog is closed.
Task<void> show_admin_inbox_delivery_dialog(Gtk::Widget& context, AppNotification entry,
                                            AdminInboxDeliveryOptions options);

}  // namespace app
