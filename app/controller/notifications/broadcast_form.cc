/*
 * Holds the rules of three forms: the issue notification, the broadcast and the broadcast
 * template. In each, check() names the first problem as a message key and build_input() then turns
 * the state into the request without checking again, so check() has to come first. The broadcast
 * and template forms keep audience and platforms themselves, while their texts pass through:
 * initial texts go out to the holders and the edited ones come back as arguments.
 */
#include "app/controller/notifications/broadcast_form.h"

#include "app/helpers/utils/validators/unicode_text.h"

namespace app {

std::string BroadcastPickedUser::label() const {
  const std::string trimmed = text::trim(name);
  // For example, the name " Ann " and the e-mail "a@b" give "Ann (a@b)".
  return trimmed.empty() ? email : trimmed + " (" + email + ")";
}

// The order is fixed: for a root account with ids and without the empty entry it is "all",
// "users", "admins", "roots", "ids".
std::vector<std::string> broadcast_target_options(bool root, bool with_ids, bool with_empty) {
  std::vector<std::string> options;
  if (with_empty) options.push_back("");
  for (const char* target : {"all", "users", "admins"}) options.push_back(target);
  if (root) options.push_back("roots");
  if (with_ids) options.push_back("ids");
  return options;
}

void IssueNotificationForm::set_target(std::string value) {
  target = value.empty() ? "admins" : std::move(value);
}

// Texts of blanks alone count as missing. The order of the tests decides which message appears
// when several things are wrong.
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
  // The form has one subject and one body, so both languages receive the same text.
  input.title = {{"en", title}, {"ru", title}};
  input.body = {{"en", text}, {"ru", text}};
  input.body_format = "markdown";
  input.target = target;
  // Users picked earlier stay in the form when the audience changes, but are sent only for "ids".
  if (target == "ids") {
    for (const auto& user : picked) input.user_ids.push_back(user.id);
  }
  // A time chosen before the schedule was switched off is left out.
  if (schedule) input.send_at = send_at;
  return input;
}

namespace {

std::string text_of(const LocaleMap& texts, const char* language) {
  auto it = texts.find(language);
  return it == texts.end() ? std::string() : it->second;
}

// The set drops duplicates and gives the form a quick membership test.
std::set<std::string> platform_set(const std::vector<std::string>& platforms) {
  const auto clean = sanitize_broadcast_platforms(platforms);
  return {clean.begin(), clean.end()};
}

}  // namespace

BroadcastCreateForm::BroadcastCreateForm(const std::optional<CreateBroadcastInput>& draft) {
  target = "all";
  if (!draft) return;
  initial = Texts{text_of(draft->title, "en"), text_of(draft->title, "ru"), text_of(draft->body, "en"),
                  text_of(draft->body, "ru"), draft->version};
  // A draft without an audience keeps the "all" set above.
  if (!draft->target.empty()) target = draft->target;
  platforms = platform_set(draft->platforms);
  // A draft knows only ids, so the id also stands in for the e-mail; with the empty name, label()
  // then shows the id alone. Blank ids are dropped.
  for (const auto& id : draft->user_ids)
    if (!text::trim(id).empty()) picked.push_back({id, id, ""});
}

void BroadcastCreateForm::set_target(std::string value) {
  target = value.empty() ? "all" : std::move(value);
}

// Changes only the audience and the platforms; template_id, the picked users and the schedule stay
// as they were.
BroadcastCreateForm::Texts BroadcastCreateForm::apply_template(const BroadcastTemplate& found) {
  if (!found.target.empty()) target = found.target;
  // Replaced even when the template lists none, which widens the aim to every platform.
  platforms = platform_set(found.platforms);
  return Texts{text_of(found.title, "en"), text_of(found.title, "ru"), text_of(found.body, "en"),
               text_of(found.body, "ru"), found.version};
}

std::optional<std::string> BroadcastCreateForm::check(const LocaleMap& title, const LocaleMap& body,
                                                      const std::string& version, bool root) const {
  // With a template chosen, the English texts and the audience may be absent; the checks further
  // down still apply.
  if (template_id.empty()) {
    // Tests for the "en" key, not its text, so a language left blank must be absent from the map.
    if (!title.count("en") || !body.count("en")) return "admin_broadcast_en_required";
    if (target.empty()) return "admin_broadcast_target_required";
  }
  // A template may carry the root audience; only a root account may send to it.
  if (target == "roots" && !root) return "admin_broadcast_target_roots_forbidden";
  if (target == "ids" && picked.empty()) return "admin_broadcast_users_required";
  if (schedule && !send_at) return "admin_broadcast_send_at_required";
  if (!is_broadcast_version(version)) return "admin_broadcast_version_invalid";
  return std::nullopt;
}

CreateBroadcastInput BroadcastCreateForm::build_input(LocaleMap title, LocaleMap body,
                                                      const std::string& version) const {
  CreateBroadcastInput input;
  input.template_id = template_id;
  input.title = std::move(title);
  input.body = std::move(body);
  input.body_format = "markdown";
  input.target = target;
  // As in the issue form, picks kept from an earlier choice of "ids" are not sent to another
  // audience.
  if (target == "ids")
    for (const auto& user : picked) input.user_ids.push_back(user.id);
  if (schedule) input.send_at = send_at;
  input.platforms = sanitize_broadcast_platforms({platforms.begin(), platforms.end()});
  input.version = text::trim(version);
  return input;
}

// A new template keeps the empty audience, where a new broadcast starts with "all".
BroadcastTemplateForm::BroadcastTemplateForm(const std::optional<BroadcastTemplate>& found) {
  if (!found) return;
  name = found->name;
  initial =
      BroadcastCreateForm::Texts{text_of(found->title, "en"), text_of(found->title, "ru"),
                                 text_of(found->body, "en"), text_of(found->body, "ru"), found->version};
  // Taken as it is, even when empty: check() accepts a template without an audience.
  target = found->target;
  platforms = platform_set(found->platforms);
}

std::optional<std::string> BroadcastTemplateForm::check(const std::string& name_text, const LocaleMap& title,
                                                        const LocaleMap& body, const std::string& version,
                                                        bool root) const {
  if (text::trim(name_text).empty()) return "admin_broadcast_name_required";
  if (!title.count("en") || !body.count("en")) return "admin_broadcast_en_required";
  if (!is_broadcast_version(version)) return "admin_broadcast_version_invalid";
  // Refused on the stored value, so a template loaded with "roots" fails here for another account
  // even if its audience was never touched.
  if (target == "roots" && !root) return "admin_broadcast_target_roots_forbidden";
  return std::nullopt;
}

// Name and version are trimmed here, while the texts are passed on as given. A template carries
// neither picked users nor a send time.
BroadcastTemplateInput BroadcastTemplateForm::build_input(const std::string& name_text, LocaleMap title,
                                                          LocaleMap body, const std::string& version) const {
  BroadcastTemplateInput input;
  input.name = text::trim(name_text);
  input.title = std::move(title);
  input.body = std::move(body);
  input.body_format = "markdown";
  input.target = target;
  input.platforms = sanitize_broadcast_platforms({platforms.begin(), platforms.end()});
  input.version = text::trim(version);
  return input;
}

}  // namespace app
