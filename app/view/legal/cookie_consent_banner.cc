/*
 * Keeps two pieces of legal text in step with their sources: a consent bar and a line of links.
 * The bar holds no consent state of its own: a press goes to the controller, whose update signal
 * leads to rebuild(), which copies the visible and saving flags into the widgets. The footer
 * writes its line as one markup string, again after a language change, and hands a pressed link to
 * open_legal_link().
 */
#include "app/view/legal/cookie_consent_banner.h"

#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/stylecontext.h>
#include <pangomm/layout.h>

#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/view/layouts/frame_context.h"
#include "app/view/legal/legal_accept_dialog.h"
#include "quenlo/config.h"

namespace app {

CookieConsentBanner::CookieConsentBanner()
    : CookieConsentBanner(ServiceLocator::instance().get<CookieConsentBannerController>()) {}

CookieConsentBanner::CookieConsentBanner(CookieConsentBannerController& controller)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(controller),
      text_(UiText::key("cookie_banner_text"), MyTextOptions{.type = MyTextType::bodySmall}),
      accept_(FormButtonOptions{.label = UiText::key("cookie_banner_accept"), .width = 160, .height = 40}) {
  accept_.set_on_pressed([this] { controller_.start_accept(); });
  bar_.get_style_context()->add_class("cookie-consent-banner");
  text_.set_halign(Gtk::ALIGN_FILL);
  text_.set_xalign(0);
  bar_.pack_start(text_, Gtk::PACK_EXPAND_WIDGET);
  accept_.set_valign(Gtk::ALIGN_CENTER);
  bar_.pack_start(accept_, Gtk::PACK_SHRINK);
  bar_.show_all();
  // The children are shown first, then the bar is shut off from show_all(), so a parent's
  // show_all() cannot reveal it while the controller keeps it hidden.
  bar_.set_no_show_all(true);
  pack_start(bar_, Gtk::PACK_SHRINK);
  text_.signal_size_allocate().connect([this](Gtk::Allocation&) {
    // Never resized inside an allocation.
    if (!text_height_.connected()) {
      // One measurement waits at a time: returning false ends the connection, so a later
      // allocation can queue the next. The priority puts it ahead of GTK's own resize and redraw.
      text_height_ = Glib::signal_idle().connect(
          [this] {
            keep_text_height();
            return false;
          },
          Glib::PRIORITY_HIGH_IDLE);
    }
  });
  updates_ = controller_.signal_update().connect([this](const std::vector<std::string>& ids) {
    if (Controller::targets(ids, CookieConsentBannerController::kRegion)) rebuild();
  });
  rebuild();
  controller_.start_reload();
}

CookieConsentBanner::~CookieConsentBanner() {
  updates_.disconnect();
  text_height_.disconnect();
}

// Measures a copy, so the layout in use keeps its own width. Pango counts 1024 units to a pixel: a
// width of 300 is set as 307200. If the lines take 54 pixels and the request is still -1, it
// becomes 54; the allocation this causes measures 54 again and changes nothing, which ends the
// cycle.
void CookieConsentBanner::keep_text_height() {
  const int width = text_.get_allocated_width();
  // GTK reports 1 until the first real allocation, and wrapping at that width would give a huge
  // height.
  if (width <= 1) return;
  auto lines = text_.get_layout()->copy();
  lines->set_width(width * PANGO_SCALE);
  int text_width = 0, height = 0;
  lines->get_pixel_size(text_width, height);
  int wanted_width = -1, wanted_height = -1;
  text_.get_size_request(wanted_width, wanted_height);
  if (height != wanted_height) text_.set_size_request(-1, height);
}

void CookieConsentBanner::rebuild() {
  bar_.set_visible(controller_.visible());
  // While saving the button shows its ring and refuses presses; its action
  // stays (it may be the caller of this very update).
  accept_.set_loading(controller_.saving());
}

std::string legal_operator_line() {
  return quenlo::config::kOperatorLine;
}

// render() pairs these with its captions by index, so adding or moving a target needs the same
// change there.
std::vector<std::string> legal_footer_targets() {
  return {"mailto:" + operator_contact_email(), "/docs/", "/public_offer.html", "/privacy.html",
          "/consent.html"};
}

LegalFooter::LegalFooter() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  get_style_context()->add_class("legal-footer");
  line_.set_justify(Gtk::JUSTIFY_CENTER);
  line_.set_line_wrap(true);
  line_.set_track_visited_links(false);
  // Connected ahead of the default handler: the true from activate() keeps GTK from opening the
  // link itself as well.
  line_.signal_activate_link().connect([this](const Glib::ustring& uri) { return activate(uri); }, false);
  pack_start(line_, Gtk::PACK_SHRINK);
  render();
  // The application's name is a translated text: it follows a language
  // switch like every other text of the frame.
  auto& locator = ServiceLocator::instance();
  if (locator.is_registered<ThemeCustomizer>()) {
    language_changed_ = locator.get<ThemeCustomizer>().notifier().signal_changed().connect(
        [this](const AppearanceState& before, const AppearanceState& now) {
          if (before.language_name != now.language_name) render();
        });
  }
  show_all();
}

LegalFooter::~LegalFooter() {
  language_changed_.disconnect();
}

void LegalFooter::render() {
  const auto targets = legal_footer_targets();
  const std::string texts[] = {operator_contact_email(), "Документация", "Оферта", "Политика",
                               "Согласие на ПДн"};
  std::string markup =
      Glib::Markup::escape_text("\u00A9 " + tr("app_name") + " · " + legal_operator_line() + " · ");
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (i > 0) markup += " · ";
    markup += "<a href=\"" + Glib::Markup::escape_text(targets[i]) + "\">" +
              Glib::Markup::escape_text(texts[i]) + "</a>";
  }
  // Pango takes this size in 1024ths of a point, so 11264 is 11 points.
  line_.set_markup("<span size=\"11264\" line_height=\"1.3\">" + markup + "</span>");
}

bool LegalFooter::activate(const std::string& target) {
  open_legal_link(scope_, target);
  return true;
}

}  // namespace app
