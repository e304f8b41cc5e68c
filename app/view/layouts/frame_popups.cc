#include "app/view/layouts/frame_popups.h"

#include <glib.h>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/view/layouts/frame_widgets.h"

namespace app {
namespace {

bool slot_filled(const FrameContext& frame, AccountAction action) {
  switch (action) {
    case AccountAction::profile:
      return static_cast<bool>(frame.slots.show_profile);
    case AccountAction::legal_consents:
      return static_cast<bool>(frame.slots.show_legal_consents);
    case AccountAction::support_request:
      return static_cast<bool>(frame.slots.show_create_issue);
    case AccountAction::my_issues:
    case AccountAction::about:
    case AccountAction::log_out:
      return true;
  }
  return false;
}

std::string upper_code(const std::string& code) {
  gchar* up = g_ascii_strup(code.c_str(), static_cast<gssize>(code.size()));
  std::string out = up;
  g_free(up);
  return out;
}

}  // namespace

Gtk::Widget* make_flag(FrameContext& frame, const std::string& code, int width, int height) {
  // Decoded at the height with the flag's own proportions, then cropped to
  // the box, so no flag is ever stretched.
  auto pixbuf = frame.assets.image(FrameAssets::flag_path(code), 0, height);
  if (width <= 0) width = height * 4 / 3;
  auto* flag = Gtk::make_managed<RoundedImage>(pixbuf, width, height, 4, upper_code(code));
  add_classes(*flag, {"frame-flag"});
  return flag;
}

LanguagePopup::LanguagePopup(FrameContext& frame, int menu_width) : frame_(frame) {
  set_relief(Gtk::RELIEF_NONE);
  add_classes(*this, {"frame-icon-button", "frame-language-button"});
  set_tooltip_text(frame_.customizer.current_language().language_name);
  add(*make_flag(frame_, frame_.customizer.current_language().code, 0, 18));

  list_.set_size_request(menu_width, -1);
  add_classes(list_, {"frame-menu-list"});
  for (const auto& language : Language::languages()) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_relief(Gtk::RELIEF_NONE);
    add_classes(*button, {"frame-popup-entry"});
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    row->pack_start(*make_flag(frame_, language.code, 18, 14), Gtk::PACK_SHRINK);
    row->pack_start(*make_gap(8), Gtk::PACK_SHRINK);
    // Language names are shown as they are, never translated.
    auto* name = make_label(language.language_name);
    name->set_xalign(0);
    row->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
    button->add(*row);
    button->signal_clicked().connect([this, language] {
      close();
      frame_.actions.change_language(language);
    });
    list_.pack_start(*button, Gtk::PACK_SHRINK);
    entries_.push_back(button);
  }
  popover_.add(list_);
  list_.show_all();
  popover_.set_position(Gtk::POS_BOTTOM);
  add_classes(popover_, {"frame-popover"});
  set_popover(popover_);
  use_hand_cursor(*this);
  show_all();
}

LanguagePopup::~LanguagePopup() {
  popover_.hide();
}

void LanguagePopup::close() {
  popover_.popdown();
  set_active(false);
}

bool LanguagePopup::is_open() const {
  return popover_.get_visible();
}

NotificationsPopup::NotificationsPopup(FrameContext& frame, int icon_size) : frame_(frame) {
  set_relief(Gtk::RELIEF_NONE);
  add_classes(*this, {"frame-icon-button"});
  if (frame_.slots.notifications_bell) bell_ = frame_.slots.notifications_bell(icon_size);
  if (bell_) {
    add(*bell_);
  } else {
    add(*make_glyph(Glyph::notifications, icon_size));
  }
  if (frame_.slots.notifications_panel) panel_ = frame_.slots.notifications_panel([this] { close(); });
  if (panel_) popover_.add(*panel_);
  popover_.set_position(Gtk::POS_BOTTOM);
  add_classes(popover_, {"frame-popover"});
  set_popover(popover_);
  signal_toggled().connect([this] {
    if (get_active() && frame_.slots.notifications_opened) frame_.slots.notifications_opened();
  });
  use_hand_cursor(*this);
  show_all();
}

NotificationsPopup::~NotificationsPopup() {
  popover_.hide();
  if (panel_) popover_.remove();
  if (bell_) remove();
}

void NotificationsPopup::close() {
  popover_.popdown();
  set_active(false);
}

std::vector<Gtk::Button*> build_account_entries(Gtk::Box& box, FrameContext& frame, int glyph_size,
                                                std::function<void(AccountAction)> chosen) {
  std::vector<Gtk::Button*> buttons;
  for (const auto& entry : account_menu_entries()) {
    if (entry.danger) {
      auto* line = Gtk::make_managed<Gtk::Box>();
      add_classes(*line, {"frame-panel-line"});
      box.pack_start(*line, Gtk::PACK_SHRINK);
    }
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_relief(Gtk::RELIEF_NONE);
    add_classes(*button, {"frame-panel-entry"});
    if (entry.danger) add_classes(*button, {"frame-danger"});
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    row->pack_start(*make_glyph(entry.glyph, glyph_size), Gtk::PACK_SHRINK);
    row->pack_start(*make_gap(12), Gtk::PACK_SHRINK);
    auto* label = make_label(tr(TrKey(entry.label_key)), {"frame-panel-label"});
    label->set_xalign(0);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    row->pack_start(*label, Gtk::PACK_EXPAND_WIDGET);
    button->add(*row);
    button->set_sensitive(slot_filled(frame, entry.action));
    const AccountAction action = entry.action;
    button->signal_clicked().connect([chosen, action] { chosen(action); });
    box.pack_start(*button, Gtk::PACK_SHRINK);
    buttons.push_back(button);
  }
  return buttons;
}

void run_account_action(FrameContext& frame, AccountAction action, std::function<void()> show_about) {
  switch (action) {
    case AccountAction::profile:
      if (frame.slots.show_profile) frame.slots.show_profile();
      break;
    case AccountAction::legal_consents:
      if (frame.slots.show_legal_consents) frame.slots.show_legal_consents();
      break;
    case AccountAction::support_request:
      if (frame.slots.show_create_issue) frame.slots.show_create_issue();
      break;
    case AccountAction::my_issues:
      frame.actions.open_my_issues();
      break;
    case AccountAction::about:
      if (show_about) show_about();
      break;
    case AccountAction::log_out:
      frame.actions.log_out();
      break;
  }
}

}  // namespace app
