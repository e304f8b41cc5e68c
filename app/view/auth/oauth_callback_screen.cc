/*
 * Shows the end of an OAuth sign-in as a function of its controller's state: a spinner, an error
 * with a way back, or a legal acceptance step with a continue button. The controller comes from
 * the frame's registry under a tag made from the provider, and its update signal drives refresh,
 * which redraws the whole page or just the form or the submit button. The legal box is built by a
 * frame slot and reports its tick to the controller, which is read again when the box is rebuilt.
 */
#include "app/view/auth/oauth_callback_screen.h"

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/session/legal_bundle_cache.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/view/auth/auth_screen_support.h"
#include "app/view/layouts/frame_widgets.h"

namespace app {
namespace {

OAuthCallbackController& callback_controller(FrameContext& frame, const std::string& provider) {
  // The route is read before the registry call, and the factory borrows it by reference along with
  // the provider. The fallback is built from the provider: "vk" gives "/auth/oauth/vk".
  const std::string route = building_route(frame, "/auth/oauth/" + provider);
  return frame.registry.find_or_put<OAuthCallbackController>(
      [&frame, &provider, &route] {
        return std::make_unique<OAuthCallbackController>(frame.customizer.notifier(), frame.navigation(),
                                                         provider, route, auth_screen_hooks(frame));
      },
      OAuthCallbackController::tag_for(provider));
}

Task<void> registration_closed_dialog(Gtk::Widget* context) {
  auto dialog = show_info_dialog(*context, UiText::key("registration_closed_title"),
                                 UiText::key("registration_closed"));
  co_await std::move(dialog);
}

}  // namespace

// The provider is moved into provider_ first, and the controller lookup then reads the member,
// since the parameter has been moved from. This relies on provider_ being declared before
// controller_.
OAuthCallbackScreen::OAuthCallbackScreen(FrameContext& frame, std::string provider)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      ThemeRebuildMixin(*this, frame.customizer),
      frame_(frame),
      provider_(std::move(provider)),
      controller_(callback_controller(frame, provider_)) {
  controller_.set_registration_closed_dialog([this] { return registration_closed_dialog(this); });
  add_classes(title_, {"auth-title"});
  title_.set_justify(Gtk::JUSTIFY_CENTER);
  title_.set_line_wrap(true);
  column_.pack_start(title_, Gtk::PACK_SHRINK);
  spinner_.set_size_request(32, 32);
  column_.pack_start(spinner_, Gtk::PACK_SHRINK);
  error_.set_use_markup(false);
  error_.set_line_wrap(true);
  error_.set_justify(Gtk::JUSTIFY_CENTER);
  column_.pack_start(error_, Gtk::PACK_SHRINK);

  FormButtonOptions back;
  back.label = UiText::key("back_to_log_in");
  back.height = 44;
  back.on_pressed = [this] { controller_.go_to_login(); };
  back_ = std::make_unique<FormPrimaryButton>(std::move(back));
  column_.pack_start(*back_, Gtk::PACK_SHRINK);

  column_.pack_start(form_, Gtk::PACK_SHRINK);
  FormButtonOptions go_on;
  go_on.label = UiText::key("oauth_continue");
  go_on.height = 44;
  continue_ = std::make_unique<FormPrimaryButton>(std::move(go_on));
  column_.pack_start(*continue_, Gtk::PACK_SHRINK);

  layout_ = std::make_unique<AuthLayout>(frame, column_);
  pack_start(*layout_, Gtk::PACK_EXPAND_WIDGET);
  updated_ =
      controller_.signal_update().connect([this](const std::vector<std::string>& ids) { refresh(ids); });
  // show_all comes before rebuild_for_theme because the refresh inside the latter hides the parts
  // that do not fit the current state.
  show_all();
  rebuild_for_theme();
}

OAuthCallbackScreen::~OAuthCallbackScreen() {
  updated_.disconnect();
}

void OAuthCallbackScreen::rebuild_for_theme() {
  title_.set_text(tr("oauth_continue_title"));
  if (back_->label()) back_->label()->set_text(tr("back_to_log_in"));
  if (continue_->label()) continue_->label()->set_text(tr("oauth_continue"));
  refresh({});
}

void OAuthCallbackScreen::refresh(const std::vector<std::string>& ids) {
  // The page region covers the other two, so the early return keeps the form and the button from
  // being refreshed twice when several ids arrive together.
  if (Controller::targets(ids, OAuthCallbackController::kPageRegion)) {
    refresh_page();
    refresh_form();
    refresh_submit();
    return;
  }
  if (Controller::targets(ids, OAuthCallbackController::kFormRegion)) refresh_form();
  if (Controller::targets(ids, OAuthCallbackController::kSubmitRegion)) refresh_submit();
}

// The legal step takes precedence over both other views. If the controller is busy during it, the
// page spinner stays hidden and the continue button shows the loading state instead.
void OAuthCallbackScreen::refresh_page() {
  const bool legal = controller_.legal_step();
  const bool progress = controller_.busy() && !legal;
  spinner_.set_visible(progress);
  if (progress) {
    spinner_.start();
  } else {
    spinner_.stop();
  }
  const bool failed = controller_.error_text().has_value() && !legal;
  error_.set_visible(failed);
  error_.set_text(controller_.error_text().value_or(""));
  back_->set_visible(failed);
  form_.set_visible(legal);
  continue_->set_visible(legal);
}

void OAuthCallbackScreen::refresh_form() {
  const auto& set = LegalBundleCache::instance().current();
  const bool wanted = controller_.legal_step() && controller_.shows_legal_box();
  // The cached set is dereferenced only when the box is wanted, so shows_legal_box must be true
  // only while the cache holds a set.
  const std::vector<LegalDocument> documents = wanted ? set->documents : std::vector<LegalDocument>{};
  // The box keeps its own tick; it is rebuilt only for other documents
  // (never from inside its own change handler).
  if (legal_box_ && wanted && documents == legal_documents_) return;
  if (legal_box_) {
    // The box leaves its container before its ownership is handed to delete_later, so the form no
    // longer refers to it.
    form_.remove(*legal_box_);
    delete_later(std::move(legal_box_));
  }
  legal_documents_ = documents;
  if (!wanted) return;
  auto on_changed = [this](bool value) { controller_.set_legal_accepted(value); };
  // A new box starts from the controller's stored acceptance, so replacing it does not by itself
  // lose the tick. With no slot set, no box is created.
  if (frame_.slots.legal_acceptance_checkbox) {
    legal_box_ =
        frame_.slots.legal_acceptance_checkbox(set->documents, controller_.legal_accepted(), on_changed);
  }
  if (legal_box_) {
    form_.pack_start(*legal_box_, Gtk::PACK_SHRINK);
    legal_box_->show_all();
  }
}

// The continue button gets its press handler here rather than at construction. It is emptied while
// the controller is busy, so a second press submits nothing.
void OAuthCallbackScreen::refresh_submit() {
  continue_->set_loading(controller_.busy());
  if (controller_.busy()) {
    continue_->set_on_pressed({});
  } else {
    continue_->set_on_pressed([this] { static_cast<void>(controller_.submit_legal()); });
  }
}

}  // namespace app
