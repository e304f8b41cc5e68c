/*
 * Parses each alignment segment on its own, numbers the task markers across all segments, and maps
 * them back to bytes of the caller's text so that a toggle can rewrite one in place.
 */
#include "app/helpers/utils/markdown/markdown_body.h"

#include "app/helpers/utils/markdown/markdown_text.h"

namespace app {

MarkdownBody parse_markdown_body(std::string_view text) {
  std::vector<std::size_t> origin;
  const std::string normalized = markdown_text::normalize_line_breaks(text, origin);
  MarkdownBody body;
  int number = 0;
  for (const MarkdownAlignSpan& span : markdown_align_spans(normalized)) {
    MarkdownBodySegment segment{span.align,
                                parse_markdown_document(normalized.substr(span.offset, span.length))};
    for (MarkdownBlock* item : markdown_task_items(segment.document)) {
      item->task->number = number++;
      // marker_offset counts from the start of the segment and span.offset from the start of the
      // normalized text; their sum indexes origin, which leads back to the caller's text.
      body.task_marker_positions.push_back(origin[span.offset + item->task->marker_offset]);
    }
    body.segments.push_back(std::move(segment));
  }
  return body;
}

std::vector<std::size_t> markdown_task_list_marker_positions(std::string_view text) {
  return parse_markdown_body(text).task_marker_positions;
}

std::optional<std::string> toggle_markdown_task_list(std::string_view text, std::size_t number) {
  const std::vector<std::size_t> positions = markdown_task_list_marker_positions(text);
  if (number >= positions.size()) return std::nullopt;
  const std::size_t at = positions[number];
  if (at + 2 >= text.size() || text[at] != '[') return std::nullopt;
  const char mark = text[at + 1];
  std::string out(text);
  // Old and new marker are both three bytes long, so the positions of the other tasks stay valid.
  out.replace(at, 3, mark == 'x' || mark == 'X' ? "[ ]" : "[x]");
  return out;
}

}  // namespace app
