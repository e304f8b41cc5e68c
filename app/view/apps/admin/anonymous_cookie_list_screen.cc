#include "app/view/apps/admin/anonymous_cookie_list_screen.h"

#include "app/controller/apps/support/issues/issue_roles.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/app_page_header.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/fetch_before_dialog.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/my_text.h"
#include "app/view/apps/admin/admin_list_table.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {
namespace {

constexpr TableColor kOrange = TableColor::hex(0xFB8C00);
constexpr TableColor kRed = TableColor::hex(0xDC3545);

MyText* history_text(std::string text, MyTextOptions options) {
  auto* line = Gtk::make_managed<MyText>(UiText::plain(std::move(text)), options);
  line->set_xalign(0);
  line->set_selectable(true);
  return line;
}

}  // namespace

Task<void> show_anonymous_cookie_history_dialog(Gtk::Widget& context,
                                                std::vector<AnonymousCookieConsent> entries) {
  ModalBuilder<bool> build = [entries = std::move(entries)](DialogHandle<bool> dialog) {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    body->set_border_width(16);
    if (!entries.empty()) {
      auto* id = history_text(entries.front().consent_id, MyTextOptions{.font_weight = 600});
      id->set_margin_bottom(12);
      body->pack_start(*id, Gtk::PACK_SHRINK);
    }
    for (const auto& entry : entries) {
      auto* state = history_text(consent_state_label(entry), MyTextOptions{.font_weight = 600});
      state->set_margin_bottom(4);
      body->pack_start(*state, Gtk::PACK_SHRINK);
      auto* lines = history_text(consent_history_lines(entry),
                                 MyTextOptions{.type = MyTextType::bodySmall, .muted = true});
      lines->set_margin_bottom(12);
      body->pack_start(*lines, Gtk::PACK_SHRINK);
    }
    auto* close = Gtk::make_managed<FormPrimaryButton>(FormButtonOptions{
        .on_pressed = [dialog] { dialog.complete(true); }, .label = UiText::key("close"), .width = 260});
    close->set_halign(Gtk::ALIGN_CENTER);
    body->pack_start(*close, Gtk::PACK_SHRINK);
    body->show_all();
    FormModalOptions frame;
    frame.title = UiText::key("admin_anonymous_cookie_history");
    frame.sizing = FormModalSizing{.max_width = 520, .min_width = 320, .width = 520, .min_height = 320};
    return std::unique_ptr<Gtk::Widget>(std::make_unique<FormDialog>(*body, std::move(frame)));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  co_await std::move(shown);
}

AnonymousCookieListScreen::AnonymousCookieListScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  auto& controller = frame.registry.find_or_put<AnonymousCookieListController>(
      [&frame] { return std::make_unique<AnonymousCookieListController>(frame.customizer.notifier()); },
      AnonymousCookieListController::kTag);
  page_ = std::make_unique<AnonymousCookieListPage>(controller, signed_in_user_root());
  layout_ = std::make_unique<Layout>(frame, *page_);
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

AnonymousCookieListScreen::~AnonymousCookieListScreen() {
  layout_.reset();
  page_.reset();
}

AnonymousCookieListPage::AnonymousCookieListPage(AnonymousCookieListController& controller, bool root)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), controller_(controller), root_(root) {
  // The page's sides and bottom; its title stands as high as every page's.
  set_margin_start(16);
  set_margin_end(16);
  set_margin_bottom(16);
  pack_start(*Gtk::make_managed<AppPageHeader>(UiText::key("admin_anonymous_cookies")), Gtk::PACK_SHRINK);
  table_ = make_admin_list_table();
  pack_start(*table_, Gtk::PACK_EXPAND_WIDGET);
  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, AnonymousCookieListController::kListRegion)) rebuild();
  });
  rebuild();
  show_all();
}

AnonymousCookieListPage::~AnonymousCookieListPage() {
  updates_.disconnect();
  scope_.cancel_all();
  Gtk::Box::remove(*table_);
  table_.reset();
}

void AnonymousCookieListPage::rebuild() {
  static const auto fields = TableFields::make({"consent_id", "details", "action"});
  shown_ = controller_.visible();
  auto rows = std::make_shared<std::vector<TableRow>>();
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    const auto& c = shown_[i];
    TableRow row(
        fields, std::vector<std::optional<std::string>>{c.consent_id, consent_summary(c), std::to_string(i)});
    row.key = c.consent_id;
    rows->push_back(std::move(row));
  }
  const bool busy = controller_.busy();
  std::vector<TableColumn> columns{admin_list_column("consent_id", "admin_anonymous_cookie_col_id", 300, 600),
                                   admin_list_column("details", "admin_anonymous_cookie_col_details", 520)};
  columns.push_back(admin_list_action_column(
      80,
      [this, busy](std::size_t row) {
        std::vector<TableIconButton> buttons;
        if (row >= shown_.size()) return buttons;
        const std::string action = consent_row_action(shown_[row], root_);
        if (action == "withdraw")
          buttons.push_back(
              {"withdraw", "edit-undo-symbolic", tr("admin_anonymous_cookie_withdraw"), kOrange, !busy});
        if (action == "delete")
          buttons.push_back({"delete", "user-trash-symbolic", tr("delete"), kRed, !busy});
        return buttons;
      },
      [this](std::size_t row, std::string_view action) { act(row, action); }));

  const bool first_load = controller_.loading() && controller_.consents().empty();
  GenericTableParams p = admin_list_params(kTableId, std::move(columns), std::move(rows), first_load,
                                           [this](std::size_t row) { act(row, "open"); });
  p.filter_hint = tr("admin_anonymous_cookie_find");
  p.filter_buffer = filter_;
  p.on_filter_changed = [this](const std::string& text) { controller_.set_search(text); };
  p.show_refresh_button = true;
  p.on_refresh = [this] { return controller_.refresh_list(); };
  p.load_failed = controller_.load_failed();
  table_->update(std::move(p));
}

void AnonymousCookieListPage::act(std::size_t row, std::string_view action) {
  if (row >= shown_.size()) return;
  const AnonymousCookieConsent consent = shown_[row];
  if (action == "open") open(consent);
  if (action == "withdraw") withdraw(consent);
  if (action == "delete") remove(consent);
}

void AnonymousCookieListPage::open(const AnonymousCookieConsent& consent) {
  scope_.spawn(run_open(this, consent.consent_id));
}

Task<void> AnonymousCookieListPage::run_open(AnonymousCookieListPage* self, std::string consent_id) {
  std::vector<AnonymousCookieConsent> entries;
  try {
    auto read = fetch_before_dialog<std::vector<AnonymousCookieConsent>>(
        table_row_place(self->table(), consent_id), self->controller_.history(consent_id));
    std::optional<std::vector<AnonymousCookieConsent>> read_entries = co_await std::move(read);
    if (!read_entries) co_return;
    entries = std::move(*read_entries);
  } catch (...) {
    if (auto error = catalog_notices().error) error(std::current_exception(), "common.unknown_error");
    co_return;
  }
  // The scope dies with the screen, so reaching here means it is still shown.
  auto show = show_anonymous_cookie_history_dialog(*self, std::move(entries));
  co_await std::move(show);
}

void AnonymousCookieListPage::withdraw(const AnonymousCookieConsent& consent) {
  if (controller_.busy() || consent_row_action(consent, root_) != "withdraw") return;
  scope_.spawn(run_confirmed(this, consent.consent_id, true));
}

void AnonymousCookieListPage::remove(const AnonymousCookieConsent& consent) {
  if (controller_.busy() || consent_row_action(consent, root_) != "delete") return;
  scope_.spawn(run_confirmed(this, consent.consent_id, false));
}

Task<void> AnonymousCookieListPage::run_confirmed(AnonymousCookieListPage* self, std::string consent_id,
                                                  bool withdrawal) {
  const char* title = withdrawal ? "admin_anonymous_cookie_withdraw" : "delete";
  auto ask = show_delete_confirm_dialog(*self, UiText::key(title),
                                        UiText::key(withdrawal ? "admin_anonymous_cookie_withdraw_warning"
                                                               : "admin_anonymous_cookie_delete_warning"),
                                        UiText::key(title));
  std::optional<bool> yes = co_await std::move(ask);
  if (!yes || !*yes) co_return;
  auto& c = self->controller_;
  auto run = withdrawal ? c.withdraw(std::move(consent_id)) : c.delete_withdrawn(std::move(consent_id));
  co_await std::move(run);
}

}  // namespace app
