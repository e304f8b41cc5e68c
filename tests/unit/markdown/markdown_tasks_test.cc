#include <gtest/gtest.h>

#include "app/helpers/utils/markdown/markdown_body.h"

namespace app {
namespace {

using Positions = std::vector<std::size_t>;

TEST(MarkdownTasks, Positions) {
  struct Case {
    const char* text;
    Positions expected;
  };
  const Case cases[] = {
      {"- [ ] a\n> * [x] b", {2, 12}},
      {"1) [X] done\n-[ ] no", {3}},
      {"+ [ ] a\n\n   10. [x] b", {2, 16}},
      // Look-alike lines inside code are not check boxes.
      {"```\n- [ ] no\n```\n- [ ] yes", {19}},
      {"~~~md\n* [x] no\n~~~\n\n    - [ ] no\n\n- [x] yes", {36}},
      {"<div>\n- [ ] no\n</div>\n\n- [ ] yes", {25}},
      // Numbers run across alignment fences, offsets are in the original text.
      {"- [ ] a\r\n\r\n:::center\r\n- [ ] b\r\n:::\r\n- [x] c", {2, 24, 38}},
  };
  for (const Case& c : cases) EXPECT_EQ(markdown_task_list_marker_positions(c.text), c.expected) << c.text;
}

TEST(MarkdownTasks, Toggles) {
  const std::string text = "- [ ] a\n> * [x] b";
  EXPECT_EQ(toggle_markdown_task_list(text, 0), "- [x] a\n> * [x] b");
  EXPECT_EQ(toggle_markdown_task_list(text, 1), "- [ ] a\n> * [ ] b");
  EXPECT_EQ(toggle_markdown_task_list(text, 2), std::nullopt);
  EXPECT_EQ(toggle_markdown_task_list("- [X] a", 0), "- [ ] a");
  EXPECT_EQ(toggle_markdown_task_list("no tasks", 0), std::nullopt);
}

TEST(MarkdownTasks, TickingAfterCodeFlipsTheRightLine) {
  // The renderer shows two boxes; box 1 is the "second" line, never the
  // look-alike line in the code block.
  const std::string text = "- [ ] first\n\n```\n- [ ] code\n```\n\n:::center\n- [ ] second\n:::";
  MarkdownBody body = parse_markdown_body(text);
  ASSERT_EQ(body.task_marker_positions.size(), 2u);
  ASSERT_EQ(body.segments.size(), 2u);
  auto tasks = markdown_task_items(body.segments[1].document);
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0]->task->number, 1);
  EXPECT_EQ(toggle_markdown_task_list(text, 1),
            "- [ ] first\n\n```\n- [ ] code\n```\n\n:::center\n- [x] second\n:::");
}

}  // namespace
}  // namespace app
