// Feeds arbitrary bytes to everything that reads markdown written by others:
// the parser (with its HTML fragments), the plain-text form, task toggling and
// the editing commands at arbitrary offsets.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/helpers/utils/markdown/markdown_body.h"
#include "app/helpers/utils/markdown/markdown_commands.h"
#include "app/helpers/utils/markdown/markdown_link.h"
#include "app/helpers/utils/markdown/markdown_plain_text.h"
#include "app/helpers/utils/markdown/markdown_style.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const std::size_t a = data[0] * 7u;
  const std::size_t b = data[1] * 7u;
  const auto command = static_cast<app::MarkdownType>(data[2] % 16);
  const std::size_t task = data[3] % 8;
  const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

  app::MarkdownBody body = app::parse_markdown_body(text);
  for (std::size_t at : body.task_marker_positions) {
    if (at + 2 >= text.size() || text[at] != '[') __builtin_trap();
  }
  (void)app::toggle_markdown_task_list(text, task);
  (void)app::notification_plain_text(text);
  (void)app::parse_markdown_inline_style(text);
  (void)app::is_safe_broadcast_markdown_link(text);

  app::MarkdownCommandValues values;
  values.color_hex = "#abc";
  values.font_size = 18;
  values.table_rows = data[0] % 4;
  values.table_cols = data[1] % 4;
  const app::MarkdownCommandEdit edit = app::apply_markdown_command(command, text, a, b, values);
  if (edit.caret > edit.text.size()) __builtin_trap();
  return 0;
}
