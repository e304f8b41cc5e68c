// The dialog in which an administrator creates or edits a broadcast
// template: its name, the English and Russian titles and Markdown bodies,
// the audience (none allowed), the platforms and the minimum version. It
// only collects and checks the input; the caller's submit callback writes
// it, and the dialog closes when that answers true.
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/controller/notifications/broadcast_form.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/utils/validators/text_controller.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"

namespace app {

class BroadcastContentFields;

// Writes the template; reports its own failures.
using BroadcastTemplateSubmit = std::function<Task<bool>(BroadcastTemplateInput input)>;

class BroadcastTemplateEditDialogContent : public Gtk::Box {
 public:
  BroadcastTemplateEditDialogContent(std::optional<BroadcastTemplate> found, BroadcastTemplateSubmit submit,
                                     DialogHandle<bool> dialog);
  ~BroadcastTemplateEditDialogContent() override;

  BroadcastTemplateForm& form() noexcept { return form_; }
  TextController& name() { return *name_; }
  BroadcastContentFields& fields() { return *fields_; }
  FormPrimaryButton& save_button() { return save_; }
  FormOutlinedButton& cancel_button() { return cancel_; }

  void save();

 private:
  void refresh();
  static Task<void> run_save(BroadcastTemplateEditDialogContent* self, BroadcastTemplateInput input);

  BroadcastTemplateSubmit submit_;
  DialogHandle<bool> dialog_;
  BroadcastTemplateForm form_;
  std::shared_ptr<TextController> name_;
  BroadcastContentFields* fields_ = nullptr;
  FormPrimaryButton save_;
  FormOutlinedButton cancel_;
  UiScope scope_;  // last: dies first
};

// A new template without `found`. Completes when the dialog closes.
Task<void> show_broadcast_template_edit_dialog(Gtk::Widget& context, BroadcastTemplateSubmit submit,
                                               std::optional<BroadcastTemplate> found = std::nullopt);

}  // namespace app
