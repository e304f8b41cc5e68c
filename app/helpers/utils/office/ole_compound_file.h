// Streams of an OLE2 compound file (the container of XLS and DOC files),
// read through the main allocation table only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace app::office {

// The stream whose directory name equals `name` (both lower-cased); no value
// when the container is damaged, the name is absent or the stream is empty.
std::optional<std::vector<std::uint8_t>> ole_stream(std::span<const std::uint8_t> file,
                                                    std::string_view name);

}  // namespace app::office
