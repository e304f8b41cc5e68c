/*
 * Builds Markdown bodies as real GTK widgets and checks what ends up in their segments, text
 * buffers, check boxes, tables and rules. One long sample goes through rendering, callbacks, link
 * opening and an offscreen picture, while two short tests cover bodies without callbacks and
 * bodies rebuilt by their own callback. Check boxes are numbered from zero across the whole text,
 * and that number is what ties a widget to its source line.
 */
#include "app/helpers/utils/markdown/markdown_body.h"

#include <gtest/gtest.h>
#include <gtkmm/offscreenwindow.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/helpers/widgets/markdown/broadcast_markdown_body.h"
#include "tests/support/main_loop.h"

namespace app {
namespace {

using namespace std::chrono_literals;

// Every construct of the dialect, in three alignment segments.
constexpr const char* kSample = R"md(# Heading one
## Heading two
Text with *emphasis*, **strong**, ~~struck~~, `code`, AT&amp;T and \<b>not bold\</b>.
A [safe link](https://example.com/page), a [bad link](javascript:alert(1)), <https://auto.example> and ![hidden image](pic.png).
Styled: <span style="color:#DC3545;font-size:22px">red **22 px**</span> and <span style="color:red">named colour</span>.

- bullet one
  - nested bullet
3. third
4. fourth

- [ ] open task
- [x] done task

> A quote with **bold** text
> > nested quote

```
- [ ] not a task, code
fn main() {}
```

---

| Left | Centre | Right |
|:-----|:------:|------:|
| a | *b* | [c](mailto:c@example.com) |
| long cell text that is wider | x | 1 |

:::center
### Centred title
- [ ] centred task
:::

:::right
Right-aligned line
:::

<table><tr><th>HTML</th><th>table</th></tr><tr><td>1</td><td>2</td></tr></table>
)md";

// Sums over the segments because each one holds just its own boxes.
int count_check_boxes(const BroadcastMarkdownBody& body) {
  int n = 0;
  for (const auto* s : body.segments()) n += static_cast<int>(s->task_check_boxes().size());
  return n;
}

// Passing true includes invisible characters, so text merely hidden by a tag would still be found.
std::string text_of(MarkdownSegmentView& view) {
  return view.get_buffer()->get_text(true);
}

// Returns the start of the first match from the top of the buffer, so a needle should be unique.
// The check is EXPECT because ASSERT cannot be used in a function that returns a value.
Gtk::TextIter find(MarkdownSegmentView& view, const char* needle) {
  Gtk::TextIter match_start;
  Gtk::TextIter match_end;
  const bool found =
      view.get_buffer()->begin().forward_search(needle, Gtk::TEXT_SEARCH_TEXT_ONLY, match_start, match_end);
  EXPECT_TRUE(found) << needle;
  return match_start;
}

TEST(BroadcastMarkdownBodyTest, RendersEveryConstruct) {
  std::vector<int> toggled;
  std::vector<std::string> opened;
  // The lambdas hold references, so both vectors are declared before the body and outlive it.
  MarkdownBodyCallbacks callbacks{[&](int n) { toggled.push_back(n); },
                                  [&](const std::string& url) { opened.push_back(url); }};
  Gtk::OffscreenWindow window;
  Gtk::Box frame(Gtk::ORIENTATION_VERTICAL);
  // The width is a minimum and -1 leaves the height to the content, which the height checks below
  // rely on.
  frame.set_size_request(640, -1);
  frame.set_border_width(12);
  BroadcastMarkdownBody body(kSample, callbacks);
  frame.pack_start(body, Gtk::PACK_SHRINK);
  window.add(frame);
  window.show_all();

  ASSERT_EQ(body.segments().size(), 4u);  // left, center, right, left
  // This reference stays usable throughout because the toggle callback here only records numbers
  // and never rebuilds the body.
  MarkdownSegmentView& main = *body.segments()[0];
  EXPECT_EQ(main.get_justification(), Gtk::JUSTIFY_LEFT);
  EXPECT_EQ(body.segments()[1]->get_justification(), Gtk::JUSTIFY_CENTER);
  EXPECT_EQ(body.segments()[2]->get_justification(), Gtk::JUSTIFY_RIGHT);

  // The code block's look-alike line is not a check box.
  EXPECT_EQ(count_check_boxes(body), 3);
  ASSERT_EQ(main.task_check_boxes().size(), 2u);
  EXPECT_FALSE(main.task_check_boxes()[0]->get_active());
  EXPECT_TRUE(main.task_check_boxes()[1]->get_active());
  EXPECT_TRUE(main.task_check_boxes()[0]->is_sensitive());
  EXPECT_EQ(main.tables().size(), 1u);
  EXPECT_EQ(body.segments()[3]->tables().size(), 1u);
  EXPECT_EQ(main.rules().size(), 1u);

  const std::string text = text_of(main);
  // These cover decoded entities, escaped tags, styled spans joined with nested bold, and a list
  // that keeps its written start number, followed by a no-break space.
  for (const char* shown : {"Heading one", "emphasis", "AT&T", "<b>not bold</b>", "safe link", "red 22 px",
                            "nested quote", "fn main() {}", "bullet one", "3.\u00A0third"}) {
    EXPECT_NE(text.find(shown), std::string::npos) << shown;
  }
  for (const char* hidden : {"hidden image", "<span", "**", "https://example.com/page"}) {
    EXPECT_EQ(text.find(hidden), std::string::npos) << hidden;
  }

  // Ticking the centred box reports its number across the whole text.
  body.segments()[1]->task_check_boxes()[0]->set_active(true);
  // The first segment holds boxes 0 and 1 and the code line takes no number, so the centred box is
  // 2.
  EXPECT_EQ(toggled, std::vector<int>{2});

  MarkdownSegmentView& view = *body.segments()[0];
  EXPECT_TRUE(view.open_link_at(find(view, "safe link")));
  // The label of the javascript: link is still in the buffer, but nothing opens, just as for plain
  // text.
  EXPECT_FALSE(view.open_link_at(find(view, "bad link")));
  EXPECT_FALSE(view.open_link_at(find(view, "Heading one")));
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/page"});

  // Let the text lay out and the tables and rules take the width, then keep
  // a picture of the result.
  // The text views validate their lines in idle steps, so the window grows
  // over several turns of the loop; a busy machine needs more of them.
  ASSERT_TRUE(test::run_until([&] {
    // The pixbuf can be null until the window has been drawn.
    auto shown = window.get_pixbuf();
    return shown && shown->get_height() > 600;
  })) << "the whole text laid out";
  // Passing 600 pixels does not prove that layout has settled, so the loop runs a little longer
  // before the final picture.
  test::pump_for(200ms);
  auto pixbuf = window.get_pixbuf();
  ASSERT_TRUE(pixbuf);
  EXPECT_GE(pixbuf->get_width(), 640);
  EXPECT_GT(pixbuf->get_height(), 600);
  EXPECT_LE(main.tables()[0]->get_allocated_width(), main.get_allocated_width());
  pixbuf->save(QUENLO_MARKDOWN_PNG, "png");
  EXPECT_TRUE(std::filesystem::exists(QUENLO_MARKDOWN_PNG));
}

TEST(BroadcastMarkdownBodyTest, ReadOnlyBoxesAndEmptyText) {
  BroadcastMarkdownBody body("- [x] a");
  ASSERT_EQ(count_check_boxes(body), 1);
  EXPECT_FALSE(body.segments()[0]->task_check_boxes()[0]->is_sensitive());

  // Whitespace alone gives no segments, and the widgets of the previous text must leave the
  // container too.
  body.set_markdown(" \n\t ");
  EXPECT_TRUE(body.segments().empty());
  EXPECT_TRUE(body.get_children().empty());

  // The byte FF is never valid in UTF-8 and becomes one replacement character; the space after it
  // also ends the hex escape.
  body.set_markdown("plain \xFF text");
  ASSERT_EQ(body.segments().size(), 1u);
  EXPECT_EQ(text_of(*body.segments()[0]), "plain \uFFFD text");
}

// The editor's way: ticking a box rewrites the text and rebuilds the body
// from inside the box's own signal.
TEST(BroadcastMarkdownBodyTest, RebuildFromTheToggleCallback) {
  std::string text = "- [ ] a\n\n```\n- [ ] code\n```\n\n:::center\n- [ ] b\n:::";
  // Declared before it is filled so that the lambda can capture it by reference.
  std::unique_ptr<BroadcastMarkdownBody> body;
  body = std::make_unique<BroadcastMarkdownBody>(text, MarkdownBodyCallbacks{[&](int n) {
                                                   if (auto toggled = toggle_markdown_task_list(text, n)) {
                                                     text = *toggled;
                                                     body->set_markdown(text);
                                                   }
                                                 }});
  // Box a is 0 and the code line is skipped, so this reports 1 and the rewrite must change the
  // line of b.
  body->segments()[1]->task_check_boxes()[0]->set_active(true);
  EXPECT_EQ(text, "- [ ] a\n\n```\n- [ ] code\n```\n\n:::center\n- [x] b\n:::");
  ASSERT_EQ(body->segments().size(), 2u);
  EXPECT_TRUE(body->segments()[1]->task_check_boxes()[0]->get_active());
  // The box is fetched again from the body, since the rebuild replaced the earlier segments.
  body->segments()[0]->task_check_boxes()[0]->set_active(true);
  EXPECT_EQ(text, "- [x] a\n\n```\n- [ ] code\n```\n\n:::center\n- [x] b\n:::");
}

}  // namespace
}  // namespace app
