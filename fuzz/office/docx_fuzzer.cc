// DOCX packages read through the ZIP container.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/helpers/utils/office/ooxml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = app::office::docx_text(std::span(data, size), {});
  if (!text.empty() && text.back() == ' ') __builtin_trap();
  return 0;
}
