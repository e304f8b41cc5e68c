/*
 * Asks the registered picker for a picture within the avatar limit and reduces what happens to a
 * picture or nothing. Failures are caught into locals and shown after the try block, while a
 * cancelled pick passes through without a message.
 */
#include "app/controller/profile/image_picker.h"

#include <stdexcept>

#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_errors.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"

namespace app {

Task<std::optional<PickedImage>> pick_avatar_image() {
  auto& locator = ServiceLocator::instance();
  std::optional<PickedImage> picked;
  std::exception_ptr failure;
  std::optional<std::size_t> too_large;
  try {
    // Thrown inside the try, so a missing picker is reported like a failed pick.
    if (!locator.is_registered<ImagePicker>()) throw std::runtime_error("no image picker");
    auto pick = locator.get<ImagePicker>().pick(kMaxAvatarBytes);
    picked = co_await std::move(pick);
  } catch (const PlatformFileTooLargeError& e) {
    too_large = e.limit();
  } catch (...) {
    failure = std::current_exception();
  }
  if (too_large || failure) {
    if (!locator.is_registered<AppTooltipNotifier>()) co_return std::nullopt;
    auto& notifier = locator.get<AppTooltipNotifier>();
    // The limit carried by the error picks the text: 5242880 equals kMaxAvatarBytes, another value
    // means the file's own limit.
    if (too_large) {
      // The picture as it would be uploaded, or the picked file itself.
      const char* key =
          *too_large == kMaxAvatarBytes ? "profile_avatar_too_large" : "profile_avatar_file_too_large";
      notifier.show_error_text(tr(TrKey(key)));
    } else {
      notifier.show_error_from_exception(failure, "user.upload_avatar.read_failed");
    }
    co_return std::nullopt;
  }
  co_return picked;
}

}  // namespace app
