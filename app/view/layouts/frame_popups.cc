/*
 * Builds the language and notifications pop-ups and the account menu's entries. Menu contents come
 * from builder callbacks handed to CustomPopupMenu, so texts and slots are read when a menu is
 * built. Entry buttons are managed by their containers, and the raw pointers kept beside them are
 * valid just while those live. The account menu is split in two: build_account_entries() makes the
 * buttons and reports a choice, run_account_action() carries it out.
 */
#include "app/view/layouts/frame_popups.h"

#include <glib.h>
#include <gtkmm/image.h>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/view/layouts/frame_widgets.h"

namespace app {
namespace {

// Decides whether an entry can be chosen. Profile, consents and support request depend on a slot;
// the other three do not. A new action needs a case here and in run_account_action(), or its entry
// stays greyed out.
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

// g_ascii_strup ignores the locale, so "it" becomes "IT" even under Turkish rules for the letter
// i. It returns a new buffer, which is copied into the string before being freed.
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
  // Zero or less asks for a 4:3 box: height 18 gives 18 * 4 / 3 = 24. Multiplying first matters,
  // as 4 / 3 alone is 1 in integers.
  if (width <= 0) width = height * 4 / 3;
  auto* flag = Gtk::make_managed<RoundedImage>(pixbuf, width, height, 4, upper_code(code));
  add_classes(*flag, {"frame-flag"});
  return flag;
}

// The base is constructed before frame_ and menu_width_, so its arguments use the parameter
// `frame`, and the builder, which reads the members, must not run until they are set. The button's
// flag and tooltip are taken once here; showing another language takes a new pop-up.
LanguagePopup::LanguagePopup(FrameContext& frame, int menu_width, double offset_x, double offset_y)
    : CustomPopupMenu(
          *make_flag(frame, frame.customizer.current_language().code, 0, 18),
          CustomPopupMenuOptions{
              .menu_builder = [this] { return build_list(); }, .offset_x = offset_x, .offset_y = offset_y}),
      frame_(frame),
      menu_width_(menu_width) {
  add_classes(*this, {"frame-icon-button", "frame-language-button"});
  set_tooltip_text(frame_.customizer.current_language().language_name);
  show_all();
}

const std::vector<Gtk::Button*>& LanguagePopup::entries() const {
  // The list goes with the menu when it closes.
  static const std::vector<Gtk::Button*> none;
  return is_open() ? entries_ : none;
}

Gtk::Widget* LanguagePopup::build_list() {
  auto* list = Gtk::make_managed<MenuList>(menu_width_);
  entries_.clear();
  for (const auto& language : Language::languages()) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_relief(Gtk::RELIEF_NONE);
    add_classes(*button, {"frame-popup-entry"});
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
    row->pack_start(*make_flag(frame_, language.code, 18, 14), Gtk::PACK_SHRINK);
    row->pack_start(*make_gap(8), Gtk::PACK_SHRINK);
    auto* name = make_label(language.language_name);
    name->set_xalign(0);
    name->set_ellipsize(Pango::ELLIPSIZE_END);
    row->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
    button->add(*row);
    // The language is captured by copy. change_language() comes last because it may lead to the
    // bar being rebuilt, which destroys this pop-up.
    button->signal_clicked().connect([this, language] {
      close();
      frame_.actions.change_language(language);
    });
    list->pack_start(*button, Gtk::PACK_SHRINK);
    entries_.push_back(button);
  }
  list->show_all();
  return list;
}

namespace {

// A missing slot and a slot that returns null both fall back to the plain glyph. The slot's widget
// becomes managed, so the container that adopts it owns it.
Gtk::Widget& bell_of(FrameContext& frame, int icon_size) {
  if (frame.slots.notifications_bell) {
    if (auto bell = frame.slots.notifications_bell(icon_size)) return *Gtk::manage(bell.release());
  }
  return *make_glyph(Glyph::notifications, icon_size);
}

}  // namespace

NotificationsPopup::NotificationsPopup(FrameContext& frame, int icon_size, double offset_x, double offset_y)
    : CustomPopupMenu(bell_of(frame, icon_size),
                      CustomPopupMenuOptions{.on_change =
                                                 [&frame](bool open) {
                                                   if (open && frame.slots.notifications_opened)
                                                     frame.slots.notifications_opened();
                                                 },
                                             .menu_builder = [this, &frame]() -> Gtk::Widget* {
                                               if (!frame.slots.notifications_panel) return nullptr;
                                               // The panel's own close action; harmless once the pop-up is
                                               // gone.
                                               std::weak_ptr<bool> alive = panel_guard_;
                                               // The panel may keep this callback longer than the
                                               // pop-up lives. The weak pointer expires with
                                               // panel_guard_ and is tested before `this` is
                                               // touched; a shared_ptr copy would keep the guard
                                               // alive and defeat the test.
                                               auto panel = frame.slots.notifications_panel([this, alive] {
                                                 if (!alive.expired()) close();
                                               });
                                               return panel ? Gtk::manage(panel.release()) : nullptr;
                                             },
                                             .offset_x = offset_x,
                                             .offset_y = offset_y}) {
  add_classes(*this, {"frame-icon-button"});
  show_all();
}

// Fills `box` and returns its buttons in menu order; the box owns them, so the pointers die with
// it. `chosen` must not be empty, since calling an empty std::function throws.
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
    // Read once per build: a slot filled afterwards enables the entry the next time the menu is
    // built.
    button->set_sensitive(slot_filled(frame, entry.action));
    const AccountAction action = entry.action;
    button->signal_clicked().connect([chosen, action] { chosen(action); });
    box.pack_start(*button, Gtk::PACK_SHRINK);
    buttons.push_back(button);
  }
  return buttons;
}

// Slots are tested again at the time of the call, so an empty one, or an empty `show_about`, makes
// the action do nothing.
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
