// Readable text of a legacy Word (DOC) file, found by scanning its bytes for
// runs of text characters: first as UTF-16LE, then, when that finds next to
// nothing, as CP1251 bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace app::office {

std::string doc_readable_text(std::span<const std::uint8_t> bytes);

}  // namespace app::office
