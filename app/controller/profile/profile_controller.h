// ProfileController: the signed-in user's own profile while the profile
// dialog or the account-deletion page is open. It loads the account and the
// roles it holds, saves the name, sets or changes the password, runs the
// e-mail verification by code, uploads and deletes the avatar, and runs the
// three server steps of the account's self-deletion. Every operation shows
// its own notices and answers the view a plain result; the session-wide
// name and avatar in AuthService follow every change. No GTK.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/controller/my_controller.h"
#include "app/controller/profile/image_picker.h"
#include "app/core/async/task.h"
#include "app/core/async/ui_scope.h"
#include "app/core/async/work.h"
#include "app/domain/entities/self_deletion.h"
#include "app/helpers/utils/validators/text_controller.h"

namespace app {

class UserUseCases;
class AuthUseCases;

struct ProfileAclItem {
  std::string name;
  std::string description;
  bool operator==(const ProfileAclItem&) const = default;
};

class ProfileController : public MyController {
 public:
  // Where its operations (Work) run: they end with it, never with the view
  // that started them.
  UiScope& work_scope() noexcept { return scope_; }
  static constexpr const char* kProfileTag = "profile_controller";
  static constexpr const char* kDeletionTag = "account_deletion";
  // Avatars larger than this are refused before upload.
  static constexpr std::size_t kMaxAvatarBytes = app::kMaxAvatarBytes;

  explicit ProfileController(AppearanceNotifier& appearance);
  ~ProfileController() override;

  void on_init() override;

  // Reads the account again.
  Work<void> load_profile();
  // False only when the name is blank (the view stays open).
  Work<bool> save_profile_and_close_dialog_on_result();
  Work<bool> change_password(std::string confirmation, std::string new_password,
                             std::string current_password);
  Work<bool> request_email_verification_code();
  Work<bool> confirm_email_code(std::string code);
  Work<bool> upload_avatar(std::vector<std::uint8_t> bytes, std::string file_name);
  Work<bool> delete_avatar();
  bool has_avatar() const;

  Work<std::optional<SelfDeletionChallenge>> request_account_deletion();
  // The password goes to the server only when not empty.
  Work<bool> confirm_account_deletion(std::string code, std::string password);
  // Forgets the pending request here and asks the server to cancel it (in
  // the background, so it survives the form); failures are silent.
  // Needs no instance: a form may end after its controller.
  static void cancel_account_deletion();

  const std::shared_ptr<TextController>& name_text() const noexcept { return name_; }
  const std::string& email() const noexcept { return email_; }
  bool email_verified() const noexcept { return email_verified_; }
  const std::optional<std::string>& avatar_id() const noexcept { return avatar_id_; }
  const std::vector<ProfileAclItem>& access_rights() const noexcept { return access_rights_; }
  bool loading() const noexcept { return loading_; }
  bool saving() const noexcept { return saving_; }
  bool deleting() const noexcept { return deleting_; }
  bool sending_code() const noexcept { return sending_code_; }
  bool confirming_code() const noexcept { return confirming_code_; }
  bool changing_password() const noexcept { return changing_password_; }
  bool avatar_busy() const noexcept { return avatar_busy_; }
  bool has_password() const noexcept { return has_password_; }

 private:
  // True when the failure ended the session; the expiry flow has then run.
  Task<bool> handle_auth_failure(std::exception_ptr error);
  Task<void> read_profile();
  Task<std::vector<ProfileAclItem>> read_access_rights(std::int64_t acl);
  void show_error(const std::exception_ptr& error, const char* fallback_key);
  void show_text_error(const char* key);

  UserUseCases* users_ = nullptr;
  AuthUseCases* auth_ = nullptr;
  std::shared_ptr<TextController> name_ = std::make_shared<TextController>();
  std::string email_;
  bool email_verified_ = false;
  std::optional<std::string> avatar_id_;
  std::vector<ProfileAclItem> access_rights_;
  bool loading_ = true;
  bool saving_ = false;
  bool deleting_ = false;
  bool sending_code_ = false;
  bool confirming_code_ = false;
  bool changing_password_ = false;
  bool avatar_busy_ = false;
  bool has_password_ = true;
  UiScope scope_;  // last: dies first
};

// The extension rule of avatar files: "jpg", "jpeg", "png", "gif" or "webp"
// after the last point, in any letter case.
bool is_avatar_file_name(const std::string& file_name);

}  // namespace app
