/*
 * Shows the searchable table of audited users and opens a user's audit card from it. Text typed in
 * the filter goes to the controller, whose update signal makes rebuild() hand the table a fresh
 * set of rows. Activating a cell leads through open_row() to open_card(), which waits for the
 * user's details and then shows the dialog. The screen keeps the filter buffer, while the rows and
 * the loaded details belong to the controller.
 */
#include "app/view/apps/admin/user_audit_screen.h"

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/app_page_header.h"
#include "app/helpers/widgets/fetch_before_dialog.h"
#include "app/helpers/widgets/my_text.h"
#include "app/view/apps/admin/admin_list_table.h"
#include "app/view/apps/admin/user_audit_card.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {
namespace {

// The column ids repeat the field names listed in rebuild(), so a column added or renamed here
// needs the same change there.
std::vector<TableColumn> audit_columns() {
  return {admin_list_column("id", "admin_audit_col_id", 240),
          admin_list_column("kind", "admin_audit_col_kind", 140),
          admin_list_column("when", "admin_audit_col_when", 150),
          admin_list_column("reason", "admin_erase_reason", 180),
          admin_list_column("actor", "admin_audit_col_actor", 180),
          admin_list_column("consents", "admin_audit_col_consents", 110),
          admin_list_column("billing", "admin_audit_col_billing", 140),
          admin_list_column("journal", "admin_audit_col_journal", 100)};
}

}  // namespace

UserAuditScreen::UserAuditScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(frame.registry.find_or_put<UserAuditController>(
          [&frame] { return std::make_unique<UserAuditController>(frame.customizer.notifier()); },
          UserAuditController::kTag)) {
  // The page's sides and bottom; its title stands as high as every page's.
  content_.set_margin_start(16);
  content_.set_margin_end(16);
  content_.set_margin_bottom(16);
  content_.pack_start(*Gtk::make_managed<AppPageHeader>(UiText::key("admin_audit_title")), Gtk::PACK_SHRINK);
  auto* hint = Gtk::make_managed<MyText>(UiText::key("admin_audit_exact"),
                                         MyTextOptions{.type = MyTextType::bodySmall, .muted = true});
  hint->set_halign(Gtk::ALIGN_START);
  content_.pack_start(*hint, Gtk::PACK_SHRINK);
  table_ = make_admin_list_table();
  content_.pack_start(*table_, Gtk::PACK_EXPAND_WIDGET);
  filter_changed_ = filter_->signal_inserted_text().connect(
      [this](guint, const char*, guint) { controller_.on_filter_changed(filter_->get_text()); });
  filter_->signal_deleted_text().connect(
      [this](guint, guint) { controller_.on_filter_changed(filter_->get_text()); });
  // The ids sent with the signal are ignored, and each update refills the whole table. The direct
  // call below shows what the controller already holds, without waiting for its next update.
  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>&) { rebuild(); });
  rebuild();
  layout_ = std::make_unique<Layout>(frame, content_);
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

// The update signal is cut first, so the controller cannot reach rebuild() once table_ is gone.
// Tasks in scope_ hold a raw pointer to this screen and are cancelled before the layout and table
// are freed.
UserAuditScreen::~UserAuditScreen() {
  updates_.disconnect();
  filter_changed_.disconnect();
  scope_.cancel_all();
  layout_.reset();
  table_.reset();
}

void UserAuditScreen::rebuild() {
  static const auto fields =
      TableFields::make({"id", "kind", "when", "reason", "actor", "consents", "billing", "journal"});
  auto rows = std::make_shared<std::vector<TableRow>>();
  for (const auto& r : controller_.rows()) {
    // Values are matched to `fields` by position, so both lists must keep the same order.
    TableRow row(fields, std::vector<std::optional<std::string>>{r.id, r.kind, r.when, r.reason, r.actor,
                                                                 r.consents, r.billing, r.journal});
    row.key = r.id;
    rows->push_back(std::move(row));
  }
  GenericTableParams p;
  p.table_id = "root_user_audit";
  p.columns = audit_columns();
  // Must be read before `rows` is moved from on the next line, which leaves the pointer null.
  // Loading shows only while there are no rows: with 12 rows on hand, a reload leaves them
  // visible.
  p.is_loading = controller_.loading() && rows->empty();
  p.rows = std::move(rows);
  p.filter_hint = tr("admin_audit_search");
  p.empty_text = tr("admin_audit_not_found");
  // The same buffer is passed on each rebuild, so the typed text survives an update.
  p.filter_buffer = filter_;
  p.show_refresh_button = true;
  p.on_refresh = [this] { return refresh_all(this); };
  p.on_active_cell_changed = [this](const TableActiveCellEvent& e) { open_row(e.row_index); };
  table_->update(std::move(p));
}

Task<void> UserAuditScreen::refresh_all(UserAuditScreen* self) {
  // Clearing typed text fires the buffer's deletion signal, so the controller hears of the empty
  // filter before the refresh starts.
  self->filter_->set_text("");
  co_await self->controller_.refresh();
}

void UserAuditScreen::open_row(std::size_t index) {
  const auto rows = controller_.rows();
  // The index comes from the table and the rows are read anew, so it is checked: with 3 rows,
  // index 3 is ignored. A row without an id has nothing to load by.
  if (index >= rows.size() || rows[index].id.empty()) return;
  scope_.spawn(open_card(this, rows[index]));
}

// Takes the row by value, because the controller's rows may change during the wait.
Task<void> UserAuditScreen::open_card(UserAuditScreen* self, UserAuditRow row) {
  auto load =
      fetch_before_dialog<bool>(table_row_place(self->table(), row.id), self->controller_.open_user(row.id));
  const std::optional<bool> opened = co_await std::move(load);
  // Neither a missing result nor a false one opens the card.
  if (!opened || !*opened) co_return;
  // The values follow the order of the struct's members, with the actor before the reason, unlike
  // the table's columns. These are strings, so the compiler would not notice a swap. The
  // controller's getters take no user id, so they are read right after the load, with no wait
  // between.
  UserAuditCardData data{row.id,
                         row.kind,
                         row.when,
                         row.actor,
                         row.reason,
                         self->controller_.consents(),
                         self->controller_.billing(),
                         self->controller_.journal()};
  co_await show_user_audit_card_dialog(*self, std::move(data));
}

}  // namespace app
