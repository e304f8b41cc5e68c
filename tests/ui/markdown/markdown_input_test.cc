/*
 * Drives a markdown text input through its toolbar and checks the resulting text, caret and
 * overflow hints. The fixture gives the input a Gtk::TextBuffer and keeps a reference to it: a
 * test puts text and a selection there, clicks a toolbar control or calls apply, then reads the
 * outcome from the same buffer. Texts reported through the options callback collect in reported_.
 * Only the overflow test places the input in a window, because scroll ranges depend on an
 * allocated width.
 */
#include <gtest/gtest.h>
#include <gtkmm/offscreenwindow.h>

#include <algorithm>
#include <chrono>

#include "app/helpers/widgets/markdown/markdown_text_input.h"
#include "tests/support/main_loop.h"

namespace app {
namespace {

using namespace std::chrono_literals;

class MarkdownTextInputTest : public testing::Test {
 protected:
  MarkdownTextInputTest()
      : buffer_(Gtk::TextBuffer::create()),
        input_(buffer_, MarkdownTextInputOptions{[this](const std::string& t) { reported_.push_back(t); }}) {}

  // Takes character offsets. The insert mark goes to start and the other side of the selection to
  // end, so start may lie after end for a backward selection; equal offsets leave a bare caret.
  void set(const std::string& text, int start, int end) {
    buffer_->set_text(text);
    buffer_->select_range(buffer_->get_iter_at_offset(start), buffer_->get_iter_at_offset(end));
    reported_.clear();
  }
  int caret() const { return buffer_->get_insert()->get_iter().get_offset(); }
  std::string text() const { return buffer_->get_text(true); }

  Glib::RefPtr<Gtk::TextBuffer> buffer_;
  // Declared before input_ so that it is destroyed after it: the input's callback appends here.
  std::vector<std::string> reported_;
  MarkdownTextInput input_;
};

TEST_F(MarkdownTextInputTest, ToolbarButtonWrapsTheSelection) {
  set("say hi now", 4, 6);
  input_.toolbar().control(MarkdownType::bold)->clicked();
  EXPECT_EQ(text(), "say **hi** now");
  EXPECT_EQ(caret(), 10);
  EXPECT_FALSE(buffer_->get_has_selection());
  ASSERT_FALSE(reported_.empty());
  EXPECT_EQ(reported_.back(), "say **hi** now");

  // Offsets count characters in the buffer and bytes in the commands.
  set("h\u00E9llo w\u00F6rld", 11, 6);
  input_.toolbar().control(MarkdownType::italic)->clicked();
  EXPECT_EQ(text(), "h\u00E9llo _w\u00F6rld_");
  // The insert mark sat at 11 and the other end at 6, a backward selection. The result has 13
  // characters but 15 bytes, so a caret placed by bytes would fail here.
  EXPECT_EQ(caret(), 13);

  set("ab", 1, 1);
  input_.toolbar().control(MarkdownType::code)->clicked();
  EXPECT_EQ(text(), "a``````b");
  // 1 + 3: the caret waits between the three opening and the three closing backticks.
  EXPECT_EQ(caret(), 4);
}

TEST_F(MarkdownTextInputTest, PanelsMenusAndPrompts) {
  set("title", 0, 0);
  input_.toolbar().control(MarkdownType::heading)->clicked();
  EXPECT_TRUE(input_.toolbar().heading_panel().get_reveal_child());
  input_.toolbar().heading_entry(2).clicked();
  EXPECT_EQ(text(), "## title");

  set("x hi y", 2, 4);
  input_.toolbar().color_entry(3).clicked();
  EXPECT_EQ(text(), "x <span style=\"color:#DC3545\">hi</span> y");
  // A size on exactly that span keeps its colour.
  buffer_->select_range(buffer_->get_iter_at_offset(2), buffer_->get_iter_at_offset(39));
  // The span takes 28 + 2 + 7 = 37 characters from offset 2, hence the end at 39. The size joins
  // the existing style instead of nesting a second span.
  input_.toolbar().size_entry(3).clicked();
  EXPECT_EQ(text(), "x <span style=\"color:#DC3545;font-size:22px\">hi</span> y");

  // The link and table commands ask their owner, starting from the
  // selected text and from 3 by 3; the values handed back are applied.
  std::vector<std::pair<MarkdownType, MarkdownCommandValues>> asked;
  input_.toolbar().set_value_ask(
      [&asked](MarkdownType type, MarkdownCommandValues initial) { asked.emplace_back(type, initial); });
  set("see docs", 4, 8);
  input_.toolbar().control(MarkdownType::link)->clicked();
  input_.toolbar().control(MarkdownType::table)->clicked();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].first, MarkdownType::link);
  EXPECT_EQ(asked[0].second.selected_text, "docs");
  EXPECT_EQ(asked[1].first, MarkdownType::table);
  EXPECT_EQ(asked[1].second.table_rows, 3);
  EXPECT_EQ(asked[1].second.table_cols, 3);
  MarkdownCommandValues link;
  link.link = "https://a.example";
  link.selected_text = "docs";
  input_.toolbar().apply(MarkdownType::link, link);
  EXPECT_EQ(text(), "see [docs](https://a.example)");

  set("", 0, 0);
  MarkdownCommandValues table;
  table.table_rows = 2;
  table.table_cols = 2;
  input_.toolbar().apply(MarkdownType::table, table);
  EXPECT_EQ(text(), "| Header 1 | Header 2 |\n| --- | --- |\n| Cell 2:1 | Cell 2:2 |\n");
  // Just before the last pipe, with only that pipe and the newline behind it. The text is ASCII,
  // so its byte size matches character offsets.
  EXPECT_EQ(caret(), static_cast<int>(text().size()) - 2);

  set("a\nmiddle\nb", 4, 4);
  input_.toolbar().control(MarkdownType::alignRight)->clicked();
  EXPECT_EQ(text(), "a\n:::right\nmiddle\n:::\nb");
}

TEST_F(MarkdownTextInputTest, ToolbarOverflowHints) {
  Gtk::OffscreenWindow window;
  input_.set_size_request(240, 200);
  window.add(input_);
  window.show_all();
  set("Some **markdown** text to edit", 0, 0);
  ASSERT_TRUE(test::run_until([&] { return input_.toolbar().can_scroll_right(); }));
  EXPECT_FALSE(input_.toolbar().can_scroll_left());
  auto adj = input_.toolbar().scroller().get_hadjustment();
  auto& toolbar = input_.toolbar();

  // A click on a hint scrolls by 70 % of the visible width (80..220 px).
  const double step = std::clamp(adj->get_page_size() * 0.7, 80.0, 220.0);
  toolbar.right_hint().clicked();
  // The scroll stops at its end: with a page of 200 and an upper of 300, the step of 140 would
  // land on 100.
  const double target = std::min(step, adj->get_upper() - adj->get_page_size());
  test::pump_for(400ms);
  EXPECT_NEAR(adj->get_value(), target, 0.5);
  EXPECT_TRUE(test::run_until([&] { return toolbar.can_scroll_left(); }));

  // At the end only the left hint remains (showing it narrows the row, so
  // the end moves once).
  EXPECT_TRUE(test::run_until([&] {
    adj->set_value(adj->get_upper() - adj->get_page_size());
    return toolbar.can_scroll_left() && !toolbar.can_scroll_right();
  }));
  test::pump_for(200ms);
  EXPECT_FALSE(toolbar.can_scroll_right());
  if (auto pixbuf = window.get_pixbuf()) pixbuf->save(QUENLO_MARKDOWN_INPUT_PNG, "png");
  // input_ belongs to the fixture and outlives this local window, so it is detached first.
  window.remove();
}

}  // namespace
}  // namespace app
