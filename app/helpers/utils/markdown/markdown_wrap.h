// Editing around a selection: styled spans and alignment fences. Offsets are
// byte offsets into UTF-8 text; out-of-range offsets are clamped.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace app {

struct MarkdownEditResult {
  std::string text;
  std::size_t selection_start = 0;  // the edited region in the new text
  std::size_t selection_end = 0;
  bool operator==(const MarkdownEditResult&) const = default;
};

// Wraps the selection in a styled span, or restyles it when the selection is
// exactly one span (a value not given is kept from that span). Without a
// valid colour or size the text is left as it is.
MarkdownEditResult wrap_markdown_style_span(std::optional<std::string_view> color_hex,
                                            std::size_t selection_end, std::optional<double> font_size,
                                            std::size_t selection_start, std::string_view text);

// Puts the selected lines into an alignment fence, or re-aligns the fence
// they are in. The region reported is the whole new fence.
MarkdownEditResult wrap_markdown_align(std::string_view align, std::size_t selection_end,
                                       std::size_t selection_start, std::string_view text);

}  // namespace app
