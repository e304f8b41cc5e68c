/*
 * Lists anonymous cookie consents as searchable cards, each with at most one action, withdrawing
 * or deleting. The screen takes the controller from the registry and sets the page into the
 * layout; the page rebuilds its cards when the controller reports a change of the list. Clicking a
 * card reads that consent's history and then shows it in a dialog, while an action asks for
 * confirmation before it calls the controller. shown_ and cards_ run in parallel, so one index
 * means the same consent in both. The page's own tasks run in scope_ and are cancelled with it.
 */
#include "app/view/apps/admin/anonymous_cookie_list_screen.h"

#include <gtkmm/spinner.h>

#include "app/controller/apps/support/issues/issue_roles.h"
#include "app/core/async/work.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/app_page_header.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/fetch_before_dialog.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/load_failure.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/one_line_entry.h"
#include "app/view/apps/admin/legal_document_card.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/layouts/layout.h"

namespace app {
namespace {

constexpr const char* kOrange = "#FB8C00";
constexpr const char* kRed = "#DC3545";

MyText* history_text(std::string text, MyTextOptions options) {
  auto* line = Gtk::make_managed<MyText>(UiText::plain(std::move(text)), options);
  line->set_xalign(0);
  // Lets the user mark and copy the text, such as a consent id.
  line->set_selectable(true);
  return line;
}

}  // namespace

Task<void> show_anonymous_cookie_history_dialog(Gtk::Widget& context,
                                                std::vector<AnonymousCookieConsent> entries) {
  ModalBuilder<bool> build = [entries = std::move(entries)](DialogHandle<bool> dialog) {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    body->set_border_width(16);
    // The id stands once at the top, taken from the first entry, because the page passes the
    // history of a single consent. An empty history gives a dialog with only the close button.
    if (!entries.empty()) {
      auto* id = history_text(entries.front().consent_id, MyTextOptions{.font_weight = 600});
      id->set_margin_bottom(12);
      body->pack_start(*id, Gtk::PACK_SHRINK);
    }
    // The entries appear in the order received; nothing is sorted here.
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

ConsentCard::ConsentCard(const AnonymousCookieConsent& consent, std::optional<Action> action,
                         std::function<void()> open)
    : open_(std::move(open)),
      id_(UiText::plain(consent.consent_id), MyTextOptions{.font_weight = 600, .soft_wrap = false}),
      summary_(UiText::plain(consent_summary(consent)),
               MyTextOptions{.type = MyTextType::bodySmall, .muted = true, .max_lines = 2}) {
  // The rounded background is drawn by row_. Without a visible window of its own, the event box
  // paints nothing behind those corners.
  set_visible_window(false);
  id_.set_xalign(0);
  id_.set_ellipsize(Pango::ELLIPSIZE_END);
  summary_.set_xalign(0);
  texts_.pack_start(id_, Gtk::PACK_SHRINK);
  texts_.pack_start(summary_, Gtk::PACK_SHRINK);
  texts_.set_valign(Gtk::ALIGN_CENTER);
  row_.pack_start(texts_, Gtk::PACK_EXPAND_WIDGET);
  if (action) {
    // Inactive (no action) while another withdrawal or deletion runs.
    action_ = std::make_unique<LegalActionChip>(action->icon, UiText::key(action->tooltip_key), action->color,
                                                action->enabled ? std::move(action->run) : nullptr);
    row_.pack_end(*action_, Gtk::PACK_SHRINK);
  }
  set_widget_css(row_, std::string("padding: 12px 14px; border-radius: 12px; background-color: ") +
                           std::string(kit_color::card) + "; border: 1px solid " +
                           std::string(kit_color::divider) + ";");
  add(row_);
  signal_button_press_event().connect(
      [this](GdkEventButton* event) {
        // GDK reports a double click as two plain presses followed by a GDK_2BUTTON_PRESS. Only
        // plain presses of the left button open the card, so that extra event does not open it
        // once more.
        if (event->type != GDK_BUTTON_PRESS || event->button != 1) return false;
        if (open_) open_();
        return true;
      },
      false);
  show_all();
}

AnonymousCookieListScreen::AnonymousCookieListScreen(FrameContext& frame)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  // A controller already stored under this tag is used again; the factory runs only when there is
  // none. The page may therefore start with consents that are already loaded.
  auto& controller = frame.registry.find_or_put<AnonymousCookieListController>(
      [&frame] { return std::make_unique<AnonymousCookieListController>(frame.customizer.notifier()); },
      AnonymousCookieListController::kTag);
  page_ = std::make_unique<AnonymousCookieListPage>(controller, signed_in_user_root());
  layout_ = std::make_unique<Layout>(frame, *page_, LayoutOptions{.scrollable = true});
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

AnonymousCookieListScreen::~AnonymousCookieListScreen() {
  // The layout was built around a reference to the page, so it goes first.
  layout_.reset();
  page_.reset();
}

AnonymousCookieListPage::AnonymousCookieListPage(AnonymousCookieListController& controller, bool root)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), controller_(controller), root_(root) {
  // The page's sides and bottom; its title stands as high as every page's.
  set_margin_start(24);
  set_margin_end(24);
  set_margin_bottom(24);
  refresh_.set_image_from_icon_name("view-refresh-symbolic", Gtk::ICON_SIZE_SMALL_TOOLBAR);
  refresh_.set_relief(Gtk::RELIEF_NONE);
  // Started against the controller and not in scope_, so cancelling the page's tasks does not stop
  // a refresh.
  refresh_.signal_clicked().connect([this] { run_detached(controller_, controller_.refresh_list()); });
  pack_start(*Gtk::make_managed<AppPageHeader>(UiText::key("admin_anonymous_cookies"), &refresh_),
             Gtk::PACK_SHRINK);

  search_.set_icon_from_icon_name("edit-find-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  keep_one_line(search_);
  search_.set_margin_top(12);
  search_.set_margin_bottom(12);
  set_widget_css(search_, std::string("min-height: 32px; padding-top: 2px; padding-bottom: 2px; "
                                      "border-radius: 12px; border: 1px solid ") +
                              std::string(kit_color::divider) + ";");
  // The page does no filtering: it passes the text on, and rebuild() takes whatever visible() then
  // returns.
  search_.signal_changed().connect([this] { controller_.set_search(search_.get_text()); });
  pack_start(search_, Gtk::PACK_SHRINK);
  pack_start(list_, Gtk::PACK_SHRINK);

  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, AnonymousCookieListController::kListRegion)) rebuild();
  });
  // Draws what the controller holds now, since a controller found in the registry may have nothing
  // new to signal.
  rebuild();
  show_all();
}

AnonymousCookieListPage::~AnonymousCookieListPage() {
  // Disconnected first, so that no rebuild can start while the page is being taken apart.
  updates_.disconnect();
  scope_.cancel_all();
  // The widgets are owned by children_ and not by the box, so they are detached before their owner
  // destroys them.
  for (auto& child : children_) list_.remove(*child);
}

// Discards every child and builds the list again from the controller. At most one of the spinner,
// the failure note and the "no data" line is added, ahead of the cards.
void AnonymousCookieListPage::rebuild() {
  // A card's own click may have started this rebuild: the old ones go later.
  for (auto& child : children_) {
    list_.remove(*child);
    // Removing a card only detaches it; handing over the pointer keeps it alive until its running
    // click handler has returned.
    delete_later(std::move(child));
  }
  children_.clear();
  // cards_ holds plain pointers to widgets owned by children_, so the two are emptied together.
  cards_.clear();
  // The rebuild after a language switch brings these along too.
  refresh_.set_tooltip_text(tr("refresh"));
  search_.set_placeholder_text(tr("admin_anonymous_cookie_find"));
  // Kept as a member because open() matches it with cards_ by index; the loop below adds exactly
  // one card for each entry.
  shown_ = controller_.visible();
  // The order of the tests matters. The spinner is for a load with nothing to show yet, so a
  // reload keeps the present cards. A failed load is told apart from an empty list and offers a
  // retry. "No data" also covers a search without a match: 12 consents of which visible() returns
  // none end up there.
  if (controller_.loading() && controller_.consents().empty()) {
    auto* spinner = own(std::make_unique<Gtk::Spinner>());
    spinner->set_size_request(32, 32);
    spinner->set_halign(Gtk::ALIGN_CENTER);
    spinner->set_margin_top(24);
    spinner->start();
  } else if (controller_.consents().empty() && controller_.load_failed()) {
    own(std::make_unique<LoadFailure>(UiText::key("table_load_failed"),
                                      [this] { run_detached(controller_, controller_.refresh_list()); }));
  } else if (shown_.empty()) {
    auto* none = own(std::make_unique<MyText>(UiText::key("no_data"), MyTextOptions{.muted = true}));
    none->set_halign(Gtk::ALIGN_CENTER);
    none->set_margin_top(24);
  }
  // Read once for all cards, so their actions are enabled or disabled together.
  const bool busy = controller_.busy();
  for (const auto& consent : shown_) {
    std::optional<ConsentCard::Action> action;
    // An answer other than the two below leaves the card without an action.
    const std::string kind = consent_row_action(consent, root_);
    if (kind == "withdraw")
      action = ConsentCard::Action{"edit-undo-symbolic", "admin_anonymous_cookie_withdraw", kOrange, !busy,
                                   [this, consent] { withdraw(consent); }};
    if (kind == "delete")
      action = ConsentCard::Action{"user-trash-symbolic", "delete", kRed, !busy,
                                   [this, consent] { remove(consent); }};
    // The callbacks hold their own copy of the consent, because the next rebuild replaces shown_
    // while an old card may still be handling its click.
    auto* card =
        own(std::make_unique<ConsentCard>(consent, std::move(action), [this, consent] { open(consent); }));
    cards_.push_back(card);
  }
  list_.show_all();
}

// Puts the widget into the box while children_ keeps the ownership. The returned pointer is good
// only until the next rebuild, and whoever drops an element of children_ has to remove it from
// list_ too.
template <typename W>
W* AnonymousCookieListPage::own(std::unique_ptr<W> widget) {
  W* raw = widget.get();
  list_.pack_start(*raw, Gtk::PACK_SHRINK);
  children_.push_back(std::move(widget));
  return raw;
}

void AnonymousCookieListPage::open(const AnonymousCookieConsent& consent) {
  // The area stays unset if the card is not found or its position cannot be worked out; the
  // history is read all the same.
  BusyPlace place{this, std::nullopt};
  for (std::size_t i = 0; i < cards_.size() && i < shown_.size(); ++i) {
    // Looked up by id, as the consent comes from the card's copy and carries no position.
    if (shown_[i].consent_id != consent.consent_id) continue;
    int x = 0;
    int y = 0;
    // Gives the card's corner relative to the page; only the size is taken from the allocation,
    // whose own position has a different origin. A card 600 by 56 lying 120 px down the page gives
    // the rectangle (0, 120, 600, 56).
    if (cards_[i]->translate_coordinates(*this, 0, 0, x, y)) {
      const auto size = cards_[i]->get_allocation();
      place.area = Gdk::Rectangle(x, y, size.get_width(), size.get_height());
    }
    break;
  }
  scope_.spawn(run_open(this, consent.consent_id, place));
}

Task<void> AnonymousCookieListPage::run_open(AnonymousCookieListPage* self, std::string consent_id,
                                             BusyPlace place) {
  // Declared outside the try block, which covers only the reading: the dialog is opened after it.
  std::vector<AnonymousCookieConsent> entries;
  try {
    auto read = fetch_before_dialog<std::vector<AnonymousCookieConsent>>(
        place, self->controller_.history(consent_id));
    std::optional<std::vector<AnonymousCookieConsent>> read_entries = co_await std::move(read);
    // No result means there is nothing to show, so the task ends without a dialog or a message.
    if (!read_entries) co_return;
    entries = std::move(*read_entries);
  } catch (...) {
    // The error callback may be unset, and then the failure passes without a notice; in either
    // case no dialog opens.
    if (auto error = catalog_notices().error) error(std::current_exception(), "common.unknown_error");
    co_return;
  }
  // The scope dies with the screen, so reaching here means it is still shown.
  auto show = show_anonymous_cookie_history_dialog(*self, std::move(entries));
  co_await std::move(show);
}

void AnonymousCookieListPage::withdraw(const AnonymousCookieConsent& consent) {
  // The chip's state dates from the last rebuild, so busy() is asked again at the moment of the
  // click.
  if (controller_.busy() || consent_row_action(consent, root_) != "withdraw") return;
  scope_.spawn(run_confirmed(this, consent.consent_id, true));
}

void AnonymousCookieListPage::remove(const AnonymousCookieConsent& consent) {
  if (controller_.busy() || consent_row_action(consent, root_) != "delete") return;
  // The last argument picks the operation in run_confirmed: false deletes, true withdraws.
  scope_.spawn(run_confirmed(this, consent.consent_id, false));
}

// Shared by both actions, which differ only in their texts and in the controller call. The id is
// passed by value, so it survives the wait for the answer even if the card is rebuilt meanwhile.
Task<void> AnonymousCookieListPage::run_confirmed(AnonymousCookieListPage* self, std::string consent_id,
                                                  bool withdrawal) {
  const char* title = withdrawal ? "admin_anonymous_cookie_withdraw" : "delete";
  auto ask = show_delete_confirm_dialog(*self, UiText::key(title),
                                        UiText::key(withdrawal ? "admin_anonymous_cookie_withdraw_warning"
                                                               : "admin_anonymous_cookie_delete_warning"),
                                        UiText::key(title));
  std::optional<bool> yes = co_await std::move(ask);
  // Closing the dialog without an answer counts as a refusal.
  if (!yes || !*yes) co_return;
  auto& c = self->controller_;
  // Only the chosen branch is evaluated, so the id is moved from just once.
  auto run = withdrawal ? c.withdraw(std::move(consent_id)) : c.delete_withdrawn(std::move(consent_id));
  co_await std::move(run);
}

}  // namespace app
