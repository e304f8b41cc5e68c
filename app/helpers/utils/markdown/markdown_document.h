// The parsed form of a markdown text: a tree of blocks holding inline runs,
// small enough for a renderer to walk without knowing the parser.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/helpers/utils/markdown/markdown_style.h"

namespace app {

enum class MarkdownInlineKind {
  text,         // `text`
  soft_break,   // a line break inside a paragraph (shown as a space)
  line_break,   // a hard line break
  code,         // inline code, `text`
  emphasis,     // children
  strong,       // children
  strike,       // children
  link,         // `href`, children
  image,        // `href` is the source, children the description; never shown
  styled_span,  // `style`, children
};

struct MarkdownInline {
  MarkdownInlineKind kind = MarkdownInlineKind::text;
  std::string text;
  std::string href;
  MarkdownInlineStyle style;
  std::vector<MarkdownInline> children;
};

enum class MarkdownBlockKind {
  paragraph,     // inlines
  heading,       // `level`, inlines
  quote,         // children
  bullet_list,   // children: list_item
  ordered_list,  // `start`, children: list_item
  list_item,     // children; `task` for task items
  code_block,    // `text`
  rule,
  table,       // children: table_row
  table_row,   // `header`, children: table_cell
  table_cell,  // `cell_align`, inlines
};

enum class MarkdownCellAlign { none, left, center, right };

struct MarkdownTask {
  bool checked = false;
  std::size_t marker_offset = 0;  // of "[" in the parsed text
  int number = -1;                // among all task items of a body, from 0
};

struct MarkdownBlock {
  MarkdownBlockKind kind = MarkdownBlockKind::paragraph;
  int level = 0;       // heading: 1..6
  unsigned start = 1;  // ordered list: first number
  bool header = false;
  MarkdownCellAlign cell_align = MarkdownCellAlign::none;
  std::optional<MarkdownTask> task;
  std::string text;
  std::vector<MarkdownInline> inlines;
  std::vector<MarkdownBlock> children;
};

struct MarkdownDocument {
  std::vector<MarkdownBlock> blocks;
};

// Parses GitHub Flavored Markdown (tables, strike-through, task lists,
// autolinks) with inline HTML: adjacent text, entities and tags form one run
// that is read as an HTML fragment, and the styled spans the editor writes
// become styled_span nodes around whatever lies between their tags.
// Nesting deeper than a fixed limit is flattened into the deepest level.
MarkdownDocument parse_markdown_document(std::string_view markdown);

// Task items of a document in document order (depth first).
std::vector<MarkdownBlock*> markdown_task_items(MarkdownDocument& document);

// The text a run of inlines shows, without formatting (for tests and
// accessibility names).
std::string markdown_inline_text(const std::vector<MarkdownInline>& inlines);

}  // namespace app
