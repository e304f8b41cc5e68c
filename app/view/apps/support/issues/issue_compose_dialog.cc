/*
 * Asks for a piece of text, with or without attached files, in one small window that serves bulk
 * comments, resolution notes and plain notes. The public functions at the end differ only in the
 * options they fill in; all of them go through show_issue_compose_dialog, which builds the content
 * in a modal and awaits its result. Within the content, refresh() puts the buttons in line with
 * the text, the files and a running attachment dialog, so it has to be called after a change to
 * any of these that matters. submit() completes the modal with the text and files.
 */
#include "app/view/apps/support/issues/issue_compose_dialog.h"

#include <gtkmm/image.h>
#include <gtkmm/window.h>

#include "app/helpers/utils/validators/text_controller.h"
#include "app/helpers/widgets/modal_keyboard.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/report_modal_template.h"
#include "app/helpers/widgets/shift_enter_text_field.h"
#include "app/view/apps/support/issues/issue_files_dialog.h"

namespace app {
namespace {

// Serves as the file editor when the options bring none of their own.
Task<std::optional<std::vector<IssueAttachment>>> edit_in_files_dialog(Gtk::Widget& context,
                                                                       std::vector<IssueAttachment> files) {
  auto shown = show_issue_attachments_dialog(context, std::move(files));
  std::optional<std::vector<IssueAttachment>> result = co_await std::move(shown);
  co_return result;
}

// The window's size, for the arrangement of the buttons.
bool stacked_in(Gtk::Widget& context) {
  // These sizes stand in when the topmost ancestor is not a window, for example when the widget
  // has not been placed in one yet; the cast then gives null.
  int width = 1280;
  int height = 800;
  if (auto* window = dynamic_cast<Gtk::Window*>(context.get_toplevel())) window->get_size(width, height);
  return issue_compose_stacks_buttons(width, height);
}

}  // namespace

IssueComposeDialogContent::IssueComposeDialogContent(IssueComposeOptions options,
                                                     std::shared_ptr<TextController> text, bool stacked,
                                                     DialogHandle<IssueComposeResult> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      options_(std::move(options)),
      text_(std::move(text)),
      dialog_(std::move(dialog)),
      actions_(stacked ? Gtk::ORIENTATION_VERTICAL : Gtk::ORIENTATION_HORIZONTAL, 8),
      ok_(FormButtonOptions{.label = UiText::key("ok")}) {
  // Filling the gap here lets attach() call edit_files without testing it first.
  if (!options_.edit_files) {
    options_.edit_files = [](Gtk::Widget& context, std::vector<IssueAttachment> files) {
      return edit_in_files_dialog(context, std::move(files));
    };
  }

  body_.set_border_width(16);
  auto* label = Gtk::make_managed<MyText>(options_.label, MyTextOptions{.font_weight = 600});
  label->set_halign(Gtk::ALIGN_START);
  label->set_xalign(0);
  body_.pack_start(*label, Gtk::PACK_SHRINK);

  const bool require = options_.require_content;
  field_ = std::make_unique<ShiftEnterTextField>(
      ShiftEnterTextFieldOptions{.controller = text_,
                                 .on_submit = [this] { submit(); },
                                 .expands = true,
                                 .on_changed =
                                     [this, require](const std::string&) {
                                       // When no content is required, a keystroke leaves the
                                       // buttons as the last refresh() set them.
                                       if (require) refresh();
                                     }});
  body_.pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);

  if (options_.enable_attach) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("mail-attachment-symbolic", Gtk::ICON_SIZE_BUTTON);
    row->pack_start(*icon, Gtk::PACK_SHRINK);
    // The row owns this label; the pointer is kept so that refresh() can put the current number of
    // files into it.
    attach_text_ =
        Gtk::make_managed<MyText>(issue_attach_label(0), MyTextOptions{.font_weight = 600, .ellipsis = true});
    row->pack_start(*attach_text_, Gtk::PACK_EXPAND_WIDGET);
    attach_ = std::make_unique<FormOutlinedButton>(FormButtonOptions{.child = row});
    actions_.pack_start(*attach_, Gtk::PACK_EXPAND_WIDGET);
    // Both buttons get equal room. Side by side in a row 508 wide, with the spacing of 8, each
    // takes (508 - 8) / 2 = 250.
    actions_.set_homogeneous(true);
  }
  actions_.pack_start(ok_, Gtk::PACK_EXPAND_WIDGET);
  body_.pack_start(actions_, Gtk::PACK_SHRINK);

  // The content is placed once the dialog's height is known; the field
  // takes the focus as it is first shown there.
  keyboard_ = std::make_unique<ModalKeyboardScroll>([this](double) -> Gtk::Widget* {
    // The handler is connected before show_all() so that the first mapping is not missed. It
    // disconnects itself when it runs, so a later mapping does not pull the focus back to the
    // field.
    focus_on_show_ = field_->text_view().signal_map().connect([this] {
      focus_on_show_.disconnect();
      field_->text_view().grab_focus();
    });
    body_.show_all();
    return &body_;
  });
  ReportModalOptions frame_options;
  frame_options.title = options_.title;
  frame_options.sizing = ReportModalSizing{
      .width = 560, .height = 380, .min_width = 320, .min_height = 260, .fill_phone = false};
  frame_ = std::make_unique<ReportModalTemplate>(*keyboard_, frame_options);
  pack_start(*frame_, Gtk::PACK_EXPAND_WIDGET);
  // The buttons have no handlers until this call, which gives OK its first state from the text as
  // it is at opening.
  refresh();
  show_all();
}

IssueComposeDialogContent::~IssueComposeDialogContent() {
  // The handler captures this object and is still connected if the field was never mapped.
  focus_on_show_.disconnect();
}

// The same test decides whether the OK button has a handler and whether submit() goes through, so
// the two cannot disagree.
bool IssueComposeDialogContent::can_submit() const {
  return issue_compose_can_submit(options_.require_content, text_->text(), attachments_.size());
}

void IssueComposeDialogContent::submit() {
  // The field's submit key comes here without passing the OK button, so the condition is checked
  // again.
  if (!can_submit()) return;
  dialog_.complete(IssueComposeResult{text_->text(), attachments_});
}

void IssueComposeDialogContent::refresh() {
  // The handler is replaced on each refresh: submit() while submitting is possible, an empty
  // function otherwise.
  ok_.set_on_pressed(can_submit() ? std::function<void()>([this] { submit(); }) : std::function<void()>());
  // There is no attach button when the options disable attaching, and the rest concerns only that
  // button.
  if (!attach_) return;
  if (attach_text_) attach_text_->set_value(issue_attach_label(attachments_.size()));
  attach_->set_loading(attaching_);
  attach_->set_on_pressed(attaching_ ? std::function<void()>()
                                     : std::function<void()>([this] { scope_.spawn(attach()); }));
}

// The flag is set before the wait and cleared after it, with a refresh() each time. In between,
// the button shows loading and has no handler, and a second call returns at once, so one file
// dialog is open at a time.
Task<void> IssueComposeDialogContent::attach() {
  if (attaching_) co_return;
  attaching_ = true;
  refresh();
  auto edit = options_.edit_files(*this, attachments_);
  std::optional<std::vector<IssueAttachment>> files = co_await std::move(edit);
  attaching_ = false;
  // A cancelled dialog keeps the files held before it opened.
  if (files) attachments_ = std::move(*files);
  refresh();
}

Task<std::optional<IssueComposeResult>> show_issue_compose_dialog(Gtk::Widget& context,
                                                                  IssueComposeOptions options) {
  auto text = std::make_shared<TextController>();
  // The window is measured only when there are two buttons to arrange. The choice is made at
  // opening and passed to the constructor, so resizing the window later does not rearrange them.
  const bool stacked = options.enable_attach && stacked_in(context);
  ModalBuilder<IssueComposeResult> build = [options, text, stacked](DialogHandle<IssueComposeResult> dialog) {
    return std::unique_ptr<Gtk::Widget>(
        std::make_unique<IssueComposeDialogContent>(options, text, stacked, dialog));
  };
  auto shown = show_modal<IssueComposeResult>(context, std::move(build));
  std::optional<IssueComposeResult> result = co_await std::move(shown);
  co_return result;
}

Task<std::optional<IssueComposeResult>> show_issue_bulk_comment_dialog(Gtk::Widget& context) {
  IssueComposeOptions options;
  options.label = UiText::key("issue_comment_hint");
  options.title = UiText::key("issue_bulk_comment_title");
  // A bulk comment needs content, which also makes each keystroke refresh the OK button.
  options.require_content = true;
  auto shown = show_issue_compose_dialog(context, std::move(options));
  std::optional<IssueComposeResult> result = co_await std::move(shown);
  co_return result;
}

// The single and bulk forms differ in the title alone; the result has the same shape, and applying
// it is left to the caller.
Task<std::optional<IssueComposeResult>> show_issue_resolve_note_dialog(Gtk::Widget& context, bool bulk) {
  IssueComposeOptions options;
  options.label = UiText::key("issue_resolve_note");
  if (bulk) {
    options.title = UiText::key("issue_bulk_resolve_title");
  } else {
    options.title = UiText::key("issue_resolve_title");
  }
  auto shown = show_issue_compose_dialog(context, std::move(options));
  std::optional<IssueComposeResult> result = co_await std::move(shown);
  co_return result;
}

Task<std::optional<std::string>> show_issue_note_dialog(Gtk::Widget& context, UiText label, UiText title) {
  IssueComposeOptions options;
  options.label = std::move(label);
  options.title = std::move(title);
  // With attaching off, the result's file list has nothing to carry, so only the text is returned
  // below.
  options.enable_attach = false;
  auto shown = show_issue_compose_dialog(context, std::move(options));
  std::optional<IssueComposeResult> result = co_await std::move(shown);
  // A dismissed window gives no value, which is not the same as an empty string, so callers must
  // test for the value itself.
  if (!result) co_return std::nullopt;
  co_return std::move(result->text);
}

}  // namespace app
