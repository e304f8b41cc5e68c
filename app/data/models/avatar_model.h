// Avatar replies: the stored avatar's record and the downloaded bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/data/models/wire_json.h"

namespace quenlo {
class AvatarResponse;
class AvatarContentResponse;
}  // namespace quenlo

namespace app {

struct AvatarModel {
  std::string id;
  std::optional<std::string> content_type;  // none for ""
  std::optional<std::int64_t> size;         // none when not set
  std::optional<std::string> filename;      // none for ""

  static AvatarModel from_proto(const quenlo::AvatarResponse& reply);
  WireJson to_json() const;
  bool operator==(const AvatarModel&) const = default;
};

// The image bytes; no JSON form.
struct AvatarContentDto {
  std::vector<std::uint8_t> data;
  static AvatarContentDto from_proto(const quenlo::AvatarContentResponse& reply);
};

}  // namespace app
