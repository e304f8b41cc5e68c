// Picking one image file for the avatar: its bytes and its name, or nothing
// when the user cancelled. Fails when the file cannot be read, is larger than
// the avatar limit or no picker is there. The start-up puts the file selector plug-in's one in the
// service locator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"

namespace app {

struct PickedImage {
  std::vector<std::uint8_t> bytes;
  std::string name;
};

// Avatar files larger than this are refused, before they are read.
inline constexpr std::size_t kMaxAvatarBytes = 5 * 1024 * 1024;

struct ImagePicker {
  // A picture of at most `max_bytes`; a larger file fails with
  // PlatformFileTooLargeError without being read whole.
  std::function<Task<std::optional<PickedImage>>(std::size_t max_bytes)> pick;
};

// An avatar of at most kMaxAvatarBytes picked with the locator's picker;
// nothing when the user cancelled, or when the picking failed (a larger file
// is reported with "profile_avatar_too_large", any other failure with the
// fallback "user.upload_avatar.read_failed").
Task<std::optional<PickedImage>> pick_avatar_image();

}  // namespace app
