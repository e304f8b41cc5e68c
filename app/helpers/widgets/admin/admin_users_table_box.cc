/*
 * Fills the server-paged table frame with user accounts. The setup method describes the table to
 * catalog_spec as functions: user_table_row turns an account into text cells, user_leading and
 * user_trailing give the columns around the action cell, and user_buttons picks the buttons, whose
 * ids come back to the action handler. The name and e-mail renderers look the account up in the
 * controller by row key at drawing time. One TableAvatars object is shared by the name column, the
 * sync hook and the box itself.
 */
#include "app/helpers/widgets/admin/admin_users_table_box.h"

#include "app/helpers/services/legal/legal_documents.h"
#include "app/helpers/widgets/admin/catalog_table_shape.h"

namespace app {
namespace {

using namespace catalog_table;

constexpr TableColor kGreen = TableColor::hex(0x2E7D32);
constexpr TableColor kAmber = TableColor::hex(0xFFB74D);

std::optional<std::string> id_in(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return std::string(text);
}

std::vector<TableColumn> user_leading(const MemberListController& c, std::shared_ptr<TableAvatars> avatars) {
  std::vector<TableColumn> columns{
      text_column("name", "name", 200, 140), text_column("email", "email_address", 250, 190),
      text_column("role", "admin_role", 140, 80), text_column("status", "status", 100, 90)};
  auto user_of = [&c](const TableCellContext& cell) {
    // May be null, at least for a row without a key, so the renderers test it before use.
    return cell.row.key ? c.find(*cell.row.key) : nullptr;
  };
  columns[0].renderer =
      ImageCell{[user_of, avatars](const TableCellContext& cell) -> std::optional<TableImage> {
        const User* user = user_of(cell);
        if (!user) return std::nullopt;
        return avatars->image(user->id, user->avatar_id, std::string(cell.row.text("name")));
      }};
  // A deleted account's cell holds its status, so it gets no mark.
  columns[1].renderer = ImageCell{[user_of](const TableCellContext& cell) -> std::optional<TableImage> {
    const User* user = user_of(cell);
    if (!user || !user->vemail || user->deleted_at) return std::nullopt;
    return TableImage{.text = std::string(cell.row.text("email")),
                      .marks = {TableMark{.icon = "emblem-ok-symbolic", .color = kGreen}}};
  }};
  const std::string blocked = tr("admin_status_blocked");
  // back() is the status column, the last of the four above; a column added after it would take
  // this renderer instead.
  columns.back().renderer = TextCell{[blocked](const TableCellContext& cell) -> std::optional<TableCellText> {
    const std::string text(cell.row.text("status"));
    // The status is recognised by its text, so the word captured here and the one user_table_row
    // writes must come from the same key and language.
    return TableCellText{text, text == blocked ? kRed : kGreen, 600};
  }};
  return columns;
}

std::vector<TableColumn> user_trailing() {
  return {text_column("last_login_at", "admin_last_login", 150, 120),
          text_column("created_at", "admin_created", 150, 120),
          text_column("updated_at", "admin_updated", 150, 120),
          text_column("vemail_at", "admin_verified", 150, 120),
          text_column("blocked_at", "admin_blocked_at", 150, 120)};
}

std::vector<TableIconButton> user_buttons(const User& user, bool root) {
  if (user.deleted_at) return {};
  std::vector<TableIconButton> buttons{
      icon_button("edit", "document-edit-symbolic", "admin_action_edit", kBlue)};
  // Both forms share the id "block": the handler toggles the state, so only icon, label and colour
  // tell them apart.
  buttons.push_back(user.blocked
                        ? icon_button("block", "changes-allow-symbolic", "admin_action_unblock", kGreen)
                        : icon_button("block", "changes-prevent-symbolic", "admin_action_block", kAmber));
  buttons.push_back(icon_button("erase", "user-trash-symbolic", "admin_cleanup", kRed));
  if (root)
    buttons.push_back(icon_button("hard_delete", "edit-delete-symbolic", "admin_delete_user_title", kRed));
  return buttons;
}

TableRow user_row(const MemberListController& c, const User& user) {
  return user_table_row(c, user);
}

}  // namespace

std::string user_table_time(const std::optional<DateTime>& time) {
  return time ? format_legal_date_time(time) : std::string("-");
}

TableRow user_table_row(const MemberListController& c, const User& user) {
  static const auto fields =
      TableFields::make({"check", "name", "email", "role", "status", "action", "last_login_at", "created_at",
                         "updated_at", "vemail_at", "blocked_at"});
  const std::string role = c.role_label(user);
  const std::string status = user.deleted_at ? tr("admin_status_deleted")
                             : user.blocked  ? tr("admin_status_blocked")
                                             : tr("admin_status_active");
  // The values follow the order of the names in fields, so the two lists have to change together.
  // The "action" cell carries the user id, and "check" is left blank because its state is kept in
  // row.checked.
  TableRow row(fields, std::vector<std::optional<std::string>>{
                           "", user.name, user.deleted_at ? tr("admin_status_deleted") : user.email,
                           role.empty() ? std::string("-") : role, status, user.id,
                           user_table_time(user.last_login_at), user_table_time(user.created_at),
                           user_table_time(user.updated_at), user_table_time(user.vemail_at),
                           user_table_time(user.blocked_at)});
  row.key = user.id;
  row.checked = c.is_selected(user.id);
  return row;
}

// Creates the avatars before delegating, since the setup for the base class and the avatars_
// member need the same object. The loader keeps a reference to the controller, which has to
// outlive it.
AdminUsersTableBox::AdminUsersTableBox(MemberListController& controller,
                                       Glib::RefPtr<Gtk::EntryBuffer> filter, UserRowActions actions,
                                       AppearanceNotifier* appearance, LocalStorage* storage, Clock& clock)
    : AdminUsersTableBox(
          controller, std::move(filter), std::move(actions), appearance, storage, clock,
          std::make_shared<TableAvatars>([&controller](std::string user_id, std::string avatar_id) {
            return controller.load_user_avatar_bytes(std::move(user_id), std::move(avatar_id));
          })) {}

// The base class is initialised before avatars_, so setup gets its copy of the pointer before the
// member moves the original away.
AdminUsersTableBox::AdminUsersTableBox(MemberListController& controller,
                                       Glib::RefPtr<Gtk::EntryBuffer> filter, UserRowActions actions,
                                       AppearanceNotifier* appearance, LocalStorage* storage, Clock& clock,
                                       std::shared_ptr<TableAvatars> avatars)
    : ServerPagedTableBox(setup(controller, std::move(filter), std::move(actions), avatars), appearance,
                          storage, clock),
      avatars_(std::move(avatars)) {
  // A changed picture needs only a redraw, as the name renderer asks the avatars for its image
  // again.
  avatars_->set_changed([this] { table().grid_view().queue_draw(); });
}

AdminUsersTableBox::~AdminUsersTableBox() {
  // Renderers and hooks share ownership of the avatars, so these can outlive the box, while the
  // callback set in the constructor points at it.
  avatars_->stop();
}

ServerPagedTableSetup AdminUsersTableBox::setup(MemberListController& c,
                                                Glib::RefPtr<Gtk::EntryBuffer> filter, UserRowActions actions,
                                                std::shared_ptr<TableAvatars> avatars) {
  // Asked anew on each call, so a change of role shows at the next build; an unset is_root counts
  // as not root.
  auto root = [actions] { return actions.is_root && actions.is_root(); };
  // The action column is 168 wide for root's four buttons and 126 for the three of others, 42 a
  // button in both cases.
  CatalogTable<MemberListController, User, std::string> t{
      kTableId,
      &user_row,
      "root.users_list.failed",
      &id_in,
      "action",
      [&c, avatars] { return user_leading(c, avatars); },
      &user_trailing,
      [root] { return root() ? 168.0 : 126.0; },
      [root](const User& user) { return user_buttons(user, root()); },
      [actions, &c](std::string_view id, const User& user) {
        if (id == "edit" && actions.edit) actions.edit(user);
        // Blocking has no callback in actions and goes straight to the controller; the other ids
        // do nothing when their callback is unset.
        if (id == "block") run_detached(c, c.toggle_user_blocked(user));
        if (id == "erase" && actions.erase) actions.erase(user);
        if (id == "hard_delete" && actions.hard_delete) actions.hard_delete(user);
      }};
  ServerPagedTableSetup s = catalog_spec(c, std::move(filter), std::move(t));
  // Rows the controller read again bring every picture again.
  s.hooks.take_row_sync = [&c, avatars] {
    const bool sync = c.take_row_sync_request();
    if (sync) avatars->forget();
    return sync;
  };
  return s;
}

}  // namespace app
