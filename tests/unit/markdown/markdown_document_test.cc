/*
 * Checks the markdown parser by flattening the tree it returns into one string and comparing that
 * with a literal. The outline overloads call one another: a list of blocks goes item by item to
 * the single-block version, which recurses into child blocks or hands its inlines to the inline
 * versions. The parameterised cases push one snippet each along that path, while the later tests
 * walk the tree directly to look at nesting depth, alignment segments and task numbers.
 */
#include "app/helpers/utils/markdown/markdown_document.h"

#include <gtest/gtest.h>

#include "app/helpers/utils/markdown/markdown_body.h"
#include "app/helpers/utils/markdown/markdown_html.h"

namespace app {
namespace {

using BK = MarkdownBlockKind;
using IK = MarkdownInlineKind;

// A compact outline of a document: blocks as "kind[...]" and inlines as
// "kind(...)" with their texts, so each case states the whole tree in one line.
std::string outline(const std::vector<MarkdownInline>& inlines);

// Text and code are quoted so that blanks at their ends show up in a comparison. An image prints
// its address alone, so a case with an image says nothing about its alternative text.
std::string outline(const MarkdownInline& i) {
  switch (i.kind) {
    case IK::text:
      return "'" + i.text + "'";
    case IK::soft_break:
      return "~";
    case IK::line_break:
      return "BR";
    case IK::code:
      return "code'" + i.text + "'";
    case IK::emphasis:
      return "em(" + outline(i.children) + ")";
    case IK::strong:
      return "strong(" + outline(i.children) + ")";
    case IK::strike:
      return "del(" + outline(i.children) + ")";
    case IK::link:
      return "a<" + i.href + ">(" + outline(i.children) + ")";
    case IK::image:
      return "img<" + i.href + ">";
    case IK::styled_span:
      // An unset colour or size prints as nothing but the comma stays: a size of 12 alone gives
      // span<,12>, and a span whose style was refused gives span<,>.
      return "span<" + i.style.color_hex.value_or("") + "," +
             (i.style.font_size ? std::to_string(*i.style.font_size) : "") + ">(" + outline(i.children) + ")";
  }
  // Reached when the kind matches none of the cases above, so a new kind shows up as a question
  // mark in the failing comparison.
  return "?";
}

std::string outline(const std::vector<MarkdownInline>& inlines) {
  std::string out;
  // The blank goes in once something is written. An item outlines to at least one character, so n
  // items are parted by n - 1 blanks.
  for (const MarkdownInline& i : inlines) out += (out.empty() ? "" : " ") + outline(i);
  return out;
}

// Declared ahead because the single-block version below recurses into child blocks through it.
std::string outline(const std::vector<MarkdownBlock>& blocks);

std::string outline(const MarkdownBlock& b) {
  // Worked out before the switch for the container kinds. Paragraphs, headings and table cells
  // print their inlines instead, so child blocks on one of those would not appear in the outline.
  const std::string kids = outline(b.children);
  switch (b.kind) {
    case BK::paragraph:
      return "p[" + outline(b.inlines) + "]";
    case BK::heading:
      return "h" + std::to_string(b.level) + "[" + outline(b.inlines) + "]";
    case BK::quote:
      return "quote[" + kids + "]";
    case BK::bullet_list:
      return "ul[" + kids + "]";
    case BK::ordered_list:
      // The first number is part of the outline: "3. c" must give ol3, not a list that starts
      // again at 1.
      return "ol" + std::to_string(b.start) + "[" + kids + "]";
    case BK::list_item:
      // The task field is optional, and its presence is what tells a check box item from a plain
      // one; only then is checked read.
      return std::string(b.task ? (b.task->checked ? "task-x" : "task-o") : "li") + "[" + kids + "]";
    case BK::code_block:
      return "pre'" + b.text + "'";
    case BK::rule:
      return "hr";
    case BK::table:
      return "table[" + kids + "]";
    case BK::table_row:
      return std::string(b.header ? "th" : "tr") + "[" + kids + "]";
    case BK::table_cell: {
      // Indexed by the numeric value of cell_align, so the order here has to follow the
      // enumerators: unset, left, centre, right from 0. Reordering them would print wrong marks or
      // read past the array.
      const char* a[] = {"", "<", "^", ">"};
      return std::string("c") + a[static_cast<int>(b.cell_align)] + "[" + outline(b.inlines) + "]";
    }
  }
  return "?";
}

std::string outline(const std::vector<MarkdownBlock>& blocks) {
  std::string out;
  for (const MarkdownBlock& b : blocks) out += (out.empty() ? "" : " ") + outline(b);
  return out;
}

struct ParseCase {
  const char* markdown;
  const char* expected;
};

class MarkdownParse : public testing::TestWithParam<ParseCase> {};

TEST_P(MarkdownParse, BuildsTheTree) {
  // The snippet is added to the failure message because an outline alone does not tell which
  // source produced it.
  EXPECT_EQ(outline(parse_markdown_document(GetParam().markdown).blocks), GetParam().expected)
      << GetParam().markdown;
}

// The test names end in the position of the case, so a case put in the middle renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(
    Constructs, MarkdownParse,
    testing::Values(ParseCase{"# One\n###### Six", "h1['One'] h6['Six']"},
                    ParseCase{"a *b* **c** ~~d~~ `e`\nf  \ng",
                              "p['a ' em('b') ' ' strong('c') ' ' del('d') ' ' code'e' ~ 'f' BR 'g']"},
                    ParseCase{"[x](https://a.example \"t\") <https://b.example> www.c.example",
                              "p[a<https://a.example>('x') ' ' a<https://b.example>('https://b.example') ' ' "
                              "a<http://www.c.example>('www.c.example')]"},
                    ParseCase{"![alt](i.png) [![in](j.png)](http://k)",
                              "p[img<i.png> ' ' a<http://k>(img<j.png>)]"},
                    ParseCase{"> q\n>\n> > deeper", "quote[p['q'] quote[p['deeper']]]"},
                    ParseCase{"- a\n  - b\n3. c", "ul[li[p['a'] ul[li[p['b']]]]] ol3[li[p['c']]]"},
                    ParseCase{"- [ ] open\n- [x] done\n* plain",
                              "ul[task-o[p['open']] task-x[p['done']]] ul[li[p['plain']]]"},
                    ParseCase{"```js\nx < 1\n```\n\n    indented", "pre'x < 1' pre'indented'"},
                    ParseCase{"a\n\n---\n\n***", "p['a'] hr hr"},
                    ParseCase{"| h | c | r |\n|:--|:-:|--:|\n| 1 | *2* | 3 |",
                              "table[th[c<['h'] c^['c'] c>['r']] tr[c<['1'] c^[em('2')] c>['3']]]"},
                    // Entities are decoded; text that looks like a tag but is escaped stays text.
                    ParseCase{"AT&amp;T &#233; &copy; \\<b>", "p['AT&T é © <b>']"},
                    // Styled spans wrap what lies between their tags, emphasis included.
                    ParseCase{"a <span style=\"color:#f00;font-size:20px\">red **b**</span> c",
                              "p['a ' span<#FF0000,20>('red ' strong('b')) ' c']"},
                    ParseCase{"<span style=\"color:nope\">x</span>", "p[span<,>('x')]"},
                    // An unclosed span ends with the paragraph; a stray closing tag shows nothing.
                    ParseCase{"<span style=\"color:#00f\">x\n\ny</span>", "p[span<#0000FF,>('x')] p['y']"},
                    // Other inline tags: the known ones map, the rest give their text.
                    ParseCase{"<b>b</b> <em>e</em> <u>u</u> x<br>y <a href=\"http://l\">l</a>",
                              "p[strong('b') ' ' em('e') ' u x' BR 'y ' a<http://l>('l')]"},
                    // HTML blocks become blocks.
                    ParseCase{"<table><tr><th>H</th></tr><tr><td align=\"right\">v</td></tr></table>",
                              "table[th[c['H']] tr[c>['v']]]"},
                    ParseCase{"<div>\n<p>para <span style=\"font-size:12px\">s</span></p>\n</div>",
                              "p['para ' span<,12>('s')]"}));

TEST(MarkdownParseLimits, DeepNestingIsFlattened) {
  // Taken literally, each mark opens a quote inside the one before, which would make a tree 5000
  // levels deep and a recursion just as deep for whoever walks it.
  const std::string quotes(5000, '>');
  const MarkdownDocument doc = parse_markdown_document(quotes + " deep");
  int depth = 0;
  // Follows the first child down to a block without children and counts the steps, so b ends on
  // the innermost paragraph. Using at(0) turns an empty document into an exception instead of an
  // invalid pointer.
  const MarkdownBlock* b = &doc.blocks.at(0);
  while (!b->children.empty()) b = &b->children.front(), ++depth;
  EXPECT_LT(depth, 30);
  // Limiting the depth must not cost any text: the word behind the marks is still there.
  EXPECT_EQ(markdown_inline_text(b->inlines), "deep");

  std::string tags;
  // None of these tags is closed. What is asked here is that the parser comes back with something,
  // not what shape the result has.
  for (int i = 0; i < 3000; ++i) tags += "<i>";
  EXPECT_FALSE(parse_html_inlines(tags + "x").empty());
  EXPECT_FALSE(parse_markdown_document(std::string(20000, '*') + "x").blocks.empty());
}

TEST(MarkdownBodyTest, SegmentsAndTaskNumbers) {
  MarkdownBody body = parse_markdown_body("- [ ] a\n\n:::right\n- [x] b\n- [ ] c\n:::\n\nend");
  // The list before the fence, the fenced list and the closing "end" make the three segments.
  ASSERT_EQ(body.segments.size(), 3u);
  EXPECT_EQ(body.segments[1].align, MarkdownAlign::right);
  std::vector<int> numbers;
  for (auto& s : body.segments) {
    for (MarkdownBlock* t : markdown_task_items(s.document)) numbers.push_back(t->task->number);
  }
  // Numbering runs through the whole body: "a" is 0, and the fenced "b" and "c" go on with 1 and 2
  // although they belong to another list in another document.
  EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2}));
  // Blank input gives no segment at all rather than one empty segment.
  EXPECT_TRUE(parse_markdown_body(" \n\t").segments.empty());
}

}  // namespace
}  // namespace app
