/*
 * Checks the reading and writing of colours and font sizes in inline styles, and the splitting of
 * a text into aligned segments. Reading and writing share the same rules: a colour ends up as #
 * and six capital digits, a size is rounded to whole pixels and then has to lie within the limits,
 * and a value that breaks a rule is left out without spoiling the other one.
 */
#include "app/helpers/utils/markdown/markdown_style.h"

#include <gtest/gtest.h>

#include "app/helpers/utils/markdown/markdown_align.h"

namespace app {
namespace {

TEST(MarkdownColor, Normalises) {
  EXPECT_EQ(normalize_markdown_color_hex("#abc"), "#AABBCC");
  EXPECT_EQ(normalize_markdown_color_hex(" 1e88e5 "), "#1E88E5");
  // Three or six digits are accepted, with at most one hash in front: "#abcd" has four, "#1E88E5F"
  // has seven and "##abc" one hash too many.
  for (const char* bad : {"", "red", "#abcd", "#ggg", "##abc", "#1E88E5F"}) {
    EXPECT_EQ(normalize_markdown_color_hex(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(normalize_markdown_color_hex(std::nullopt), std::nullopt);
  // The digits fill the low 24 bits and the top byte is set to FF, which makes the colour opaque.
  EXPECT_EQ(markdown_color_value("#1e88e5"), 0xFF1E88E5u);
  EXPECT_EQ(markdown_color_value("blue"), std::nullopt);
}

TEST(MarkdownInlineStyleTest, Reads) {
  struct Case {
    const char* style;
    std::optional<std::string> color;
    std::optional<int> size;
  };
  // Rounding comes before the upper limit: 48.4 becomes 48 and passes while 49 does not. The last
  // declaration of a property counts even when it is invalid, so "color:#abc;color:nope" ends with
  // no colour.
  const Case cases[] = {
      {"color:#abc;font-size:17.6px", "#AABBCC", 18},
      {" COLOR : #123456 ; Font-Size: 12 ", "#123456", 12},
      {"font-size:9px", std::nullopt, std::nullopt},
      {"font-size:49px", std::nullopt, std::nullopt},
      {"font-size:48.4px", std::nullopt, 48},
      {"font-size:18PX", std::nullopt, std::nullopt},
      {"font-size:0x10", std::nullopt, std::nullopt},
      {"color:red", std::nullopt, std::nullopt},
      {"color:#abc;color:nope", std::nullopt, std::nullopt},
      {"font-size:20px;font-size:30px", std::nullopt, 30},
      {"color:#abc:x;background:#fff;;", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const MarkdownInlineStyle s = parse_markdown_inline_style(c.style);
    EXPECT_EQ(s.color_hex, c.color) << c.style;
    EXPECT_EQ(s.font_size, c.size) << c.style;
  }
}

TEST(MarkdownInlineStyleTest, Writes) {
  EXPECT_EQ(markdown_inline_style_attribute("#dc3545", 17.6), "color:#DC3545;font-size:18px");
  EXPECT_EQ(markdown_inline_style_attribute(std::nullopt, 14.0), "font-size:14px");
  // A size of 60 is out of range and drops out, leaving the colour without a trailing semicolon.
  // In the next line both values fail and the attribute is empty.
  EXPECT_EQ(markdown_inline_style_attribute("abc", 60.0), "color:#AABBCC");
  EXPECT_EQ(markdown_inline_style_attribute("red", 9.4), "");
}

TEST(MarkdownAlignBlocks, Splits) {
  using S = MarkdownAlignSegment;
  struct Case {
    const char* text;
    std::vector<S> expected;
  };
  // Empty lines next to a fence belong to no segment, so "Intro" and "Body" come out without them.
  // Windows line ends and blanks after the fence marks are accepted.
  const Case cases[] = {
      {"Intro\n\n:::center\nTitle\n:::\n\nBody", {{"left", "Intro"}, {"center", "Title"}, {"left", "Body"}}},
      {"a\r\n:::right \t\r\nR\r\n::: \r\nb", {{"left", "a"}, {"right", "R"}, {"left", "b"}}},
      // Capitals do not open a fence.
      {":::CENTER\nx\n:::", {{"left", ":::CENTER\nx\n:::"}}},
      // No content line: not a fence; an empty content line alone: raw text.
      {":::center\n:::", {{"left", ":::center\n:::"}}},
      {":::center\n\n:::", {{"left", ":::center\n\n:::"}}},
      {" \n\t\n ", {}},
      // Fences do not nest: the first closing line ends the fence.
      {":::left\n:::right\nx\n:::\ny\n:::", {{"left", ":::right\nx"}, {"left", "y\n:::"}}},
      // A closing line right after the opening line is content.
      {":::center\n:::\nx\n:::", {{"center", ":::\nx"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_markdown_align_blocks(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace app
