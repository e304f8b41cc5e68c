// The dialog in which an administrator composes a broadcast: optionally from
// a template, the English and Russian title and body, the audience (with
// picked users for a personal broadcast), the platforms, the minimum
// version, and sending now or at a chosen time. It only collects and checks
// the input; the caller's submit callback creates the broadcast and the
// dialog closes when it answers true.
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/notifications/broadcast_form.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/utils/validators/text_controller.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"

namespace app {

class BroadcastSelectField;
class BroadcastPlatformsField;
class BroadcastLabeledCheckbox;
class BroadcastContentFields;

struct BroadcastCreateOptions {
  std::optional<CreateBroadcastInput> draft;
  std::vector<BroadcastTemplate> templates;
  // The full template of an id; failures are thrown.
  std::function<Task<BroadcastTemplate>(std::string id)> load_template;
  // Creates the broadcast; reports its own failures.
  std::function<Task<bool>(CreateBroadcastInput input)> submit;
};

class BroadcastCreateDialogContent : public Gtk::Box {
 public:
  BroadcastCreateDialogContent(BroadcastCreateOptions options, DialogHandle<bool> dialog);
  ~BroadcastCreateDialogContent() override;

  BroadcastCreateForm& form() noexcept { return form_; }
  BroadcastContentFields& fields() { return *fields_; }
  TextController& title_en();
  TextController& version();
  BroadcastSelectField& template_field() { return *template_; }
  BroadcastSelectField& target_field();
  BroadcastPlatformsField& platforms_field();
  BroadcastLabeledCheckbox& schedule_box() { return *schedule_; }
  FormOutlinedButton& users_button() { return users_; }
  FormOutlinedButton& send_at_button() { return send_at_; }
  FormPrimaryButton& save_button() { return save_; }

  void save();
  void choose_template(std::string id);
  void pick_users();
  void pick_send_at();

 private:
  void refresh();
  static Task<void> run_template(BroadcastCreateDialogContent* self, std::string id);
  static Task<void> run_save(BroadcastCreateDialogContent* self, CreateBroadcastInput input);
  static Task<void> run_pick_users(BroadcastCreateDialogContent* self);
  static Task<void> run_pick_send_at(BroadcastCreateDialogContent* self);

  BroadcastCreateOptions options_;
  DialogHandle<bool> dialog_;
  BroadcastCreateForm form_;
  BroadcastSelectField* template_ = nullptr;
  BroadcastContentFields* fields_ = nullptr;
  BroadcastLabeledCheckbox* schedule_ = nullptr;
  FormOutlinedButton users_;
  FormOutlinedButton send_at_;
  FormPrimaryButton save_;
  FormOutlinedButton cancel_;
  UiScope scope_;  // last: dies first
};

// Completes when the dialog closes.
Task<void> show_broadcast_create_dialog(Gtk::Widget& context, BroadcastCreateOptions options);

}  // namespace app
