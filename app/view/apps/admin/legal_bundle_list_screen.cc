#include "app/view/apps/admin/legal_bundle_list_screen.h"

#include "app/helpers/services/legal/legal_documents.h"
#include "app/helpers/services/legal/legal_files.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/app_page_header.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/documents/document_preview_dialog.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/view/apps/admin/admin_list_table.h"
#include "app/view/apps/admin/legal_document_dialogs.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {
namespace {

constexpr TableColor kGreen = TableColor::hex(0x2E7D32);
constexpr TableColor kBlue = TableColor::hex(0x1E88E5);
constexpr TableColor kRed = TableColor::hex(0xDC3545);

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : " · ") + item;
  return out;
}

}  // namespace

LegalBundleListScreen::LegalBundleListScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(frame.registry.find_or_put<LegalBundleListController>(
          [&frame] { return std::make_unique<LegalBundleListController>(frame.customizer.notifier()); },
          LegalBundleListController::kTag)) {
  // The page's sides and bottom; its title stands as high as every page's.
  content_.set_margin_start(16);
  content_.set_margin_end(16);
  content_.set_margin_bottom(16);
  refresh_.set_image_from_icon_name("view-refresh-symbolic", Gtk::ICON_SIZE_SMALL_TOOLBAR);
  refresh_.set_relief(Gtk::RELIEF_NONE);
  refresh_.set_tooltip_text(tr("refresh"));
  refresh_.signal_clicked().connect([this] { run_detached(controller_, controller_.refresh_list()); });
  content_.pack_start(*Gtk::make_managed<AppPageHeader>(UiText::key("admin_legal_bundles"), &refresh_),
                      Gtk::PACK_SHRINK);
  table_ = make_admin_list_table();
  content_.pack_start(*table_, Gtk::PACK_EXPAND_WIDGET);

  style_floating_create_button(create_, tr("admin_legal_create_title"));
  create_.signal_clicked().connect([this] { create(); });

  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, LegalBundleListController::kListRegion)) rebuild();
  });
  rebuild();
  layout_ = std::make_unique<Layout>(frame, content_, LayoutOptions{.floating = &create_});
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

LegalBundleListScreen::~LegalBundleListScreen() {
  updates_.disconnect();
  scope_.cancel_all();
  layout_.reset();
  table_.reset();
}

void LegalBundleListScreen::rebuild() {
  static const auto fields = TableFields::make({"kind", "title", "details", "action"});
  shown_.clear();
  auto rows = std::make_shared<std::vector<TableRow>>();
  for (const auto& group : legal_documents_by_kind(controller_.documents())) {
    for (const auto& d : group.documents) {
      TableRow row(fields, std::vector<std::optional<std::string>>{
                               legal_kind_label(group.kind), legal_document_heading(d),
                               joined(legal_document_meta(d)), std::to_string(shown_.size())});
      row.key = d.id;
      rows->push_back(std::move(row));
      shown_.push_back(d);
    }
  }
  const bool busy = controller_.busy();
  std::vector<TableColumn> columns{admin_list_column("kind", "admin_legal_kind", 160, 700),
                                   admin_list_column("title", "admin_legal_col_title", 280, 600),
                                   admin_list_column("details", "admin_legal_col_details", 360)};
  // The document in force stands out in green.
  columns[2].renderer = TextCell{[this](const TableCellContext& cell) -> std::optional<TableCellText> {
    if (cell.row_index >= shown_.size() || !shown_[cell.row_index].is_current()) return std::nullopt;
    return TableCellText{std::string(cell.row.text("details")), kGreen, 600};
  }};
  columns.push_back(admin_list_action_column(
      150,
      [this, busy](std::size_t row) {
        std::vector<TableIconButton> buttons;
        if (row >= shown_.size()) return buttons;
        const auto allowed = legal_document_actions(shown_[row]);
        buttons.push_back(
            {"copy", "edit-copy-symbolic", tr("admin_legal_copy"), kGreen, allowed.copy && !busy});
        buttons.push_back({"download", "folder-download-symbolic", tr("admin_legal_download_archive"), kBlue,
                           allowed.download && !busy});
        buttons.push_back({"delete", "user-trash-symbolic", tr("delete"), kRed, !busy});
        return buttons;
      },
      [this](std::size_t row, std::string_view action) { act(row, action); }));

  const bool first_load = controller_.loading() && rows->empty();
  GenericTableParams p = admin_list_params(kTableId, std::move(columns), std::move(rows), first_load,
                                           [this](std::size_t row) { act(row, "open"); });
  p.show_toolbar = false;
  p.load_failed = controller_.load_failed();
  p.on_refresh = [this] { return controller_.refresh_list(); };
  table_->update(std::move(p));
}

void LegalBundleListScreen::act(std::size_t row, std::string_view action) {
  if (row >= shown_.size() || controller_.busy()) return;
  const LegalDocument document = shown_[row];
  if (action == "open") open(document);
  if (action == "copy") copy(document);
  if (action == "download") download(document);
  if (action == "delete") remove(document);
}

void LegalBundleListScreen::open(const LegalDocument& document) {
  if (controller_.busy()) return;
  if (document.has_file) {
    preview(document);
    return;
  }
  if (!document.is_draft()) return;
  LegalBundleListController& c = controller_;
  LegalDocumentCallbacks callbacks;
  callbacks.load_source = [&c, id = document.id] { return c.load_source(id); };
  callbacks.remove = [&c, id = document.id] { return c.delete_document(id); };
  callbacks.next_version = [&c, id = document.id, kind = document.kind] { return c.fork_document(id, kind); };
  callbacks.publish = [&c, id = document.id, kind = document.kind](DateTime effective_at, std::string text) {
    return c.save_and_publish(effective_at, id, kind, std::move(text));
  };
  scope_.spawn(show_legal_document_details_dialog(*this, document, std::move(callbacks)));
}

void LegalBundleListScreen::preview(const LegalDocument& document) {
  LegalBundleListController& c = controller_;
  PreviewLoader loader = [&c, id = document.id] { return c.pdf_bytes(id); };
  scope_.spawn(show_document_bytes_preview_dialog(*this, legal_document_heading(document) + ".pdf",
                                                  std::move(loader), "application/pdf"));
}

void LegalBundleListScreen::copy(const LegalDocument& document) {
  if (controller_.busy() || !legal_document_actions(document).copy) return;
  run_detached(controller_, controller_.fork_document(document.id, document.kind));
}

void LegalBundleListScreen::download(const LegalDocument& document) {
  if (controller_.busy() || !legal_document_actions(document).download) return;
  scope_.spawn(download_and_save_legal_archive(document.id));
}

void LegalBundleListScreen::remove(const LegalDocument& document) {
  if (controller_.busy()) return;
  scope_.spawn(run_remove(this, document));
}

Task<void> LegalBundleListScreen::run_remove(LegalBundleListScreen* self, LegalDocument document) {
  auto ask =
      show_delete_confirm_dialog(*self, UiText::key("delete"), UiText::key("admin_legal_delete_warning"));
  std::optional<bool> yes = co_await std::move(ask);
  if (!yes || !*yes) co_return;
  auto& c = self->controller_;
  auto remove = c.delete_document(document.id);
  co_await std::move(remove);
}

void LegalBundleListScreen::create() {
  LegalBundleListController& c = controller_;
  LegalUploadSubmit submit = [&c](std::string kind, std::string source) {
    return c.save_source(std::move(kind), std::move(source));
  };
  scope_.spawn(show_legal_document_upload_dialog(*this, std::move(submit)));
}

}  // namespace app
