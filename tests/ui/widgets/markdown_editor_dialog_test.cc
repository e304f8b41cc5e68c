// The markdown editor dialog in its three modes: the split mode's live
// preview, task ticks carried into the editor and the handle's ratio; the
// edit and view modes; read-only viewing; saving and cancelling.
#include "app/helpers/widgets/markdown/markdown_editor_dialog.h"

#include <gdk/gdkkeysyms.h>

#include <chrono>

#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/form_modal_template.h"
#include "app/helpers/widgets/markdown/markdown_value_dialogs.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/helpers/widgets/report_modal_template.h"
#include "tests/ui/widgets/dialog_test_fixture.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using test::DialogResult;
using test::find_all;

// Each test opens its dialog with open() and then works on editor_. The pointer is borrowed from
// the window's widgets, so it serves only until that dialog is finished, and the next open()
// replaces it.
class MarkdownEditorTest : public test::DialogWindowTest {
 protected:
  // Starts the dialog as a task whose answer lands in result, then runs the main loop for 100 ms
  // so that the widgets exist before they are searched for. Exactly one editor must be in the top
  // dialog, otherwise found[0] would be a guess.
  void open(MarkdownEditorOptions options, DialogResult<std::string>& result) {
    start(show_markdown_editor_dialog(page_label_, std::move(options)), result);
    test::pump_for(100ms);
    auto found = find_all<MarkdownEditorDialog>(*top());
    ASSERT_EQ(found.size(), 1u);
    editor_ = found[0];
  }
  // Reads the first segment of the preview only, which is enough for texts rendered as one piece.
  // Without a preview body or segments it gives an empty string, so a polling caller simply tries
  // again. Passing true keeps characters that are hidden by tags.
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
  // Eight pixels of the box belong to neither part, so the room to share is preview + editor and
  // not the box's height. Allocations are whole pixels, hence the tolerance of 1 when the room is
  // odd.
  EXPECT_GT(h.preview, 100);
  EXPECT_NEAR(h.preview, h.editor, 1);
  EXPECT_NEAR(h.preview + h.editor + 8, editor_->split_box()->get_allocated_height(), 1);

  // Typing into the editor reaches the preview.
  Gtk::TextView& view = editor_->input()->text_view();
  // Key events are sent to the window, which hands them to its focused widget, so the text view
  // must hold the focus before anything is typed. The cursor goes to the end so that "more" lands
  // after the last newline.
  view.grab_focus();
  editor_->buffer()->place_cursor(editor_->buffer()->end());
  test::type_text(window_, "more");
  ASSERT_TRUE(test::run_until([&] { return shown_text().find("more") != std::string::npos; }));
  EXPECT_EQ(editor_->current_text(), "# Title\n\n- [ ] one\n- [ ] two\nmore");

  // Ticking the second box flips it in the editor's text; the caret stays.
  editor_->buffer()->place_cursor(editor_->buffer()->get_iter_at_offset(3));
  // The boxes come in the order of the tasks in the text, so index 1 stands for "- [ ] two".
  auto boxes = editor_->preview_body()->segments()[0]->task_check_boxes();
  ASSERT_EQ(boxes.size(), 2u);
  // set_active() emits the toggle signal just as a user's tick does, and the editor's text must
  // have changed by the time it returns: nothing is pumped before the next check. Offset 3 lies
  // inside the title, just after the "T". Replacing the whole buffer would also give the right
  // text but would carry the caret to the end, offset 33, so the caret check tells the two apart.
  boxes[1]->set_active(true);
  EXPECT_EQ(editor_->buffer()->get_text(true), "# Title\n\n- [ ] one\n- [x] two\nmore");
  EXPECT_EQ(editor_->buffer()->get_insert()->get_iter().get_offset(), 3);
  test::pump_for(50ms);
  // The boxes are asked for again, since the changed text may have rebuilt the preview and left
  // the earlier pointers stale.
  ASSERT_EQ(editor_->preview_body()->segments()[0]->task_check_boxes().size(), 2u);
  EXPECT_TRUE(editor_->preview_body()->segments()[0]->task_check_boxes()[1]->get_active());

  // Light and dark pictures of the split mode.
  for (bool dark : {false, true}) {
    test::set_dark_mode(dark);
    EXPECT_TRUE(std::filesystem::exists(
        test::save_png(window_, dark ? "markdown_editor_dark" : "markdown_editor_light")));
  }
  // The theme preference belongs to the whole process, so it is put back for the checks and tests
  // that follow.
  test::set_dark_mode(false);
  // The handle moves the split; dragging far stops at 20 %.
  const double room = h.preview + h.editor;
  test::pump_for(50ms);
  // A negative distance moves the handle up and shrinks the preview. With a room of 600, -30 gives
  // 0.5 - 0.05 = 0.45. A further -5000 would give about -7.88 and is held at 0.2, a preview of
  // 120. The ratio is compared to 1e-9 because it is not rounded to pixels, unlike the heights,
  // which follow only once the loop has laid the box out again.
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
  // View mode has no input and no split box at all, so widgets taken from them earlier, such as
  // the text view above, must not be used from here on. The text and the ratio therefore have to
  // outlive the widgets of a mode.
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
  // Edit mode has the input without a preview, the counterpart of view mode.
  open({.title = UiText::plain("Body"), .text = "old", .initial_mode = MarkdownEditorMode::edit}, cancelled);
  EXPECT_EQ(editor_->mode(), MarkdownEditorMode::edit);
  ASSERT_NE(editor_->input(), nullptr);
  EXPECT_EQ(editor_->preview(), nullptr);
  editor_->buffer()->set_text("new text");
  EXPECT_EQ(editor_->current_text(), "new text");
  // The text was changed before the cancel, so an empty answer proves that edits are dropped and
  // that the caller can tell cancelling from saving the old text.
  test::click_button(*editor_->cancel_button());
  ASSERT_TRUE(finish(cancelled));
  EXPECT_EQ(cancelled.value, std::nullopt);

  // The report template's close button gives nothing either.
  DialogResult<std::string> closed;
  // The second dialog reuses the fixture, and open() points editor_ at the new editor. The close
  // button is looked up in the surrounding template, as it is not the editor's own.
  open({.title = UiText::plain("Body"), .text = "x"}, closed);
  test::click_button(find_all<ReportModalTemplate>(*top())[0]->close_button());
  ASSERT_TRUE(finish(closed));
  EXPECT_EQ(closed.value, std::nullopt);
}

// The link and table commands ask in form dialogs of their own, 440 wide,
// the primary button above cancel in a 260 column; the table's size is
// limited by the conversion, not by its dialog.
TEST_F(MarkdownEditorTest, LinkAndTableAskInFormDialogs) {
  DialogResult<std::string> result;
  open({.title = UiText::plain("Body"), .text = "see docs", .initial_mode = MarkdownEditorMode::edit},
       result);
  ASSERT_NE(editor_->input(), nullptr);
  auto& toolbar = editor_->input()->toolbar();
  auto buffer = editor_->buffer();
  // Waits until a form of the deduced type is in the top dialog and its cancel button can be
  // clicked, which also means that it has been laid out and its widths can be measured. Each poll
  // writes form anew, null when nothing is found. The check for an empty layer comes first so that
  // top() is asked only while a dialog is open.
  const auto asked = [&]<typename Form>(Form*& form) {
    return test::run_until([&] {
      auto found = layer().empty() ? std::vector<Form*>{} : find_all<Form>(*top());
      form = found.empty() ? nullptr : found[0];
      return form && test::clickable(form->actions().cancel());
    });
  };

  // Offsets 4 to 8 of "see docs" cover "docs", which the link form must take over as its text and
  // the finished link must replace.
  buffer->select_range(buffer->get_iter_at_offset(4), buffer->get_iter_at_offset(8));
  test::click_button(*toolbar.control(MarkdownType::link));
  MarkdownLinkForm* link = nullptr;
  ASSERT_TRUE(asked(link)) << "no link dialog";
  EXPECT_EQ(link->text_field().text(), "docs");
  auto frames = find_all<FormModalTemplate>(*top());
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0]->get_allocated_width(), 440);
  auto& save = link->actions().save();
  auto& cancel = link->actions().cancel();
  EXPECT_EQ(save.get_allocated_width(), 260);
  EXPECT_EQ(cancel.get_allocated_width(), 260);
  int x = 0, y = 0;
  // Maps the cancel button's top left corner into the coordinates of the save button: x of 0 means
  // that their left edges align, and y is the distance between their tops, so subtracting the save
  // button's height leaves a gap of at least 12.
  ASSERT_TRUE(cancel.translate_coordinates(save, 0, 0, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_GE(y, save.get_allocated_height() + 12) << "cancel is not below the primary button";
  link->url_field().entry().set_text("https://a.example");
  test::click_button(save);
  ASSERT_TRUE(test::run_until([&] { return editor_->current_text() != "see docs"; }));
  EXPECT_EQ(editor_->current_text(), "see [docs](https://a.example)");

  // The table goes into an empty text, so the wait below can end on the first text that appears
  // and the result can be compared whole.
  buffer->set_text("");
  test::click_button(*toolbar.control(MarkdownType::table));
  MarkdownTableForm* table = nullptr;
  ASSERT_TRUE(asked(table)) << "no table dialog";
  EXPECT_EQ(table->rows_field().text(), "3");
  table->rows_field().entry().set_text("0");
  table->rows_field().entry().set_text("x");  // no number: 0 stays
  // Asks for more columns than are given: 100 is cut to 20 when the table is made, while the 0
  // rows leave just the header and the rule.
  table->cols_field().entry().set_text("100");
  test::click_button(table->actions().save());
  ASSERT_TRUE(test::run_until([&] { return !editor_->current_text().empty(); }));
  // Builds the expected table; for two columns it would be "| Header 1 | Header 2 |" over "| --- |
  // --- |". Body rows after the rule would mean that the rows field had fallen back to 3.
  std::string header = "|";
  std::string rule = "|";
  for (int c = 1; c <= 20; ++c) {
    header += " Header " + std::to_string(c) + " |";
    rule += " --- |";
  }
  EXPECT_EQ(editor_->current_text(), header + "\n" + rule + "\n");
  test::click_button(*editor_->cancel_button());
  ASSERT_TRUE(finish(result));
}

TEST_F(MarkdownEditorTest, ReadOnlyOnlyViews) {
  DialogResult<std::string> result;
  // Read-only wins over the initial mode: edit is asked for, yet the dialog opens in view.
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
  // No control offers these two actions here, so they are called directly. Both must do nothing; a
  // toggle that went through would leave "- [ ] agreed".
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
  // The text is not empty but holds only spaces and a newline. It counts as blank for the display,
  // while saving must hand back the same four characters untrimmed.
  open({.title = UiText::plain("Body"), .text = "  \n ", .initial_mode = MarkdownEditorMode::view}, saved);
  EXPECT_TRUE(editor_->showing_empty_text());
  EXPECT_EQ(editor_->preview_body(), nullptr);
  test::click_button(*editor_->save_button());
  ASSERT_TRUE(finish(saved));
  EXPECT_EQ(saved.value, "  \n ");
}

}  // namespace
}  // namespace app
