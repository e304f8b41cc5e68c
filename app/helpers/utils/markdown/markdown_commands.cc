/*
 * Applies a formatting command to a selection by building replacement text and working out where
 * the caret goes. apply_markdown_command orders the selection and calls convert_to_markdown, which
 * either delegates to the wrap helpers (alignment, colour, size) or builds the inserted text
 * itself. Wrapped results carry a fixed caret; the others carry an inserted length and a backoff,
 * from which apply_markdown_command computes the caret.
 */
#include "app/helpers/utils/markdown/markdown_commands.h"

#include <algorithm>
#include <vector>

#include "app/helpers/utils/markdown/markdown_text.h"
#include "app/helpers/utils/markdown/markdown_wrap.h"

namespace app {
namespace {

constexpr int kMaxTableRows = 50;
constexpr int kMaxTableCols = 20;
// Its length is what the alignment commands subtract from the end of the edit to put the caret
// before the closing line.
constexpr std::string_view kFenceClose = "\n:::";

std::string prefix_lines(std::string_view selected, std::string_view prefix) {
  std::vector<std::string> lines;
  for (std::string_view line : markdown_text::split(selected, '\n'))
    lines.push_back(std::string(prefix) + std::string(line));
  return markdown_text::join(lines, "\n");
}

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// The backoff is zero because the explicit caret takes precedence over it in
// apply_markdown_command.
ResultMarkdown from_edit(const MarkdownEditResult& edit, std::size_t caret) {
  return {edit.text, edit.selection_end - edit.selection_start, 0, caret};
}

}  // namespace

// Sizes outside the limits are clamped, not rejected, so 0 rows still gives a header. The
// delimiter line is extra: rows = 3 produces four lines.
std::string markdown_table(int rows, int cols, std::string_view source) {
  rows = std::clamp(rows, 1, kMaxTableRows);
  cols = std::clamp(cols, 1, kMaxTableCols);
  std::vector<std::string_view> source_lines;
  if (!markdown_text::is_blank(source))
    source_lines = markdown_text::split(markdown_text::trim(source), '\n');
  // Falls back to a placeholder when the source has no such line or too few pieces; r = 1, c = 0
  // then gives "Cell 2:1". The lines are views into source and are not copied until a cell is
  // built.
  auto cell = [&](int r, int c) -> std::string {
    if (static_cast<std::size_t>(r) < source_lines.size()) {
      std::vector<std::string_view> pieces;
      for (std::string_view p : markdown_text::split(source_lines[r], '|')) {
        // Blank pieces are skipped so that the outer bars of "| a | b |" add no columns: a is
        // column 0 and b is column 1.
        if (!markdown_text::is_blank(p)) pieces.push_back(p);
      }
      if (static_cast<std::size_t>(c) < pieces.size()) return std::string(markdown_text::trim(pieces[c]));
    }
    if (r == 0) return "Header " + std::to_string(c + 1);
    return "Cell " + std::to_string(r + 1) + ":" + std::to_string(c + 1);
  };
  auto row_line = [&](int r) {
    std::vector<std::string> cells;
    for (int c = 0; c < cols; ++c) cells.push_back(cell(r, c));
    return "| " + markdown_text::join(cells, " | ") + " |\n";
  };
  std::string out = row_line(0);
  out += "| " + markdown_text::join(std::vector<std::string>(cols, "---"), " | ") + " |\n";
  for (int r = 1; r < rows; ++r) out += row_line(r);
  return out;
}

ResultMarkdown FormatMarkdown::convert_to_markdown(MarkdownType type, std::string_view text,
                                                   std::size_t selection_start, std::size_t selection_end,
                                                   const MarkdownCommandValues& values) {
  std::size_t start = markdown_text::clamp_offset(text, selection_start);
  std::size_t end = markdown_text::clamp_offset(text, selection_end);
  // Ordering the offsets first keeps end - start from wrapping around, since both are unsigned.
  if (start > end) std::swap(start, end);
  const std::string_view sel = text.substr(start, end - start);
  // The override from values reaches the link and table commands; the other commands built below
  // use the selection itself.
  const std::string selected = values.selected_text.value_or(std::string(sel));

  switch (type) {
    case MarkdownType::alignLeft:
    case MarkdownType::alignCenter:
    case MarkdownType::alignRight: {
      const std::string_view word = type == MarkdownType::alignLeft     ? "left"
                                    : type == MarkdownType::alignCenter ? "center"
                                                                        : "right";
      const MarkdownEditResult edit = wrap_markdown_align(word, end, start, text);
      // The caret ends on the fence's last content line, where typing stays
      // inside the fence.
      return from_edit(edit, edit.selection_end - kFenceClose.size());
    }
    case MarkdownType::color:
    case MarkdownType::fontSize: {
      std::optional<std::string_view> color;
      if (values.color_hex) color = *values.color_hex;
      const MarkdownEditResult edit = wrap_markdown_style_span(color, end, values.font_size, start, text);
      return from_edit(edit, edit.selection_end);
    }
    // The remaining commands fall through to the second switch, which shares one splice at the
    // end.
    default:
      break;
  }

  std::string inserted;
  // Bytes from the end of the inserted text back to the spot for typing, used when the selection
  // is empty. For bold, "****" is 4 long, and backing off 2 lands between the marker pairs.
  std::size_t backoff = 0;
  switch (type) {
    case MarkdownType::bold:
      inserted = "**" + std::string(sel) + "**";
      backoff = 2;
      break;
    case MarkdownType::italic:
      inserted = "_" + std::string(sel) + "_";
      backoff = 1;
      break;
    case MarkdownType::strikethrough:
      inserted = "~~" + std::string(sel) + "~~";
      backoff = 2;
      break;
    case MarkdownType::link:
      // Without a link value the selected text serves as both label and target.
      inserted = "[" + selected + "](" + values.link.value_or(selected) + ")";
      break;
    case MarkdownType::heading:
      // Markdown headings have one to six markers.
      inserted = repeat("#", std::clamp(values.title_size, 1, 6)) + " " + std::string(sel);
      break;
    case MarkdownType::list:
      inserted = prefix_lines(sel, "* ");
      break;
    case MarkdownType::code:
      inserted = "```" + std::string(sel) + "```";
      backoff = 3;
      break;
    case MarkdownType::blockquote:
      inserted = prefix_lines(sel, "> ");
      break;
    case MarkdownType::separator:
      inserted = "\n------\n" + std::string(sel);
      break;
    case MarkdownType::image:
      inserted = "![" + std::string(sel) + "](" + std::string(sel) + ")";
      // With nothing selected the text is "![]()", 5 bytes, so a backoff of 3 puts the caret at 2,
      // between the square brackets.
      backoff = 3;
      break;
    case MarkdownType::table:
      inserted = markdown_table(values.table_rows, values.table_cols, selected);
      // Steps back over the closing "|" and the line break, into the last cell.
      backoff = 2;
      break;
    default:
      break;
  }
  std::string out(text.substr(0, start));
  out += inserted;
  out += text.substr(end);
  return {std::move(out), inserted.size(), backoff, std::nullopt};
}

MarkdownCommandEdit apply_markdown_command(MarkdownType type, std::string_view text, std::size_t selection_a,
                                           std::size_t selection_b, const MarkdownCommandValues& values) {
  std::size_t start = markdown_text::clamp_offset(text, selection_a);
  std::size_t end = markdown_text::clamp_offset(text, selection_b);
  if (start > end) std::swap(start, end);
  ResultMarkdown result = FormatMarkdown::convert_to_markdown(type, text, start, end, values);
  std::size_t caret;
  if (result.caret) {
    caret = *result.caret;
  } else {
    caret = start + result.inserted_length;
    // Typing at offset 3 with bold gives 3 + 4 - 2 = 5. The min keeps the unsigned subtraction
    // from going below zero.
    if (start == end) caret -= std::min(caret, result.cursor_backoff);
  }
  caret = markdown_text::clamp_offset(result.text, caret);
  return {std::move(result.text), caret};
}

}  // namespace app
