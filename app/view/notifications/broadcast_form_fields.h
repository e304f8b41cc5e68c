// The shared fields of the broadcast forms: the caption, the audience select
// field, the Markdown body field that opens the Markdown editor, the
// labelled check box, the four language fields, the platform chips and the
// version field. The owning dialog holds every value (texts in its text
// holders, selections and flags) and passes it in.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/domain/entities/broadcast.h"
#include "app/helpers/utils/validators/text_controller.h"
#include "app/helpers/widgets/broadcast_form_look.h"
#include "app/helpers/widgets/custom_popup_menu.h"
#include "app/helpers/widgets/my_text.h"

namespace app {

// "—" for the empty audience, else the audience's label.
std::string broadcast_target_option_label(const std::string& target);

// The audiences the signed-in account may choose ("roots" only with the
// root role), the empty entry first with `with_empty`.
std::vector<std::string> broadcast_target_options_for_account(bool with_empty);

// A day from today up to 365 days ahead, then a time of day, starting from
// `current` or an hour from now; the local moment of both (seconds zero),
// none when either picker was cancelled.
Task<std::optional<DateTime>> pick_broadcast_send_at(Gtk::Widget& context, std::optional<DateTime> current);

// "en" and "ru" of the two holders' trimmed texts, each only when not empty.
LocaleMap locale_map_from_controllers(const TextController& english, const TextController& russian);

// A caption over a box showing the current value's label; a tap opens a
// menu of the options, as wide as the field, below it when it fits whole
// there, else above it; any scroll of the view around the field closes it.
// The current option is marked. A choice closes the menu and goes to `on_change`,
// also when it is the current value; the owner sets the value shown.
class BroadcastSelectField : public Gtk::Box {
 public:
  BroadcastSelectField(const UiText& caption, std::string value, std::vector<std::string> options,
                       std::function<std::string(const std::string&)> option_label,
                       std::function<void(const std::string&)> on_change, bool enabled = true);
  ~BroadcastSelectField() override;
  // A value outside the options is shown with its label all the same.
  void set_value(const std::string& value);
  void set_enabled(bool enabled);
  const std::string& value() const noexcept { return value_; }
  bool enabled() const noexcept { return enabled_; }
  const MyText& shown() const { return *shown_; }
  // The box a tap opens the menu from.
  Gtk::Widget& box() { return box_; }
  // The tap on the box: opens the menu, or closes an open one.
  void tap();
  bool menu_open() const;
  // The menu's entry of `option` while the menu is open; null otherwise.
  Gtk::Button* entry(const std::string& option);

 private:
  Gtk::Widget* build_menu();
  void choose(const std::string& option);
  void show_cursor();

  std::string value_;
  std::vector<std::string> options_;
  std::function<std::string(const std::string&)> option_label_;
  std::function<void(const std::string&)> on_change_;
  bool enabled_ = true;
  Gtk::Box box_{Gtk::ORIENTATION_HORIZONTAL, 8};
  MyText* shown_ = nullptr;
  std::unique_ptr<CustomPopupMenu> menu_;
  std::function<void()> close_menu_;
  std::vector<std::pair<std::string, Gtk::Button*>> entries_;
};

class BroadcastMarkdownField : public Gtk::Box {
 public:
  BroadcastMarkdownField(UiText caption, std::shared_ptr<TextController> holder, bool read_only = false);
  ~BroadcastMarkdownField() override;
  const std::shared_ptr<TextController>& holder() const { return holder_; }
  const MyText& preview() const { return *preview_; }
  // The box's tap: the Markdown editor on the holder's text.
  void open();

 private:
  void refresh();
  Task<void> run_editor();

  UiText caption_;
  std::shared_ptr<TextController> holder_;
  bool read_only_;
  TextController::ListenerId listener_{};
  Gtk::EventBox box_;
  MyText* preview_ = nullptr;
  UiScope scope_;  // last: dies first
};

// A caption over a single-line field that shows and edits the holder's text.
class BroadcastTextField : public Gtk::Box {
 public:
  BroadcastTextField(const UiText& caption, std::shared_ptr<TextController> holder, bool read_only = false);
  ~BroadcastTextField() override;
  Gtk::Entry& entry() { return entry_; }

 private:
  std::shared_ptr<TextController> holder_;
  TextController::ListenerId listener_{};
  Gtk::Entry entry_;
};

// English and Russian title (single-line fields) and body (Markdown fields).
class BroadcastLocaleFields : public Gtk::Box {
 public:
  BroadcastLocaleFields(std::shared_ptr<TextController> title_en, std::shared_ptr<TextController> title_ru,
                        std::shared_ptr<TextController> body_en, std::shared_ptr<TextController> body_ru,
                        bool read_only = false);

  Gtk::Entry& title_en() { return titles_[0]->entry(); }
  Gtk::Entry& title_ru() { return titles_[1]->entry(); }
  BroadcastMarkdownField& body_en() { return *bodies_[0]; }
  BroadcastMarkdownField& body_ru() { return *bodies_[1]; }

 private:
  std::vector<BroadcastTextField*> titles_;
  std::vector<BroadcastMarkdownField*> bodies_;
};

// The target platforms as six chips in their fixed order; none ticked means
// every platform. A toggle hands a changed copy of the set to the callback,
// keys outside the six included.
class BroadcastPlatformsField : public Gtk::Box {
 public:
  BroadcastPlatformsField(std::set<std::string> selected,
                          std::function<void(std::set<std::string>)> on_change);
  void set_selected(std::set<std::string> selected);
  BroadcastLabeledCheckbox& chip(std::size_t index) { return *chips_.at(index); }

 private:
  std::set<std::string> selected_;
  std::function<void(std::set<std::string>)> on_change_;
  std::vector<BroadcastLabeledCheckbox*> chips_;
};

// The minimum application version; checked by the dialogs when saving.
class BroadcastVersionField : public Gtk::Box {
 public:
  explicit BroadcastVersionField(std::shared_ptr<TextController> holder);
  ~BroadcastVersionField() override;
  Gtk::Entry& entry() { return entry_; }

 private:
  std::shared_ptr<TextController> holder_;
  TextController::ListenerId listener_{};
  Gtk::Entry entry_;
};

}  // namespace app
