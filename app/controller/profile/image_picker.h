// Picking one image file for the avatar: its bytes and its name, or nothing
// when the user cancelled. Fails when the file cannot be read, is too large
// to be a picture, comes out larger than the avatar limit or no picker is
// there. The start-up puts the file selector plug-in's one in the service
// locator.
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

// Avatars larger than this, as uploaded, are refused.
inline constexpr std::size_t kMaxAvatarBytes = 5 * 1024 * 1024;

struct ImagePicker {
  // A picture whose upload is at most `max_bytes`; one larger fails with
  // PlatformFileTooLargeError(max_bytes), a picked file too large to be read
  // as a picture with PlatformFileTooLargeError of its own limit, before it
  // is read.
  std::function<Task<std::optional<PickedImage>>(std::size_t max_bytes)> pick;
};

// An avatar of at most kMaxAvatarBytes picked with the locator's picker;
// nothing when the user cancelled, or when the picking failed (a larger
// avatar is reported with "profile_avatar_too_large", a picked file too large
// to read with "profile_avatar_file_too_large", any other failure with the
// fallback "user.upload_avatar.read_failed").
Task<std::optional<PickedImage>> pick_avatar_image();

}  // namespace app
