/*
 * Shows a user's accepted documents and cookie consent as cards that are thrown away and built
 * again on each relevant controller update. Opening the dialog subscribes to the controller, draws
 * its current state and then starts the load; presses spawn controller work, whose updates come
 * back through schedule_rebuild() to rebuild(). The controller is shared with the running tasks,
 * so it can outlive the dialog. Pointers to buttons inside the cards are valid until the next
 * rebuild and are reset there. Tapping a card opens a preview or the cookie information.
 */
#include "app/view/legal/legal_consents_dialog.h"

#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/image.h>
#include <gtkmm/stylecontext.h>

#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/documents/document_preview_dialog.h"
#include "app/helpers/widgets/form_modal_template.h"
#include "app/helpers/widgets/my_text.h"
#include "app/view/legal/legal_accept_dialog.h"

namespace app {
namespace {

constexpr const char* kGreen = "#2E7D32";
constexpr const char* kRed = "#DC3545";
constexpr const char* kOrange = "#FFB74D";

// This and the next two wrappers take the controller as a shared pointer by value: the coroutine's
// frame holds it, so it stays alive until the work ends even if the dialog has been closed
// meanwhile.
Task<void> run_load(std::shared_ptr<LegalConsentsController> controller) {
  auto work = controller->load(false);
  co_await std::move(work);
}

Task<void> run_toggle(std::shared_ptr<LegalConsentsController> controller) {
  auto work = controller->toggle_cookie_consent();
  co_await std::move(work);
}

// The consent is a copy as well, since the card and the list it came from may be replaced during
// the download.
Task<void> run_download(std::shared_ptr<LegalConsentsController> controller, UserLegalConsent consent) {
  auto work = controller->download(std::move(consent));
  co_await std::move(work);
}

// The label is managed: the container it is packed into owns it, and callers must not delete it.
// Both alignments are needed, one for the widget in its space and one for the text in the widget.
MyText* label_text(UiText value, MyTextOptions options) {
  auto* t = Gtk::make_managed<MyText>(std::move(value), options);
  t->set_halign(Gtk::ALIGN_START);
  t->set_xalign(0);
  return t;
}

// The card's padding (12) inside its border (1, or 1.5 in force): an event
// box draws both but gives its child the whole box, so the content keeps
// clear of them by its margins.
constexpr int kCardInset = 14;

// A card's frame: green border and highlight when `in_force`.
Gtk::EventBox* card_frame(Gtk::Widget& content, bool in_force) {
  auto* box = Gtk::make_managed<Gtk::EventBox>();
  box->get_style_context()->add_class("legal-consent-card");
  if (in_force) box->get_style_context()->add_class("legal-consent-card-in-force");
  // The thicker border needs 12 + 1.5 = 13.5, rounded up to 14. Using the same inset for both
  // kinds of card keeps their contents aligned.
  content.set_margin_start(kCardInset);
  content.set_margin_end(kCardInset);
  content.set_margin_top(kCardInset);
  content.set_margin_bottom(kCardInset);
  box->add(content);
  return box;
}

// An empty on_pressed gives a button without an action; callers use that for a document that can't
// be opened and for a toggle that is saving. The icon has no caption, so the tooltip is what tells
// the user its purpose.
FormOutlinedButton* icon_button(const char* icon, const char* tooltip_key, std::optional<CssColor> color,
                                std::function<void()> on_pressed, bool loading) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  auto* button = Gtk::make_managed<FormOutlinedButton>(FormButtonOptions{.on_pressed = std::move(on_pressed),
                                                                         .child = image,
                                                                         .is_loading = loading,
                                                                         .width = 40,
                                                                         .height = 40,
                                                                         .color = color});
  button->set_tooltip_text(tr(TrKey(tooltip_key)));
  button->set_valign(Gtk::ALIGN_START);
  return button;
}

Task<std::optional<bool>> show_cookie_about(Gtk::Widget& context) {
  ModalBuilder<bool> build = [](DialogHandle<bool> dialog) {
    auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    body->pack_start(*label_text(UiText::key("profile_legal_cookie_about"), {}), Gtk::PACK_SHRINK);
    auto* link = Gtk::make_managed<Gtk::Label>();
    link->set_markup("<a href=\"/privacy.html\">" + Glib::Markup::escape_text(tr("legal_kind_privacy")) +
                     "</a>");
    link->get_style_context()->add_class("legal-link");
    link->set_halign(Gtk::ALIGN_START);
    // The handler owns this scope through its capture, so the scope lasts as long as the link's
    // connection and needs no member in any class.
    auto scope = std::make_shared<UiScope>();
    link->signal_activate_link().connect(
        [scope](const Glib::ustring& uri) {
          open_legal_link(*scope, uri);
          return true;
        },
        false);
    body->pack_start(*link, Gtk::PACK_SHRINK);
    // The value true merely marks a close by this button; open_cookie_about() discards the result.
    auto* close = Gtk::make_managed<FormPrimaryButton>(FormButtonOptions{
        .on_pressed = [dialog] { dialog.complete(true); }, .label = UiText::key("close"), .width = 260});
    close->set_halign(Gtk::ALIGN_CENTER);
    body->pack_start(*close, Gtk::PACK_SHRINK);
    body->show_all();
    FormModalOptions options;
    options.title = UiText::plain(legal_kind_label("cookie"));
    options.sizing = FormModalSizing{.max_width = 480, .min_width = 320, .width = 480, .min_height = 360};
    return std::unique_ptr<Gtk::Widget>(std::make_unique<FormModalTemplate>(*body, options));
  };
  return show_modal<bool>(context, std::move(build));
}

// Drops the optional result so that the dialog can be spawned as a plain Task<void>. The context
// must still exist when the task starts; the one caller passes itself and spawns in its own scope.
Task<void> open_cookie_about(Gtk::Widget* context) {
  auto about = show_cookie_about(*context);
  co_await std::move(about);
}

}  // namespace

LegalConsentsDialogContent::LegalConsentsDialogContent(std::shared_ptr<LegalConsentsController> controller,
                                                       DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(std::move(controller)),
      dialog_(std::move(dialog)),
      close_(FormButtonOptions{.label = UiText::key("close"), .width = 260}) {
  close_.set_on_pressed([this] { dialog_.dismiss(); });
  close_.set_halign(Gtk::ALIGN_CENTER);
  body_.pack_start(region_, Gtk::PACK_EXPAND_WIDGET);
  body_.pack_start(close_, Gtk::PACK_SHRINK);
  FormModalOptions options;
  options.title = UiText::key("profile_legal_title");
  options.sizing = FormModalSizing{.max_width = 520, .min_width = 320, .width = 520, .min_height = 400};
  frame_ = std::make_unique<FormModalTemplate>(body_, options);
  pack_start(*frame_, Gtk::PACK_EXPAND_WIDGET);
  // Connected before the load is spawned, so updates sent during loading are not missed. Updates
  // aimed at other regions are ignored.
  updates_ = controller_->signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, LegalConsentsController::kRegion)) schedule_rebuild();
  });
  // Draws whatever the controller holds now, so the dialog is not blank while the load is getting
  // started.
  rebuild();
  show_all();
  spawn(run_load(controller_));
}

// The idle callback and the update handler both hold this, so they are cut before the controller
// is detached: nothing it sends from then on can reach a widget that is being destroyed.
LegalConsentsDialogContent::~LegalConsentsDialogContent() {
  pending_rebuild_.disconnect();
  updates_.disconnect();
  controller_->detach();
}

// Prefers the registered shared scope, so that a load, toggle or download is not tied to this
// dialog's lifetime. The dialog's own scope is the fallback. Previews and the cookie information
// go straight to scope_, because they use this widget as their context.
void LegalConsentsDialogContent::spawn(Task<void> work) {
  auto& locator = ServiceLocator::instance();
  if (locator.is_registered<LegalWorkScope>()) {
    locator.get<LegalWorkScope>().scope.spawn(std::move(work));
  } else {
    scope_.spawn(std::move(work));
  }
}

// A change may come from a handler of a widget the rebuild replaces (the
// toggle's press), so the region is rebuilt on a later main-loop turn.
void LegalConsentsDialogContent::schedule_rebuild() {
  // Several updates before the next idle turn give one rebuild: if three arrive, the first queues
  // it and the other two return here. Returning false from the callback ends the connection, so
  // the next update can queue again.
  if (pending_rebuild_.connected()) return;
  pending_rebuild_ = Glib::signal_idle().connect([this] {
    rebuild();
    return false;
  });
}

void LegalConsentsDialogContent::rebuild() {
  // The cards are managed widgets, so removing them from the region releases them. The button
  // pointers kept from the last pass would then dangle, which is why they are cleared before
  // anything is built. The close button is outside the region and survives.
  for (Gtk::Widget* child : region_.get_children()) region_.remove(*child);
  downloads_.clear();
  cookie_toggle_ = nullptr;
  // While loading there are no cards, so downloads_ stays empty and cookie_toggle_ stays null.
  if (controller_->loading()) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    spinner->set_size_request(32, 32);
    spinner->set_halign(Gtk::ALIGN_CENTER);
    spinner->set_valign(Gtk::ALIGN_CENTER);
    region_.pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
  } else {
    // The note replaces the document cards alone; the cookie card follows in either case.
    if (controller_->accepted().empty()) {
      region_.pack_start(*label_text(UiText::key("profile_legal_empty"), {.muted = true}), Gtk::PACK_SHRINK);
    }
    for (const auto& consent : controller_->accepted())
      region_.pack_start(*consent_card(consent), Gtk::PACK_SHRINK);
    region_.pack_start(*cookie_card(), Gtk::PACK_SHRINK);
  }
  // New GTK widgets start hidden, and the show_all() in the constructor ran before this pass's
  // widgets existed.
  region_.show_all();
}

Gtk::Widget* LegalConsentsDialogContent::consent_card(const UserLegalConsent& consent) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* info = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  info->pack_start(*label_text(UiText::plain(legal_kind_label(consent.kind)), {.font_weight = 600}),
                   Gtk::PACK_SHRINK);
  info->pack_start(*label_text(UiText::plain(legal_consent_subtitle(consent)),
                               {.type = MyTextType::bodySmall, .muted = true}),
                   Gtk::PACK_SHRINK);
  if (consent.created_at) {
    info->pack_start(*label_text(UiText::key("profile_legal_accepted_at",
                                             {{"at", format_legal_date_time(consent.created_at)}}),
                                 {.type = MyTextType::bodySmall, .muted = true}),
                     Gtk::PACK_SHRINK);
  }
  bool in_force = false;
  // With neither date there is no validity line and the card stays plain. A start without an end
  // counts as in force: open-ended text, bold green, highlighted card. Once an end is set, the
  // line shows that date in muted type and the card has no highlight.
  if (consent.valid_from || consent.valid_to) {
    in_force = !consent.valid_to.has_value();
    const std::string date =
        consent.valid_to ? format_legal_date(consent.valid_to) : tr("profile_legal_valid_open");
    MyTextOptions options{.type = MyTextType::bodySmall, .muted = !in_force};
    if (in_force) {
      options.font_weight = 600;
      options.color = CssColor(kGreen);
    }
    info->pack_start(*label_text(UiText::key("profile_legal_valid_until", {{"date", date}}), options),
                     Gtk::PACK_SHRINK);
  }
  row->pack_start(*info, Gtk::PACK_EXPAND_WIDGET);
  const bool openable = controller_->can_open(consent);
  // The ring appears on the card whose document is being downloaded. The stored id is trimmed
  // before comparing, so " 42 " matches a downloading id of "42". The two checks before it guard
  // the dereferences. The press handler copies the consent, as the reference may not last until
  // the press.
  auto* download = icon_button(
      "document-save-symbolic", "admin_legal_download_archive", std::nullopt,
      openable ? std::function<void()>([this, consent] { spawn(run_download(controller_, consent)); })
               : std::function<void()>(),
      controller_->downloading_id() && consent.document_id &&
          text::trim(*consent.document_id) == *controller_->downloading_id());
  downloads_.push_back(download);
  row->pack_start(*download, Gtk::PACK_SHRINK);
  auto* card = card_frame(*row, in_force);
  // A tap on the card (not on its download button) previews the document.
  card->signal_button_release_event().connect(
      [this, consent, download](GdkEventButton* event) {
        // A release on the button can travel up to the card, so the window that received the event
        // is compared with the button's own event window. Without this, a download would open the
        // preview too.
        const bool on_download =
            download->get_event_window() && event->window == download->get_event_window()->gobj();
        if (on_download) return false;
        // A consent with nothing to preview gives no value, and the tap does nothing.
        if (auto preview = controller_->preview_of(consent)) {
          scope_.spawn(show_document_bytes_preview_dialog(*this, preview->file_name, std::move(preview->load),
                                                          "application/pdf"));
        }
        return false;
      },
      false);
  return card;
}

Gtk::Widget* LegalConsentsDialogContent::cookie_card() {
  const auto periods = controller_->cookie_periods();
  const bool granted = cookie_consent_in_force(periods);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  titles->pack_start(*label_text(UiText::plain(legal_kind_label("cookie")), {.font_weight = 600}),
                     Gtk::PACK_SHRINK);
  // An empty history is tested first, so "none" is told apart from "withdrawn". The colour below
  // depends on granted alone.
  const char* status = periods.empty() ? "profile_legal_cookie_none"
                       : granted       ? "profile_legal_cookie_accepted"
                                       : "profile_legal_cookie_withdrawn";
  titles->pack_start(*label_text(UiText::key(status), {.type = MyTextType::bodySmall,
                                                       .font_weight = 600,
                                                       .color = CssColor(granted ? kGreen : kRed)}),
                     Gtk::PACK_SHRINK);
  head->pack_start(*titles, Gtk::PACK_EXPAND_WIDGET);
  // The toggle is offered when the controller reports the consents as the user's own. Otherwise
  // cookie_toggle_ keeps the null from rebuild(), which the release handler below allows for.
  if (controller_->own()) {
    const bool saving = controller_->saving();
    // Icon, tooltip and colour describe what the press will do, not the present state: with
    // consent in force they offer withdrawal in orange, otherwise acceptance in green. While
    // saving the action is empty, so a second press can't start another toggle.
    cookie_toggle_ = icon_button(
        granted ? "list-remove-symbolic" : "emblem-ok-symbolic",
        granted ? "profile_legal_cookie_withdraw" : "profile_legal_cookie_accept",
        CssColor(granted ? kOrange : kGreen),
        saving ? std::function<void()>() : std::function<void()>([this] { spawn(run_toggle(controller_)); }),
        saving);
    if (saving) cookie_toggle_->set_opacity(0.6);
    head->pack_start(*cookie_toggle_, Gtk::PACK_SHRINK);
  }
  column->pack_start(*head, Gtk::PACK_SHRINK);
  for (const auto& period : periods) {
    const std::string from = format_legal_date_time(period.granted_at);
    // A period without a withdrawal is still open and is worded with its start alone.
    UiText line = period.withdrawn_at
                      ? UiText::key("profile_legal_cookie_period",
                                    {{"from", from}, {"to", format_legal_date_time(period.withdrawn_at)}})
                      : UiText::key("profile_legal_cookie_period_open", {{"from", from}});
    column->pack_start(*label_text(std::move(line), {.type = MyTextType::bodySmall, .muted = true}),
                       Gtk::PACK_SHRINK);
  }
  auto* card = card_frame(*column, granted);
  card->signal_button_release_event().connect(
      [this](GdkEventButton* event) {
        // The toggle's own press does not open the information.
        const bool on_toggle = cookie_toggle_ && cookie_toggle_->get_event_window() &&
                               event->window == cookie_toggle_->get_event_window()->gobj();
        // The information stays closed during a save, as well as for presses on the toggle itself.
        if (!on_toggle && !controller_->saving()) scope_.spawn(open_cookie_about(this));
        return false;
      },
      false);
  return card;
}

Task<void> show_legal_consents_dialog_with(Gtk::Widget& context,
                                           std::shared_ptr<LegalConsentsController> controller) {
  // The builder shares the controller with the content it creates, so the controller lives on
  // after this coroutine's own copy is gone.
  ModalBuilder<bool> build = [controller](DialogHandle<bool> dialog) {
    return std::unique_ptr<Gtk::Widget>(
        std::make_unique<LegalConsentsDialogContent>(controller, std::move(dialog)));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  co_await std::move(shown);
}

Task<void> show_legal_consents_dialog(Gtk::Widget& context, std::optional<std::string> user_id) {
  // Whether an id was passed decides both the environment and the second argument, which is true
  // without one. Only the optional's presence is tested there, so an empty string still counts as
  // a given id.
  auto controller = std::make_shared<LegalConsentsController>(
      LegalConsentsController::default_environment(user_id), !user_id);
  auto shown = show_legal_consents_dialog_with(context, std::move(controller));
  co_await std::move(shown);
}

}  // namespace app
