// The formatting commands of the markdown input as pure functions over the
// text and its selection. Offsets are byte offsets into UTF-8 text.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace app {

enum class MarkdownType {
  bold,
  italic,
  strikethrough,
  link,
  heading,
  list,
  code,
  blockquote,
  separator,
  image,
  table,
  alignLeft,
  alignCenter,
  alignRight,
  color,
  fontSize,
};

// The toolbar of the markdown editor, in its order (heading before link).
inline constexpr std::array<MarkdownType, 16> kMarkdownEditorCommands{
    MarkdownType::bold,        MarkdownType::italic,     MarkdownType::strikethrough,
    MarkdownType::heading,     MarkdownType::link,       MarkdownType::list,
    MarkdownType::code,        MarkdownType::blockquote, MarkdownType::separator,
    MarkdownType::image,       MarkdownType::table,      MarkdownType::alignLeft,
    MarkdownType::alignCenter, MarkdownType::alignRight, MarkdownType::color,
    MarkdownType::fontSize,
};

// Values some commands ask for before they run.
struct MarkdownCommandValues {
  std::optional<std::string> color_hex;
  std::optional<double> font_size;
  std::optional<std::string> link;
  std::optional<std::string> selected_text;  // replaces the selection's text
  int table_rows = 3;                        // the header row included
  int table_cols = 3;
  int title_size = 1;
};

struct ResultMarkdown {
  std::string text;
  std::size_t inserted_length = 0;
  std::size_t cursor_backoff = 0;  // caret moves back this far when nothing was selected
  // Where the caret goes when the command fixes it itself (spans, fences).
  std::optional<std::size_t> caret;
};

class FormatMarkdown {
 public:
  static ResultMarkdown convert_to_markdown(MarkdownType type, std::string_view text,
                                            std::size_t selection_start, std::size_t selection_end,
                                            const MarkdownCommandValues& values = {});
};

// A table of `rows` lines (the header included) and `cols` columns; cells
// come from the lines and "|"-separated pieces of `source` when it is not
// blank, else "Header c" and "Cell r:c".
std::string markdown_table(int rows, int cols, std::string_view source);

struct MarkdownCommandEdit {
  std::string text;
  std::size_t caret = 0;  // collapsed selection in the new text
  bool operator==(const MarkdownCommandEdit&) const = default;
};

// Applies a toolbar command to the selection (in either order) and places
// the caret: after the inserted text, or inside the markers when nothing was
// selected; inside the span after a colour or size; at the end of the fence's
// content after an alignment.
MarkdownCommandEdit apply_markdown_command(MarkdownType type, std::string_view text, std::size_t selection_a,
                                           std::size_t selection_b, const MarkdownCommandValues& values = {});

}  // namespace app
