// Picking one image file for the avatar: its bytes and its name, or nothing
// when the user cancelled. Fails when the file cannot be read or no picker
// is there. The start-up puts the file selector plug-in's one in the
// service locator.
#pragma once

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

struct ImagePicker {
  std::function<Task<std::optional<PickedImage>>()> pick;
};

// An avatar picked with the locator's picker; nothing when the user
// cancelled, or when the picking failed (that is reported with the fallback
// "user.upload_avatar.read_failed").
Task<std::optional<PickedImage>> pick_avatar_image();

}  // namespace app
