// Alignment fences of the markdown dialect:
//   :::center
//   text
//   :::
// The content runs to the first closing line, so fences do not nest.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class MarkdownAlign { left, center, right };

struct MarkdownAlignSegment {
  std::string align;  // "left", "center" or "right"
  std::string text;   // the segment's markdown, trimmed
  bool operator==(const MarkdownAlignSegment&) const = default;
};

// The same, with where the text lies in the line-break-normalised input.
struct MarkdownAlignSpan {
  MarkdownAlign align = MarkdownAlign::left;
  std::size_t offset = 0;  // of the trimmed text in the normalised input
  std::size_t length = 0;
};

// Segments in text order. Text outside fences is "left"; empty segments are
// dropped; a text whose only content is an empty fence comes back whole.
std::vector<MarkdownAlignSegment> split_markdown_align_blocks(std::string_view text);

// `normalized` must already have LF line breaks only.
std::vector<MarkdownAlignSpan> markdown_align_spans(std::string_view normalized);

// Line tests of the fences: ":::left" (with trailing spaces or tabs) opens,
// ":::" closes. `line` holds no LF.
std::optional<MarkdownAlign> markdown_align_open_line(std::string_view line);
bool markdown_align_close_line(std::string_view line);

MarkdownAlign markdown_align_from_word(std::string_view word);
std::string_view markdown_align_word(MarkdownAlign align);

}  // namespace app
