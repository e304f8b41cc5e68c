// Word previews: DOCX packages with the DOC byte scan behind them.
#include <cstddef>
#include <cstdint>
#include <span>

#include "app/helpers/utils/office/office_preview.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = app::extract_word_preview(std::span(data, size));
  if (text.size() > 4 * size + 1024) __builtin_trap();
  return 0;
}
