/*
 * Checks what the Markdown toolbar commands do to a text and where they leave the caret. Each case
 * is a pair of marked strings, which unmark splits into plain text and offsets before the command
 * runs on them. The parameterized test compares the resulting text and caret, then runs the
 * command again with the selection reversed. Small builders fill just the values a command needs.
 * Two further tests call the table and wrap functions directly, for size limits, clamping and the
 * region they report.
 */
#include "app/helpers/utils/markdown/markdown_commands.h"

#include <gtest/gtest.h>

#include "app/helpers/utils/markdown/markdown_wrap.h"

namespace app {
namespace {

// "^" in `before` marks the selection (one mark: a caret) and in `after` the
// caret the command leaves.
struct CommandCase {
  MarkdownType type;
  const char* before;
  const char* after;
  // Left empty for commands that need no input, and also to check the defaults: a link then takes
  // both label and address from the selection, and a table gets three rows and columns.
  MarkdownCommandValues values = {};
};

// The text needs at least one mark, as erasing at npos throws. The second offset is found after
// the first mark is gone, so both fit the cleaned text: "a ^word^ b" gives "a word b", 2 and 6.
std::tuple<std::string, std::size_t, std::size_t> unmark(std::string text) {
  const std::size_t a = text.find('^');
  text.erase(a, 1);
  std::size_t b = text.find('^');
  if (b == std::string::npos) {
    b = a;
  } else {
    text.erase(b, 1);
  }
  return {text, a, b};
}

class MarkdownCommand : public testing::TestWithParam<CommandCase> {};

TEST_P(MarkdownCommand, EditsTheSelection) {
  const CommandCase& c = GetParam();
  auto [text, start, end] = unmark(c.before);
  // The expected text has a single mark, so the third value merely repeats the caret.
  auto [expected, caret, ignored] = unmark(c.after);
  const MarkdownCommandEdit edit = apply_markdown_command(c.type, text, start, end, c.values);
  EXPECT_EQ(edit.text, expected) << c.before;
  EXPECT_EQ(edit.caret, caret) << c.before;
  // The selection may be given in either order.
  EXPECT_EQ(apply_markdown_command(c.type, text, end, start, c.values), edit);
}

// Levels past six are cut to six: heading(9) gives "######".
MarkdownCommandValues heading(int level) {
  MarkdownCommandValues v;
  v.title_size = level;
  return v;
}
MarkdownCommandValues link(const char* address, const char* label) {
  MarkdownCommandValues v;
  v.link = address;
  v.selected_text = label;
  return v;
}
MarkdownCommandValues table(int rows, int cols) {
  MarkdownCommandValues v;
  v.table_rows = rows;
  v.table_cols = cols;
  return v;
}
MarkdownCommandValues color(const char* hex) {
  MarkdownCommandValues v;
  v.color_hex = hex;
  return v;
}
MarkdownCommandValues size(double px) {
  MarkdownCommandValues v;
  v.font_size = px;
  return v;
}

using T = MarkdownType;
// Some rules are visible only by comparing cases. Restyling a selected span replaces its own
// property and keeps the others, so a new color leaves font-size:18px alone. Hex colors come out
// in upper case, and a color such as "red" changes nothing. Alignment takes in whole lines even
// for a bare caret, and renames an existing fence instead of nesting a second one.
INSTANTIATE_TEST_SUITE_P(
    Toolbar, MarkdownCommand,
    testing::Values(
        CommandCase{T::bold, "a ^", "a **^**"}, CommandCase{T::bold, "a ^word^ b", "a **word**^ b"},
        CommandCase{T::italic, "^x^", "_x_^"}, CommandCase{T::italic, "^", "_^_"},
        CommandCase{T::strikethrough, "^", "~~^~~"}, CommandCase{T::strikethrough, "^no^", "~~no~~^"},
        CommandCase{T::code, "^", "```^```"}, CommandCase{T::code, "^a\nb^", "```a\nb```^"},
        CommandCase{T::image, "^", "![^]()"}, CommandCase{T::image, "^p.png^", "![p.png](p.png)^"},
        CommandCase{T::list, "^one\ntwo^", "* one\n* two^"}, CommandCase{T::blockquote, "^", "> ^"},
        CommandCase{T::blockquote, "^a\nb^", "> a\n> b^"},
        CommandCase{T::separator, "^text^", "\n------\ntext^"},
        CommandCase{T::heading, "ab^cd", "ab### ^cd", heading(3)},
        CommandCase{T::heading, "^x^", "###### x^", heading(9)},
        CommandCase{T::link, "see ^here^", "see [here](https://a.example)^",
                    link("https://a.example", "here")},
        CommandCase{T::link, "^", "[word]()^", link("", "word")},
        CommandCase{T::link, "^site^", "[site](site)^"},
        CommandCase{
            T::table, "^",
            "| Header 1 | Header 2 | Header 3 |\n| --- | --- | --- |\n| Cell 2:1 | Cell 2:2 | Cell 2:3 |\n"
            "| Cell 3:1 | Cell 3:2 | Cell 3:3 ^|\n"},
        CommandCase{T::table, "^a | b\nc^", "| a | b |\n| --- | --- |\n| c | Cell 2:2 |\n^", table(2, 2)},
        CommandCase{T::color, "say ^hi^ now", "say <span style=\"color:#DC3545\">hi^</span> now",
                    color("#dc3545")},
        CommandCase{T::color, "^<span style=\"color:#1E88E5;font-size:18px\">hi</span>^",
                    "<span style=\"color:#DC3545;font-size:18px\">hi^</span>", color("#DC3545")},
        CommandCase{T::fontSize, "^<span style=\"color:#1E88E5\">hi</span>^",
                    "<span style=\"color:#1E88E5;font-size:22px\">hi^</span>", size(22)},
        CommandCase{T::color, "^hi^", "hi^", color("red")},
        CommandCase{T::alignCenter, ":::left\nA^\n:::", ":::center\nA^\n:::"},
        CommandCase{T::alignRight, "a\nb^b\nc", "a\n:::right\nbb^\n:::\nc"},
        CommandCase{T::alignLeft, ":::center\nA\n:::\nplain^", ":::center\nA\n:::\n:::left\nplain^\n:::"},
        // A stray closing line further down does not pull earlier lines in.
        CommandCase{T::alignLeft,
                    ":::center\nA\n:::\npl^ain\n:::", ":::center\nA\n:::\n:::left\nplain^\n:::\n:::"},
        CommandCase{T::alignRight, "^:::left\nA\n:::^", ":::right\nA^\n:::"},
        CommandCase{T::alignCenter, "^", ":::center\n^\n:::"}));

TEST(MarkdownTable, LimitsSize) {
  const std::string t = markdown_table(0, 100, "");
  // Zero rows are raised to one: the header line and the separator line make two line ends. The
  // 100 columns are cut to 20.
  EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), 2);
  EXPECT_NE(t.find("| Header 20 |\n"), std::string::npos);
  EXPECT_EQ(t.find("Header 21"), std::string::npos);
  const std::string tall = markdown_table(80, 1, "");
  // 80 rows are cut to 50, header included, and the separator line makes 51.
  EXPECT_EQ(std::count(tall.begin(), tall.end(), '\n'), 51);
}

TEST(MarkdownWrap, ClampsAndReportsTheRegion) {
  // Offsets inside a character move to its start: "é" stays whole.
  const MarkdownEditResult whole = wrap_markdown_style_span("#abc", 99, 20.0, 2, "héllo");
  EXPECT_EQ(whole.text, "h<span style=\"color:#AABBCC;font-size:20px\">éllo</span>");
  // The reported region covers the wrapped text without its tags.
  EXPECT_EQ(whole.text.substr(whole.selection_start, whole.selection_end - whole.selection_start), "éllo");
  const MarkdownEditResult fence = wrap_markdown_align(" Right ", 1, 1, "x\ny");
  EXPECT_EQ(fence.text, ":::right\nx\n:::\ny");
  EXPECT_EQ(fence.selection_start, 0u);
  // Unlike the span's region, this one includes the fence: 9 bytes for the opening line, 2 for "x"
  // and its line end, 3 for the closing colons.
  EXPECT_EQ(fence.selection_end, 14u);
  // An unknown alignment returns the text unchanged.
  EXPECT_EQ(wrap_markdown_align("middle", 1, 0, "x").text, "x");
}

}  // namespace
}  // namespace app
