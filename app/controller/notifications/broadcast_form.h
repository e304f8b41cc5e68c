// The pieces of a broadcast form without GTK: the audience options, the
// users picked for the audience "ids", the picker that chooses them, and the
// form of the issue notification (subject, Markdown body, audience, send
// time) with its checks and the broadcast it builds.
#pragma once

#include <functional>
#include <optional>
#include <set>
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

// "" (only with `with_empty`), "all", "users", "admins", "roots" (only for
// `root`), "ids" (only with `with_ids`).
std::vector<std::string> broadcast_target_options(bool root, bool with_ids = true, bool with_empty = false);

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

// The audience and the platforms (none: every platform) a broadcast or a
// template is aimed at.
struct BroadcastAim {
  std::string target;
  std::set<std::string> platforms;
};

// The state of the broadcast create dialog besides its five text holders:
// the chosen template, the audience, the platforms, the picked users and
// the schedule, with the checks and the broadcast they build.
class BroadcastCreateForm : public BroadcastAim {
 public:
  // The texts of the form's holders.
  struct Texts {
    std::string title_en, title_ru, body_en, body_ru, version;
  };

  // Prefilled from a draft (a repeated broadcast): its texts, audience,
  // platforms and users (labelled by their ids); never its template or time.
  explicit BroadcastCreateForm(const std::optional<CreateBroadcastInput>& draft = std::nullopt);

  Texts initial;
  std::string template_id;
  std::vector<BroadcastPickedUser> picked;
  bool schedule = false;
  std::optional<DateTime> send_at;
  bool saving = false;
  bool template_loading = false;

  // Empty: "all".
  void set_target(std::string value);
  // The template's audience when it has one, its platforms; the texts for
  // the holders.
  Texts apply_template(const BroadcastTemplate& found);
  // The message key of the first failed check; none when the form may be
  // sent. `root`: the signed-in account holds the root role.
  std::optional<std::string> check(const LocaleMap& title, const LocaleMap& body, const std::string& version,
                                   bool root) const;
  CreateBroadcastInput build_input(LocaleMap title, LocaleMap body, const std::string& version) const;
};

// The state of the template dialog besides its six text holders: the
// audience ("" for none), the platforms and the saving flag, with the checks
// and the template input they build.
class BroadcastTemplateForm : public BroadcastAim {
 public:
  // Empty for a new template; the texts go to the holders.
  explicit BroadcastTemplateForm(const std::optional<BroadcastTemplate>& found = std::nullopt);

  std::string name;
  BroadcastCreateForm::Texts initial;
  bool saving = false;

  // The message key of the first failed check; none when the template may
  // be saved. `root`: the signed-in account holds the root role, without
  // which the root audience (still held by a template a root account made)
  // is refused rather than saved again unseen.
  std::optional<std::string> check(const std::string& name_text, const LocaleMap& title,
                                   const LocaleMap& body, const std::string& version, bool root) const;
  BroadcastTemplateInput build_input(const std::string& name_text, LocaleMap title, LocaleMap body,
                                     const std::string& version) const;
};

}  // namespace app
