// The password dialog of an encrypted archive. It knows nothing of archives:
// the caller's unlock function takes the typed password and gives the
// unlocked result or fails (DocumentArchiveException with the key to show).
// The dialog stays open, showing why an attempt failed, until one succeeds
// or the user cancels; the password lives only in its field.
//
//   auto entries = co_await show_archive_password_dialog<Entries>(widget, unlock);
//   // none: cancelled
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/modal_route.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/quenlo_text_field.h"

namespace app {

class ArchivePasswordContent : public Gtk::Box {
 public:
  // One attempt: true when it succeeded (the dialog is then closed by it).
  // Throws what the unlock function threw.
  using Attempt = std::function<Task<bool>(std::string password)>;

  ArchivePasswordContent(Attempt attempt, std::function<void()> cancel);
  ~ArchivePasswordContent() override;

  void submit();
  QuenloTextField& field() { return field_; }
  FormPrimaryButton& unlock_button() { return unlock_; }
  FormOutlinedButton& cancel_button() { return cancel_; }
  Gtk::Button& eye() { return eye_; }
  bool busy() const noexcept { return busy_; }
  // The error shown under the field, as shown.
  std::optional<std::string> error_text() const;

 private:
  Task<void> run(std::string password);
  void show_error(std::optional<std::string> key);
  void refresh();
  void focus_field();

  Attempt attempt_;
  std::function<void()> cancel_action_;
  bool busy_ = false;
  bool obscured_ = true;
  std::optional<std::string> error_key_;
  Gtk::Button eye_;
  QuenloTextField field_;
  MyText error_;
  FormPrimaryButton unlock_;
  FormOutlinedButton cancel_;
  UiScope scope_;  // last: dies first
};

// Opens the dialog over `context`; a click outside does not close it.
std::unique_ptr<Gtk::Widget> make_archive_password_dialog(ArchivePasswordContent::Attempt attempt,
                                                          std::function<void()> cancel);

template <typename R>
Task<std::optional<R>> show_archive_password_dialog(Gtk::Widget& context,
                                                    std::function<Task<R>(std::string)> unlock) {
  ModalBuilder<R> build = [unlock](DialogHandle<R> dialog) {
    struct Run {
      static Task<bool> go(std::function<Task<R>(std::string)> unlock, DialogHandle<R> dialog,
                           std::string password) {
        auto attempt = unlock(std::move(password));
        R result = co_await std::move(attempt);
        dialog.complete(std::move(result));
        co_return true;
      }
    };
    ArchivePasswordContent::Attempt attempt = [unlock, dialog](std::string password) {
      return Run::go(unlock, dialog, std::move(password));
    };
    return make_archive_password_dialog(std::move(attempt), [dialog] { dialog.dismiss(); });
  };
  auto shown = show_modal<R>(context, std::move(build), ModalOptions{.barrier_dismissible = false});
  std::optional<R> result = co_await std::move(shown);
  co_return result;
}

}  // namespace app
