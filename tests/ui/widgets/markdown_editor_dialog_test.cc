// The markdown editor dialog in its three modes: the split mode's live
// preview, task ticks carried into the editor and the handle's ratio; the
// edit and view modes; read-only viewing; saving and cancelling.
#include "app/helpers/widgets/markdown/markdown_editor_dialog.h"

#include <gdk/gdkkeysyms.h>

#include <chrono>

#include "app/helpers/widgets/report_modal_template.h"
#include "tests/ui/widgets/dialog_test_fixture.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using test::DialogResult;
using test::find_all;

class MarkdownEditorTest : public test::DialogWindowTest {
 protected:
  void open(MarkdownEditorOptions options, DialogResult<std::string>& result) {
    start(show_markdown_editor_dialog(page_label_, std::move(options)), result);
    test::pump_for(100ms);
    auto found = find_all<MarkdownEditorDialog>(*top());
    ASSERT_EQ(found.size(), 1u);
    editor_ = found[0];
  }
  std::string shown_text() {
    auto* body = editor_->preview_body();
    if (!body || body->segments().empty()) return {};
    auto buffer = body->segments()[0]->get_buffer();
    return buffer->get_text(true);
  }

  MarkdownEditorDialog* editor_ = nullptr;
};

TEST_F(MarkdownEditorTest, SplitModeFollowsEditsAndSaves) {
  DialogResult<std::string> saved;
  open({.title = UiText::plain("Broadcast body"), .text = "# Title\n\n- [ ] one\n- [ ] two\n"}, saved);
  EXPECT_EQ(editor_->mode(), MarkdownEditorMode::split);
  ASSERT_NE(editor_->split_box(), nullptr);
  ASSERT_NE(editor_->input(), nullptr);
  ASSERT_NE(editor_->preview_body(), nullptr);
  ASSERT_NE(editor_->chip(MarkdownEditorMode::view), nullptr);
  EXPECT_TRUE(editor_->chip(MarkdownEditorMode::split)
                  ->get_style_context()
                  ->has_class("markdown-editor-chip-current"));

  // The preview and the editor share the body's height evenly.
  const MarkdownSplitHeights h = editor_->split_box()->heights();
  EXPECT_GT(h.preview, 100);
  EXPECT_NEAR(h.preview, h.editor, 1);
  EXPECT_NEAR(h.preview + h.editor + 8, editor_->split_box()->get_allocated_height(), 1);

  // Typing into the editor reaches the preview.
  Gtk::TextView& view = editor_->input()->text_view();
  view.grab_focus();
  editor_->buffer()->place_cursor(editor_->buffer()->end());
  test::type_text(window_, "more");
  ASSERT_TRUE(test::run_until([&] { return shown_text().find("more") != std::string::npos; }));
  EXPECT_EQ(editor_->current_text(), "# Title\n\n- [ ] one\n- [ ] two\nmore");

  // Ticking the second box flips it in the editor's text; the caret stays.
  editor_->buffer()->place_cursor(editor_->buffer()->get_iter_at_offset(3));
  auto boxes = editor_->preview_body()->segments()[0]->task_check_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  boxes[1]->set_active(true);
  EXPECT_EQ(editor_->buffer()->get_text(true), "# Title\n\n- [ ] one\n- [x] two\nmore");
  EXPECT_EQ(editor_->buffer()->get_insert()->get_iter().get_offset(), 3);
  test::pump_for(50ms);
  ASSERT_EQ(editor_->preview_body()->segments()[0]->task_check_boxes().size(), 2u);
  EXPECT_TRUE(editor_->preview_body()->segments()[0]->task_check_boxes()[1]->get_active());

  // Light and dark pictures of the split mode.
  for (bool dark : {false, true}) {
    test::set_dark_mode(dark);
    EXPECT_TRUE(std::filesystem::exists(
        test::save_png(window_, dark ? "markdown_editor_dark" : "markdown_editor_light")));
  }
  test::set_dark_mode(false);
  // The handle moves the split; dragging far stops at 20 %.
  const double room = h.preview + h.editor;
  test::pump_for(50ms);
  editor_->drag_split(-30);
  EXPECT_NEAR(editor_->split_ratio(), 0.5 - 30 / room, 1e-9);
  editor_->drag_split(-5000);
  EXPECT_DOUBLE_EQ(editor_->split_ratio(), 0.2);
  test::pump_for(50ms);
  EXPECT_NEAR(editor_->split_box()->heights().preview, 0.2 * room, 1);

  const double ratio = editor_->split_ratio();

  // To view and back: the text and the ratio stay.
  test::click_button(*editor_->chip(MarkdownEditorMode::view));
  EXPECT_EQ(editor_->mode(), MarkdownEditorMode::view);
  EXPECT_EQ(editor_->input(), nullptr);
  EXPECT_EQ(editor_->split_box(), nullptr);
  ASSERT_NE(editor_->preview_body(), nullptr);
  test::click_button(*editor_->chip(MarkdownEditorMode::split));
  EXPECT_DOUBLE_EQ(editor_->split_ratio(), ratio);
  EXPECT_EQ(editor_->buffer()->get_text(true), "# Title\n\n- [ ] one\n- [x] two\nmore");

  test::click_button(*editor_->save_button());
  ASSERT_TRUE(finish(saved));
  EXPECT_EQ(saved.value, "# Title\n\n- [ ] one\n- [x] two\nmore");
}

TEST_F(MarkdownEditorTest, EditModeAndCancel) {
  DialogResult<std::string> cancelled;
  open({.title = UiText::plain("Body"), .text = "old", .initial_mode = MarkdownEditorMode::edit}, cancelled);
  EXPECT_EQ(editor_->mode(), MarkdownEditorMode::edit);
  ASSERT_NE(editor_->input(), nullptr);
  EXPECT_EQ(editor_->preview(), nullptr);
  editor_->buffer()->set_text("new text");
  EXPECT_EQ(editor_->current_text(), "new text");
  test::click_button(*editor_->cancel_button());
  ASSERT_TRUE(finish(cancelled));
  EXPECT_EQ(cancelled.value, std::nullopt);

  // The report template's close button gives nothing either.
  DialogResult<std::string> closed;
  open({.title = UiText::plain("Body"), .text = "x"}, closed);
  test::click_button(find_all<ReportModalTemplate>(*top())[0]->close_button());
  ASSERT_TRUE(finish(closed));
  EXPECT_EQ(closed.value, std::nullopt);
}

TEST_F(MarkdownEditorTest, ReadOnlyOnlyViews) {
  DialogResult<std::string> result;
  open({.title = UiText::plain("Legal text"),
        .text = "- [x] agreed",
        .read_only = true,
        .initial_mode = MarkdownEditorMode::edit},
       result);
  EXPECT_EQ(editor_->mode(), MarkdownEditorMode::view);
  EXPECT_EQ(editor_->chip(MarkdownEditorMode::view), nullptr);  // no mode toggle
  EXPECT_EQ(editor_->save_button(), nullptr);
  EXPECT_EQ(editor_->cancel_button(), nullptr);
  ASSERT_NE(editor_->close_button(), nullptr);
  ASSERT_NE(editor_->preview_body(), nullptr);
  auto boxes = editor_->preview_body()->segments()[0]->task_check_boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(boxes[0]->is_sensitive());
  editor_->switch_mode(MarkdownEditorMode::split);
  editor_->toggle_task(0);
  EXPECT_EQ(editor_->mode(), MarkdownEditorMode::view);
  EXPECT_EQ(editor_->current_text(), "- [x] agreed");
  test::click_button(*editor_->close_button());
  ASSERT_TRUE(finish(result));
  EXPECT_EQ(result.value, std::nullopt);
}

TEST_F(MarkdownEditorTest, BlankTextShowsTheEmptyNoteAndSavesUnchanged) {
  DialogResult<std::string> saved;
  open({.title = UiText::plain("Body"), .text = "  \n ", .initial_mode = MarkdownEditorMode::view}, saved);
  EXPECT_TRUE(editor_->showing_empty_text());
  EXPECT_EQ(editor_->preview_body(), nullptr);
  test::click_button(*editor_->save_button());
  ASSERT_TRUE(finish(saved));
  EXPECT_EQ(saved.value, "  \n ");
}

}  // namespace
}  // namespace app
