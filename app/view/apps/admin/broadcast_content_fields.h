// What the broadcast create dialog and the template dialog share: the
// English and Russian titles and bodies, the audience, the platforms and
// the minimum version over their five text holders, the centred save and
// cancel buttons, and the form dialog frame they open in.
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/controller/notifications/broadcast_form.h"
#include "app/core/async/task.h"
#include "app/helpers/utils/validators/text_controller.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/my_text.h"

namespace app {

class BroadcastSelectField;
class BroadcastPlatformsField;

class BroadcastContentFields : public Gtk::Box {
 public:
  // The audience and platform fields edit `aim` (which outlives them) and
  // call `changed` after each edit.
  BroadcastContentFields(const BroadcastCreateForm::Texts& initial, std::vector<std::string> target_options,
                         BroadcastAim& aim, std::function<void()> changed);

  TextController& title_en() { return *title_en_; }
  TextController& title_ru() { return *title_ru_; }
  TextController& body_en() { return *body_en_; }
  TextController& body_ru() { return *body_ru_; }
  TextController& version() { return *version_; }
  BroadcastSelectField& target_field() { return *target_; }
  BroadcastPlatformsField& platforms_field() { return *platforms_; }

  void set_texts(const BroadcastCreateForm::Texts& texts);
  // "en" and "ru" of the trimmed texts, blank ones left out.
  LocaleMap title() const;
  LocaleMap body() const;
  // The audience and the platforms as `aim` holds them now.
  void show_aim();
  // Right below the audience (the picked users of a personal broadcast).
  void add_below_target(Gtk::Widget& widget);

 private:
  BroadcastAim& aim_;
  std::shared_ptr<TextController> title_en_, title_ru_, body_en_, body_ru_, version_;
  BroadcastSelectField* target_ = nullptr;
  BroadcastPlatformsField* platforms_ = nullptr;
};

// A failed check of the form: an error notice with the key's translation.
void show_broadcast_form_problem(const std::string& key);

// The two 260-wide buttons centred one above the other.
Gtk::Box* broadcast_dialog_buttons(Gtk::Widget& save, Gtk::Widget& cancel, int gap);

struct BroadcastDialogParts {
  Gtk::Widget* content = nullptr;  // managed
  // Enter runs it.
  std::function<void()> save;
};

// The form dialog of 720 (560 to 760) by at least 360 with the title; it
// completes when the dialog closes.
Task<void> show_broadcast_form_dialog(Gtk::Widget& context, UiText title,
                                      std::function<BroadcastDialogParts(DialogHandle<bool>)> make);

}  // namespace app
