// The dialog in which an administrator picks several users of the service
// (or of a caller's source, such as a broadcast's recipients), ticking them
// across several searches.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/notifications/broadcast_user_picker_model.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"

namespace app {

class BroadcastLabeledCheckbox;
class MyText;
class QuenloTextField;

using BroadcastPickerAnswer = std::vector<BroadcastPickedUser>;

struct BroadcastUserPickerOptions {
  // OK with every user of the source ticked answers an empty list.
  bool all_selected_means_all = false;
  // None: the service's users that are not blocked.
  BroadcastUserPageLoader load_page;
};

class BroadcastUserPickerContent : public Gtk::Box {
 public:
  BroadcastUserPickerContent(std::vector<BroadcastPickedUser> initial, BroadcastUserPickerOptions options,
                             DialogHandle<BroadcastPickerAnswer> dialog);
  ~BroadcastUserPickerContent() override;

  BroadcastUserPickerModel& model() { return model_; }
  QuenloTextField& search_field() { return *search_; }
  BroadcastLabeledCheckbox& select_all() { return *select_all_; }
  // The rows on screen, in the list's order.
  std::vector<BroadcastLabeledCheckbox*> rows() const { return rows_; }
  FormPrimaryButton& ok_button() { return ok_; }
  void confirm();

 private:
  void refresh();

  BroadcastUserPickerModel model_;
  DialogHandle<BroadcastPickerAnswer> dialog_;
  std::unique_ptr<QuenloTextField> search_;
  Gtk::Spinner spinner_;
  BroadcastLabeledCheckbox* select_all_ = nullptr;
  MyText* count_ = nullptr;
  Gtk::ScrolledWindow scroll_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL, 2};
  std::vector<BroadcastLabeledCheckbox*> rows_;
  std::vector<BroadcastPickedUser> shown_;
  FormPrimaryButton ok_;
  FormOutlinedButton cancel_;
};

// None when the dialog was closed without OK.
Task<std::optional<BroadcastPickerAnswer>> show_broadcast_user_picker_dialog(
    Gtk::Widget& context, std::vector<BroadcastPickedUser> initial, BroadcastUserPickerOptions options = {});

// The users whose inbox entries a purge removes, among all users: their ids,
// or none when cancelled or when nobody was picked (then it says so).
Task<std::optional<std::vector<std::string>>> pick_inbox_purge_user_ids(Gtk::Widget& context);
// The same among the recipients of one broadcast.
Task<std::optional<std::vector<std::string>>> pick_broadcast_purge_user_ids(Gtk::Widget& context,
                                                                            std::string broadcast_id);

}  // namespace app
