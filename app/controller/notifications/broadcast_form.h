// The pieces of a broadcast form without GTK: the audience options, the
// users picked for the audience "ids", the picker that chooses them, and the
// form of the issue notification (subject, Markdown body, audience, send
// time) with its checks and the broadcast it builds.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/broadcast.h"

namespace Gtk {
class Widget;
}

namespace app {

struct BroadcastPickedUser {
  std::string id;
  std::string email;
  std::string name;
  bool operator==(const BroadcastPickedUser&) const = default;
  // "name (e-mail)", or the e-mail alone when the name is blank.
  std::string label() const;
};

// Lets an administrator pick users, starting from `initial`; none when the
// picker was closed without an answer. Registered in the service locator by
// the screen that lists the users; without one no audience of picked users
// is offered.
struct BroadcastUserPicker {
  std::function<Task<std::optional<std::vector<BroadcastPickedUser>>>(
      Gtk::Widget& context, std::vector<BroadcastPickedUser> initial)>
      pick;
};

// "all", "users", "admins", "roots" (only for `root`), "ids" (only with
// `with_ids`).
std::vector<std::string> broadcast_target_options(bool root, bool with_ids = true);
// The translation key of an audience.
std::string broadcast_target_option_key(const std::string& target);

class IssueNotificationForm {
 public:
  explicit IssueNotificationForm(std::string default_subject) : subject(std::move(default_subject)) {}

  std::string subject;
  std::string body;
  std::string target = "admins";
  std::optional<DateTime> send_at;
  bool schedule = true;
  bool saving = false;
  std::vector<BroadcastPickedUser> picked;

  // Empty: sets "admins".
  void set_target(std::string value);
  // The message key of the first failed check; none when the form may be sent.
  std::optional<std::string> check() const;
  CreateBroadcastInput build_input() const;
};

}  // namespace app
