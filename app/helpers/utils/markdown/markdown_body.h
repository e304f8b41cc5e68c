// A whole markdown body as it is shown: alignment segments, each parsed, with
// the task check boxes numbered across the body in text order.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/helpers/utils/markdown/markdown_align.h"
#include "app/helpers/utils/markdown/markdown_document.h"

namespace app {

struct MarkdownBodySegment {
  MarkdownAlign align = MarkdownAlign::left;
  MarkdownDocument document;
};

struct MarkdownBody {
  std::vector<MarkdownBodySegment> segments;
  // Offset of "[" of every task marker in the text given to
  // parse_markdown_body, indexed by task number.
  std::vector<std::size_t> task_marker_positions;
};

MarkdownBody parse_markdown_body(std::string_view text);

// The markers of the task items the body shows as check boxes, in text
// order. Lines that only look like task items (inside fenced or indented
// code, HTML blocks or paragraphs) are not markers, so the number of a check
// box always leads to its own line.
std::vector<std::size_t> markdown_task_list_marker_positions(std::string_view text);

// Flips task `number` ("[ ]" to "[x]", "[x]" or "[X]" to "[ ]"); nothing
// when there is no such task.
std::optional<std::string> toggle_markdown_task_list(std::string_view text, std::size_t number);

}  // namespace app
