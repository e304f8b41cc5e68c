/*
 * Configures the server-paged table frame to list workspace members. Each member becomes a text
 * row keyed by the user id, and the picture column and the row click use that key to find the full
 * member in the controller again. One avatar store is shared by the column renderer, the reset
 * hook and the box, and a change in it redraws the grid. The controller is captured by reference,
 * so it must outlive the box.
 */
#include "app/view/apps/workspace/reference/ws_members_table_box.h"

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/admin/catalog_table_boxes.h"
#include "app/helpers/widgets/admin/catalog_table_hooks.h"
#include "app/helpers/widgets/generic_table/table_text_column.h"

namespace app {
namespace {

constexpr TableColor kOnline = TableColor::hex(0x2E7D32);
constexpr TableColor kOffline = TableColor::hex(0xDC3545);

std::vector<TableColumn> member_columns(const WsMembersController& c, std::shared_ptr<TableAvatars> avatars) {
  TableColumn status = table_text_column("status", "status", 120, 80);
  // The row carries the plain word "online" or "offline", and the translated label is chosen only
  // when the cell is rendered. The word compared here must match the one ws_member_row writes.
  status.renderer = TextCell{[](const TableCellContext& cell) -> std::optional<TableCellText> {
    const bool online = cell.row.text("status") == "online";
    return TableCellText{online ? tr("ws_status_online") : tr("ws_status_offline"),
                         online ? kOnline : kOffline, 600};
  }};
  TableColumn name = table_text_column("name", "name", 200, 140);
  name.renderer = ImageCell{[&c, avatars](const TableCellContext& cell) -> std::optional<TableImage> {
    // A row without a key, or whose member the controller no longer finds, gets no image.
    const WorkspaceMember* member = cell.row.key ? c.find(*cell.row.key) : nullptr;
    if (!member) return std::nullopt;
    return avatars->image(member->user_id, member->avatar_id, std::string(cell.row.text("name")));
  }};
  return {std::move(name), table_text_column("email", "email_address", 250, 160),
          table_text_column("role", "ws_role", 160, 100), std::move(status)};
}

// Adapts ws_member_row to the form handed to catalog_hooks, which includes the controller; the row
// does not need it.
TableRow member_row(const WsMembersController&, const WorkspaceMember& member) {
  return ws_member_row(member);
}

}  // namespace

// Values are matched to the field names by position, so a new field has to enter both lists at the
// same place. The field list is static and built once for all rows.
TableRow ws_member_row(const WorkspaceMember& member) {
  static const auto fields = TableFields::make({"name", "email", "role", "status"});
  TableRow row(fields,
               std::vector<std::optional<std::string>>{member.name, member.email, ws_role_label(member.acl),
                                                       member.online ? "online" : "offline"});
  row.key = member.user_id;
  return row;
}

// Delegates so that the avatar store exists before the base class is built: the base needs it for
// its setup, and a member could not be ready by then.
WsMembersTableBox::WsMembersTableBox(WsMembersController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                     std::function<void(WorkspaceMember)> on_open,
                                     AppearanceNotifier* appearance, LocalStorage* storage, Clock& clock)
    : WsMembersTableBox(controller, std::move(filter), std::move(on_open), appearance, storage, clock,
                        std::make_shared<TableAvatars>()) {}

// The base is initialised before avatars_, so setup gets a copy of the pointer first and the
// member takes over the original afterwards.
WsMembersTableBox::WsMembersTableBox(WsMembersController& controller, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                     std::function<void(WorkspaceMember)> on_open,
                                     AppearanceNotifier* appearance, LocalStorage* storage, Clock& clock,
                                     std::shared_ptr<TableAvatars> avatars)
    : ServerPagedTableBox(setup(controller, std::move(filter), std::move(on_open), avatars), appearance,
                          storage, clock),
      avatars_(std::move(avatars)) {
  avatars_->set_changed([this] { table().grid_view().queue_draw(); });
}

// The setup's lambdas hold the store too, so dropping avatars_ alone might not end it. It is
// stopped here while the grid its callback redraws still exists, since the base is destroyed after
// this body.
WsMembersTableBox::~WsMembersTableBox() {
  avatars_->stop();
}

ServerPagedTableSetup WsMembersTableBox::setup(WsMembersController& c, Glib::RefPtr<Gtk::EntryBuffer> filter,
                                               std::function<void(WorkspaceMember)> on_open,
                                               std::shared_ptr<TableAvatars> avatars) {
  ServerPagedTableSetup s;
  s.table_id = kTableId;
  s.filter_buffer = std::move(filter);
  s.columns = [&c, avatars] { return member_columns(c, avatars); };
  s.hooks = catalog_hooks<WsMembersController, WorkspaceMember>(c, &member_row, "root.users_list.failed");
  // Typing starts the rows over at once; the pause then fetches.
  s.hooks.search_at_once = true;
  // A refresh reads the list again, and every picture with it.
  s.hooks.take_grid_reset = [&c, avatars] {
    // The controller is asked once, and the answer serves both the avatars and the frame.
    const bool reset = c.take_grid_reset_request();
    if (reset) avatars->forget();
    return reset;
  };
  s.on_row_activated = [&c, on_open = std::move(on_open)](const TableRow& row) {
    if (!row.key || row.key->empty() || !on_open) return;
    // The callback takes the member by value, so what it opens does not depend on the controller's
    // list staying unchanged. A member no longer found opens nothing.
    if (const WorkspaceMember* member = c.find(*row.key)) on_open(*member);
  };
  return s;
}

}  // namespace app
