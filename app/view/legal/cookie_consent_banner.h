// CookieConsentBanner: the bar at the bottom of the frame that asks a
// signed-in user for the cookie consent while none is in force; empty
// otherwise. LegalFooter: the line with the application's name, the
// operator and the links to the contact address and the public legal pages
// (also for the authentication layout).
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>

#include "app/controller/legal/cookie_consent_banner_controller.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/my_text.h"

namespace app {

class CookieConsentBanner : public Gtk::Box {
 public:
  // Uses the process's one controller and asks it to reload.
  CookieConsentBanner();
  explicit CookieConsentBanner(CookieConsentBannerController& controller);
  ~CookieConsentBanner() override;

  FormPrimaryButton& accept_button() { return accept_; }
  // The bar is shown (the controller's visible flag).
  bool showing() const { return bar_.get_visible(); }

 private:
  void rebuild();
  // The window's scrolled page asks its content's height without a width,
  // which a wrapped text answers for a single line: once the text has its
  // width, it asks for the height its lines take there.
  void keep_text_height();

  CookieConsentBannerController& controller_;
  Gtk::Box bar_{Gtk::ORIENTATION_HORIZONTAL, 12};
  MyText text_;
  FormPrimaryButton accept_;
  sigc::connection updates_;
  sigc::connection text_height_;
};

// The operator's legal designation with its taxpayer number (configured at
// build time).
std::string legal_operator_line();

class LegalFooter : public Gtk::Box {
 public:
  LegalFooter();
  ~LegalFooter() override;
  Gtk::Label& line() { return line_; }
  // Runs what a tap on the link with this target runs.
  bool activate(const std::string& target);

 private:
  void render();

  Gtk::Label line_;
  sigc::connection language_changed_;
  UiScope scope_;
};

// The footer's link targets in order: the mail address, "/docs/",
// "/public_offer.html", "/privacy.html", "/consent.html".
std::vector<std::string> legal_footer_targets();

}  // namespace app
