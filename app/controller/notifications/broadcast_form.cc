#include "app/controller/notifications/broadcast_form.h"

#include "app/helpers/utils/validators/unicode_text.h"

namespace app {

std::string BroadcastPickedUser::label() const {
  const std::string trimmed = text::trim(name);
  return trimmed.empty() ? email : trimmed + " (" + email + ")";
}

std::vector<std::string> broadcast_target_options(bool root, bool with_ids) {
  std::vector<std::string> options{"all", "users", "admins"};
  if (root) options.push_back("roots");
  if (with_ids) options.push_back("ids");
  return options;
}

std::string broadcast_target_option_key(const std::string& target) {
  return "admin_broadcast_target_" + target;
}

void IssueNotificationForm::set_target(std::string value) {
  target = value.empty() ? "admins" : std::move(value);
}

std::optional<std::string> IssueNotificationForm::check() const {
  if (text::trim(subject).empty() || text::trim(body).empty()) return "issue_create_notification_required";
  if (target.empty()) return "admin_broadcast_target_required";
  if (target == "ids" && picked.empty()) return "admin_broadcast_users_required";
  if (schedule && !send_at) return "admin_broadcast_send_at_required";
  return std::nullopt;
}

CreateBroadcastInput IssueNotificationForm::build_input() const {
  CreateBroadcastInput input;
  const std::string title = text::trim(subject);
  const std::string text = text::trim(body);
  input.title = {{"en", title}, {"ru", title}};
  input.body = {{"en", text}, {"ru", text}};
  input.body_format = "markdown";
  input.target = target;
  if (target == "ids") {
    for (const auto& user : picked) input.user_ids.push_back(user.id);
  }
  if (schedule) input.send_at = send_at;
  return input;
}

}  // namespace app
