#include "app/controller/profile/image_picker.h"

#include <stdexcept>

#include "app/di/service_locator.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"

namespace app {

Task<std::optional<PickedImage>> pick_avatar_image() {
  auto& locator = ServiceLocator::instance();
  std::optional<PickedImage> picked;
  std::exception_ptr failure;
  try {
    if (!locator.is_registered<ImagePicker>()) throw std::runtime_error("no image picker");
    auto pick = locator.get<ImagePicker>().pick();
    picked = co_await std::move(pick);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (locator.is_registered<AppTooltipNotifier>())
      locator.get<AppTooltipNotifier>().show_error_from_exception(failure, "user.upload_avatar.read_failed");
    co_return std::nullopt;
  }
  co_return picked;
}

}  // namespace app
