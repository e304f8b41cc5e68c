/*
 * Lists past conversions in a table and takes a new JSON file from choosing or dropping through
 * conversion to saving the result. The screen and its upload dialog share one controller, which
 * holds the selected file, the converting flag and the history. Its updates name regions: the
 * upload region redraws the dialog and the floating button's action, the history region redraws
 * the table. Button handlers only spawn coroutines, which call the controller and then save files
 * or close dialogs. Conversion runs in the screen's scope, picking and reading a file in the
 * dialog content's own.
 */
#include "app/view/apps/tools/ombrel_converter_screen.h"

#include <glibmm/main.h>
#include <gtkmm/image.h>
#include <gtkmm/stylecontext.h>

#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/services/storage/local_storage.h"
#include "app/helpers/utils/files/platform_file_bytes.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/app_page_header.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/generic_table/generic_table.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {
namespace {

Gtk::Image* icon(const char* name, int size) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(size);
  return image;
}

// Compares in lower case, so "Report.JSON" passes and "report.json.txt" does not.
bool is_json_name(const std::string& name) {
  const std::string lower = text::to_utf8(text::to_lower(text::to_unicode(name)));
  return lower.size() >= 5 && lower.ends_with(".json");
}

// `title_key`: what is saved ("file_save_spreadsheet_title" for a result,
// "file_save_file_title" for an uploaded source).
Task<void> save_bytes(std::string name, const char* title_key, std::vector<std::uint8_t> bytes) {
  // Failures end here as a message and do not reach the callers, so convert_and_download() still
  // gets to dismiss its dialog when a save throws.
  try {
    auto save = platform_files().save(std::move(name), tr(TrKey(title_key)), std::move(bytes));
    const bool saved = co_await std::move(save);
    (void)saved;
  } catch (...) {
    ServiceLocator::instance().get<AppTooltipNotifier>().show_error_from_exception(std::current_exception(),
                                                                                   "ombrel.download.failed");
  }
}

// Used for chosen and dropped files alike.
void say_converter_file_too_large() {
  auto& locator = ServiceLocator::instance();
  if (locator.is_registered<AppTooltipNotifier>())
    locator.get<AppTooltipNotifier>().show_error_text(tr("import_file_too_large"));
}

}  // namespace

// --- the upload dialog --------------------------------------------------------

OmbrelUploadContent::OmbrelUploadContent(OmbrelConverterController& controller, std::function<void()> convert)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), controller_(controller), convert_action_(std::move(convert)) {
  zone_.get_style_context()->add_class("ombrel-drop-zone");
  zone_box_.set_border_width(20);
  zone_box_.set_valign(Gtk::ALIGN_CENTER);
  // The zone's column stands in a row: a dialog's frame takes the buttons
  // that end a column of its body for its closing row, and the choose
  // button is the zone's own (the zone rebuilds it with each pick).
  auto* zone_row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  zone_row->pack_start(zone_box_, Gtk::PACK_EXPAND_WIDGET);
  zone_.add(*zone_row);
  zone_.set_size_request(-1, 220);
  // With all the defaults on, GTK accepts the drag, requests the data and finishes the drop
  // itself, so the handlers below only manage the highlight and read the paths.
  zone_.drag_dest_set({Gtk::TargetEntry("text/uri-list")}, Gtk::DEST_DEFAULT_ALL, Gdk::ACTION_COPY);
  zone_.signal_drag_motion().connect(
      [this](const Glib::RefPtr<Gdk::DragContext>&, int, int, guint) {
        set_highlight(true);
        // False leaves the accepting of the drag to GTK's default motion handling.
        return false;
      },
      false);
  zone_.signal_drag_leave().connect(
      [this](const Glib::RefPtr<Gdk::DragContext>&, guint) { set_highlight(false); });
  zone_.signal_drag_data_received().connect(
      [this](const Glib::RefPtr<Gdk::DragContext>&, int, int, const Gtk::SelectionData& data, guint, guint) {
        std::vector<std::string> paths;
        for (const auto& uri : data.get_uris()) {
          // Gives null for a URI that is not a local file, and such entries are skipped. It also
          // decodes escapes, so %20 becomes a space. The returned string belongs to the caller,
          // hence the copy and the g_free().
          if (gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr)) {
            paths.emplace_back(path);
            g_free(path);
          }
        }
        drop_files(paths);
      });
  pack_start(zone_, Gtk::PACK_EXPAND_WIDGET);
  below_.set_halign(Gtk::ALIGN_CENTER);
  pack_start(below_, Gtk::PACK_SHRINK);
  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    // Dropped with either: the dialog may still wait for its deletion when
    // the route's leaving takes the controller.
    if (Controller::targets(ids, OmbrelConverterController::kUploadRegion)) {
      // Waits for the idle loop because the update may come from a press on a button that
      // rebuild() destroys, such as the remove button calling clear_file().
      Glib::signal_idle().connect_once(sigc::track_obj([this] { rebuild(); }, *this, controller_));
    }
  });
  // The connection above reports later changes only, so the first drawing is done by hand.
  rebuild();
}

OmbrelUploadContent::~OmbrelUploadContent() {
  // The controller can outlive the dialog, and the slot's plain `this` is not tracked, so the
  // connection has to be cut here.
  updates_.disconnect();
}

// Motion events arrive in a stream while a file is dragged over the zone; the early return limits
// the style change to the first one.
void OmbrelUploadContent::set_highlight(bool on) {
  if (highlighted_ == on) return;
  highlighted_ = on;
  if (on) {
    zone_.get_style_context()->add_class("ombrel-drop-zone-active");
  } else {
    zone_.get_style_context()->remove_class("ombrel-drop-zone-active");
  }
}

// Draws the zone anew from the controller's state. Without a file it shows the hints and the
// choose button; with one, the file's name, a remove button, the choose button and, below the
// zone, the convert button. During a conversion the remove button is left out and the other two
// have no action.
void OmbrelUploadContent::rebuild() {
  for (auto* child : zone_box_.get_children()) zone_box_.remove(*child);
  for (auto* child : below_.get_children()) below_.remove(*child);
  // The managed buttons go with their removal from the boxes, and no new convert button is made
  // while no file is selected, so the old pointer must not stay.
  convert_ = nullptr;
  const bool converting = controller_.converting();
  const auto& name = controller_.selected_file_name();
  auto choose_action =
      converting ? std::function<void()>() : std::function<void()>([this] { choose_file(); });
  if (!name) {
    zone_box_.pack_start(*icon("document-send-symbolic", 40), Gtk::PACK_SHRINK);
    // Centred under the icon, as the choose button is.
    for (auto* text :
         {Gtk::make_managed<MyText>(UiText::key("tools_converter_drop_hint"),
                                    MyTextOptions{.font_weight = 600}),
          Gtk::make_managed<MyText>(UiText::key("tools_converter_drop_or"),
                                    MyTextOptions{.type = MyTextType::bodySmall, .muted = true})}) {
      text->set_halign(Gtk::ALIGN_CENTER);
      text->set_justify(Gtk::JUSTIFY_CENTER);
      zone_box_.pack_start(*text, Gtk::PACK_SHRINK);
    }
  } else {
    zone_box_.pack_start(*icon("emblem-ok-symbolic", 40), Gtk::PACK_SHRINK);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    row->set_halign(Gtk::ALIGN_CENTER);
    row->pack_start(*Gtk::make_managed<MyText>(UiText::plain(*name), MyTextOptions{.ellipsis = true}),
                    Gtk::PACK_SHRINK);
    if (!converting) {
      auto* remove = Gtk::make_managed<FormTextActionButton>(FormButtonOptions{
          .on_pressed = [this] { controller_.clear_file(); }, .child = icon("edit-clear-symbolic", 14)});
      remove->set_tooltip_text(tr("delete"));
      row->pack_start(*remove, Gtk::PACK_SHRINK);
    }
    zone_box_.pack_start(*row, Gtk::PACK_SHRINK);
  }
  choose_ = Gtk::make_managed<FormOutlinedButton>(
      FormButtonOptions{.on_pressed = choose_action, .label = UiText::key("tools_converter_upload_btn")});
  choose_->set_halign(Gtk::ALIGN_CENTER);
  zone_box_.pack_start(*choose_, Gtk::PACK_SHRINK);
  if (name) {
    // Stands in below_, outside the drop zone. The action is copied into each new button because
    // convert_action_ is needed again at the next rebuild.
    convert_ = Gtk::make_managed<FormPrimaryButton>(FormButtonOptions{
        .on_pressed = converting ? std::function<void()>() : convert_action_,
        .label = UiText::key(converting ? "tools_converter_converting" : "tools_converter_convert_btn"),
        .is_loading = converting,
        .width = 200});
    below_.pack_start(*convert_, Gtk::PACK_SHRINK);
  }
  // New GTK widgets start hidden, so each rebuild has to show its children.
  show_all();
}

void OmbrelUploadContent::choose_file() {
  // Tested again here, apart from the empty handler that rebuild() gives the button during a
  // conversion.
  if (controller_.converting()) return;
  scope_.spawn(pick());
}

Task<void> OmbrelUploadContent::pick() {
  // A file that cannot be read leaves the selection as it was; the failure
  // goes to the general error handling, a file too large to be read is said
  // so.
  std::optional<PickedFileBytes> picked;
  try {
    auto run = pick_single_file(platform_files(), {"json"});
    picked = co_await std::move(run);
  } catch (const PlatformFileTooLargeError&) {
    say_converter_file_too_large();
    co_return;
  }
  // No value means that nothing was picked, and the current selection stays.
  if (picked) controller_.set_file(std::move(picked->filename), std::move(picked->bytes));
}

// Considers the first path only: if that is not a JSON file the whole drop is ignored, even when a
// later one is. For "/tmp/a/data.json" the last slash is at 6, so the name tested is "data.json".
void OmbrelUploadContent::drop_files(const std::vector<std::string>& paths) {
  set_highlight(false);
  if (paths.empty() || controller_.converting()) return;
  const std::string& first = paths.front();
  const auto slash = first.rfind('/');
  if (!is_json_name(slash == std::string::npos ? first : first.substr(slash + 1))) return;
  scope_.spawn(read_dropped(first));
}

// Takes the path by value because the list it came from is gone once the drag handler returns,
// while the reading may still be under way.
Task<void> OmbrelUploadContent::read_dropped(std::string path) {
  auto file = platform_file_from_path(std::move(path));
  std::optional<PickedFileBytes> picked;
  try {
    auto read = read_import_file(file);
    picked = co_await std::move(read);
  } catch (const PlatformFileTooLargeError&) {
    say_converter_file_too_large();
    co_return;
  }
  if (picked) controller_.set_file(std::move(picked->filename), std::move(picked->bytes));
}

// --- the screen ---------------------------------------------------------------

OmbrelConverterScreen::OmbrelConverterScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(frame.registry.find_or_put<OmbrelConverterController>([&frame] {
        // The registry owns the controller and the screen only keeps a reference, so the
        // controller is not tied to the screen's own members.
        return std::make_unique<OmbrelConverterController>(frame.customizer.notifier(),
                                                           ombrel_converter_environment());
      })) {
  // The page's sides and bottom; its title stands as high as every page's.
  page_.set_margin_start(12);
  page_.set_margin_end(12);
  page_.set_margin_bottom(12);
  refresh_.set_image_from_icon_name("view-refresh-symbolic");
  refresh_.set_relief(Gtk::RELIEF_NONE);
  refresh_.set_tooltip_text(tr("refresh"));
  refresh_.signal_clicked().connect([this] {
    // One history load at a time: a press during a load is ignored.
    if (!controller_.history_loading()) controller_.start_load_history();
  });
  page_.pack_start(*Gtk::make_managed<AppPageHeader>(UiText::key("tools_converter_title"), &refresh_),
                   Gtk::PACK_SHRINK);
  auto& l = ServiceLocator::instance();
  // Storage is optional here; without it the table is built on a null pointer.
  LocalStorage* storage = l.is_registered<LocalStorage>() ? &l.get<LocalStorage>() : nullptr;
  table_ = storage ? std::make_unique<GenericTable>(*storage) : std::make_unique<GenericTable>(nullptr);
  page_.pack_start(*table_, Gtk::PACK_EXPAND_WIDGET);

  auto* fab_row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  fab_row->pack_start(*icon("document-send-symbolic", 18), Gtk::PACK_SHRINK);
  fab_row->pack_start(
      *Gtk::make_managed<MyText>(UiText::key("tools_converter_upload_btn"),
                                 MyTextOptions{.font_weight = 600, .color = CssColor("#FFFFFF")}),
      Gtk::PACK_SHRINK);
  // The handler given here is replaced by rebuild_upload() at the end of the constructor and at
  // each update of the upload region.
  upload_ = Gtk::make_managed<FormPrimaryButton>(
      FormButtonOptions{.on_pressed = [this] { open_upload(); }, .child = fab_row, .height = 48});
  floating_.pack_start(*upload_, Gtk::PACK_SHRINK);
  floating_.set_halign(Gtk::ALIGN_END);
  floating_.set_valign(Gtk::ALIGN_END);
  floating_.set_margin_end(24);
  floating_.set_margin_bottom(24);
  // The layout works on page_ and floating_, which are members of this screen, so the destructor
  // takes the layout down before them.
  layout_ =
      std::make_unique<Layout>(frame, page_, LayoutOptions{.scrollable = false, .floating = &floating_});
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    // One update may name both regions, so the two tests are independent.
    if (Controller::targets(ids, OmbrelConverterController::kHistoryRegion)) rebuild_table();
    if (Controller::targets(ids, OmbrelConverterController::kUploadRegion)) rebuild_upload();
  });
  rebuild_table();
  rebuild_upload();
  show_all();
}

OmbrelConverterScreen::~OmbrelConverterScreen() {
  // The order matters: with the updates cut, no rebuild can reach a table that is gone; the
  // coroutines, which use this screen, are then cancelled; the layout goes before the table that
  // stands in its page.
  updates_.disconnect();
  scope_.cancel_all();
  layout_.reset();
  table_.reset();
}

// Takes the button's action away during a conversion and gives it back afterwards.
void OmbrelConverterScreen::rebuild_upload() {
  upload_->set_on_pressed(controller_.converting() ? std::function<void()>()
                                                   : std::function<void()>([this] { open_upload(); }));
}

// Hands the table a complete new set of columns, rows and flags each time, built from the
// controller's current history, so nothing has to be patched row by row.
void OmbrelConverterScreen::rebuild_table() {
  refresh_.set_sensitive(!controller_.history_loading());
  // Shows the controller's total, which is kept apart from the rows built below.
  counter_.set_text(std::to_string(controller_.history_total()));

  std::vector<TableColumn> columns;
  auto text_column = [](std::string field, const char* title, double width, double min_width) {
    TableColumn c;
    c.field = std::move(field);
    c.title = tr(TrKey(title));
    c.width = width;
    c.min_width = min_width;
    return c;
  };
  columns.push_back(text_column("displayName", "tools_converter_col_name", 260, 140));
  columns.push_back(text_column("name", "tools_converter_col_source", 260, 140));
  // The cell's value is the conversion's id, not a text to show: the renderer and the action
  // handler both read it to learn which conversion the row stands for.
  TableColumn action = text_column("action", "action", 180, 180);
  action.renderer = ButtonsCell{[this](const TableCellContext& c) -> std::optional<TableButtons> {
    const auto id = c.row.value("action");
    // A row whose conversion the controller no longer knows gets no buttons.
    if (!id || !controller_.find(std::string(*id))) return TableButtons{};
    return TableButtons{{{"rename", "document-edit-symbolic", tr("tools_converter_edit_name")},
                         {"result", "x-office-spreadsheet-symbolic", tr("tools_converter_download_result")},
                         {"source", "document-save-symbolic", tr("tools_converter_download_source")},
                         {"delete", "user-trash-symbolic", tr("delete"), TableColor::hex(0xDC3545)}}};
  }};
  // The names tested here are the ones the renderer gives its buttons; a new button needs an entry
  // in both places.
  action.on_action = [this](const TableCellContext& c, std::string_view button) {
    const std::string id(c.row.text("action"));
    if (button == "rename") rename(id);
    if (button == "result") download_result(id);
    if (button == "source") download_source(id);
    if (button == "delete") remove(id);
  };
  columns.push_back(std::move(action));
  columns.push_back(text_column("date", "tools_converter_col_date", 160, 120));

  // The values of each row below are matched to these fields by position, so the two lists must
  // keep the same order.
  auto fields = TableFields::make({"displayName", "name", "action", "date"});
  auto rows = std::make_shared<std::vector<TableRow>>();
  for (const auto& conversion : controller_.history()) {
    TableRow row(fields, {conversion_display_name(conversion), conversion.source_filename, conversion.id,
                          format_issue_date(conversion.created_at)});
    // The id tells rows apart even when two conversions share a display name.
    row.key = conversion.id;
    rows->push_back(std::move(row));
  }
  GenericTableParams p;
  p.table_id = kTableId;
  p.columns = std::move(columns);
  p.rows = std::move(rows);
  // Loading is reported only while there is nothing to show. On a first load both flags are true;
  // on a refresh with 12 rows present only is_busy is, so the rows stay.
  p.is_loading = controller_.history_loading() && controller_.history().empty();
  p.is_busy = controller_.history_loading();
  p.filter_hint = tr("filter");
  p.empty_text = tr("no_data");
  p.load_failed = controller_.history_failed();
  p.on_refresh = [this] { return controller_.load_history(); };  // the failed load's retry
  p.height = 600;
  p.row_height = 48;
  p.show_toolbar = true;
  // The page header already has a refresh button.
  p.show_refresh_button = false;
  p.filter_suffix = &counter_;
  table_->update(std::move(p));
}

// The converting test must come before clear_file(), which would otherwise take the selected file
// away during a conversion. Clearing makes the dialog start with an empty zone instead of the
// previous choice.
void OmbrelConverterScreen::open_upload() {
  if (controller_.converting()) return;
  controller_.clear_file();
  scope_.spawn(upload_dialog());
}

Task<void> OmbrelConverterScreen::upload_dialog() {
  ModalBuilder<bool> build = [this](DialogHandle<bool> dialog) {
    // The convert action is spawned in the screen's scope, not the content's, so closing the
    // dialog does not stop a conversion or the saving of its result.
    auto* content = Gtk::make_managed<OmbrelUploadContent>(
        controller_, [this, dialog] { scope_.spawn(convert_and_download(dialog)); });
    return std::unique_ptr<Gtk::Widget>(std::make_unique<FormDialog>(
        *content,
        FormModalOptions{.title = UiText::key("tools_converter_title"),
                         .sizing = FormModalSizing{.max_width = 480, .min_width = 480, .min_height = 380}}));
  };
  auto shown = show_modal<bool>(*this, std::move(build));
  co_await std::move(shown);
}

Task<void> OmbrelConverterScreen::convert_and_download(DialogHandle<bool> dialog) {
  // Read before the conversion starts, because the selection may have changed by the time the
  // result arrives.
  const std::string source = controller_.selected_file_name().value_or("");
  auto run = controller_.convert();
  std::optional<OmbrelConvertResult> result = co_await std::move(run);
  // Without a result the message and the save are skipped, but the dialog is still dismissed.
  if (result) {
    ServiceLocator::instance().get<AppTooltipNotifier>().show_resolved(
        ResolvedAppMessage{AppMessageStatus::info, tr("tools_converter_success"), std::nullopt});
    auto save = save_bytes(converted_result_name(result->result_filename, source),
                           "file_save_spreadsheet_title", std::move(result->xlsx_data));
    // The dialog stays up until the save has ended, since the dismissal follows it.
    co_await std::move(save);
  }
  dialog.dismiss();
}

void OmbrelConverterScreen::rename(std::string id) {
  scope_.spawn(rename_dialog(std::move(id)));
}

void OmbrelConverterScreen::download_result(std::string id) {
  // The flag chooses the file: false for the converted result, true for the uploaded source.
  scope_.spawn(save_download(std::move(id), false));
}

void OmbrelConverterScreen::download_source(std::string id) {
  scope_.spawn(save_download(std::move(id), true));
}

void OmbrelConverterScreen::remove(std::string id) {
  scope_.spawn(confirm_delete(std::move(id)));
}

// Fetches one of the two files of a conversion and offers it for saving. The name is the one
// stored in the history, else the one that came with the data, else a fixed one: a source with
// neither is saved as "source.json".
Task<void> OmbrelConverterScreen::save_download(std::string id, bool source) {
  const OmbrelConversion* known = controller_.find(id);
  // Copied before the first wait, because `known` points into the controller's data, which may
  // change while the download runs.
  const std::string stored = known ? (source ? known->source_filename : known->result_filename) : "";
  std::optional<OmbrelFileData> data;
  if (source) {
    auto run = controller_.download_source(id);
    data = co_await std::move(run);
  } else {
    auto run = controller_.download_result(id);
    data = co_await std::move(run);
  }
  // Without data there is nothing to save, and the coroutine ends.
  if (!data) co_return;
  std::string name = !stored.empty() ? stored : data->filename;
  if (name.empty()) name = source ? "source.json" : "result.xlsx";
  auto save = save_bytes(std::move(name), source ? "file_save_file_title" : "file_save_spreadsheet_title",
                         std::move(data->data));
  co_await std::move(save);
}

Task<void> OmbrelConverterScreen::confirm_delete(std::string id) {
  auto ask = show_delete_confirm_dialog(*this, UiText::key("tools_converter_delete_confirm"),
                                        UiText::key("tools_converter_delete_confirm"));
  std::optional<bool> confirmed = co_await std::move(ask);
  // Covers both a refusal and a dialog closed without an answer, which gives no value.
  if (confirmed != true) co_return;
  auto run = controller_.delete_conversion(id);
  co_await std::move(run);
}

// Asks for a new display name and keeps the dialog open until the controller accepts it. The
// `conversion` pointer is used only before the dialog opens; the builder works with copies of the
// id and the starting text.
Task<void> OmbrelConverterScreen::rename_dialog(std::string id) {
  const OmbrelConversion* conversion = controller_.find(id);
  if (!conversion) co_return;
  // A conversion that was never named starts from its source file's name, passed through
  // strip_last_extension().
  const std::string initial =
      conversion->name.empty() ? strip_last_extension(conversion->source_filename) : conversion->name;
  // The builder captures the controller rather than `this`, so the dialog's parts do not refer to
  // the screen.
  OmbrelConverterController* controller = &controller_;
  ModalBuilder<bool> build = [controller, id, initial](DialogHandle<bool> dialog) {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    auto* label = Gtk::make_managed<MyText>(UiText::key("tools_converter_name_label"),
                                            MyTextOptions{.type = MyTextType::bodySmall, .font_weight = 600});
    label->set_halign(Gtk::ALIGN_START);
    body->pack_start(*label, Gtk::PACK_SHRINK);
    auto* field = Gtk::make_managed<QuenloTextField>(QuenloTextFieldOptions{.autofocus = true});
    field->controller()->set_text(initial);
    body->pack_start(*field, Gtk::PACK_SHRINK);
    // Created without an action because submit, built further down, captures this very button.
    auto* save =
        Gtk::make_managed<FormPrimaryButton>(FormButtonOptions{.label = UiText::key("save"), .width = 260});
    auto* cancel = Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{
        .on_pressed = [dialog] { dialog.dismiss(); }, .label = UiText::key("cancel"), .width = 260});
    // Shared because submit and the running save both use the flag after this builder has
    // returned.
    auto busy = std::make_shared<bool>(false);
    // A static function with parameters, not a capturing lambda: a coroutine copies its parameters
    // into its own frame, whereas a lambda's captures would be lost if the lambda were destroyed
    // during the wait.
    struct Save {
      static Task<void> go(OmbrelConverterController* c, std::string id, std::string name,
                           DialogHandle<bool> dialog, std::shared_ptr<bool> busy, QuenloTextField* field,
                           FormPrimaryButton* save, FormOutlinedButton* cancel) {
        auto run = c->update_conversion_name(std::move(id), std::move(name));
        const bool ok = co_await std::move(run);
        if (ok) {
          dialog.complete(true);
          co_return;
        }
        // The dialog may have been closed during the wait, and its widgets with it, so this test
        // must come before they are touched.
        if (!dialog.is_open()) co_return;
        *busy = false;
        // After a failure the controls are released with the typed name still in the field, so the
        // user can try again.
        save->set_loading(false);
        field->entry().set_sensitive(true);
        cancel->set_sensitive(true);
      }
    };
    // The save runs in a scope owned by the dialog's submit actions, so it
    // ends with the dialog.
    auto scope = std::make_shared<UiScope>();
    // Serves both the save button and the dialog's own submit action, so it tests the busy flag
    // itself and does not rely on the button's loading state.
    auto submit = [controller, id, dialog, busy, field, save, cancel, scope] {
      if (*busy) return;
      // "  May  " is sent as "May"; a name of spaces only becomes empty and nothing is sent.
      std::string name = text::trim(field->text());
      if (name.empty()) return;
      *busy = true;
      save->set_loading(true);
      // Locks the field so that the text on show stays the one being saved.
      field->entry().set_sensitive(false);
      cancel->set_sensitive(false);
      scope->spawn(Save::go(controller, id, std::move(name), dialog, busy, field, save, cancel));
    };
    save->set_on_pressed(submit);
    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    buttons->set_halign(Gtk::ALIGN_CENTER);
    buttons->pack_start(*save, Gtk::PACK_SHRINK);
    buttons->pack_start(*cancel, Gtk::PACK_SHRINK);
    body->pack_start(*buttons, Gtk::PACK_SHRINK);
    body->show_all();
    // The same submit goes to the dialog, which can then start the save without the button.
    auto dialog_widget = std::make_unique<FormDialog>(
        *body,
        FormModalOptions{.title = UiText::key("tools_converter_edit_name_title"),
                         .sizing = FormModalSizing{.max_width = 400, .min_width = 400, .min_height = 260}},
        submit);
    return std::unique_ptr<Gtk::Widget>(std::move(dialog_widget));
  };
  auto shown = show_modal<bool>(*this, std::move(build));
  co_await std::move(shown);
}

}  // namespace app
