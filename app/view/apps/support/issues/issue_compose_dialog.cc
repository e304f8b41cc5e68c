#include "app/view/apps/support/issues/issue_compose_dialog.h"

#include <gtkmm/image.h>
#include <gtkmm/window.h>

#include "app/controller/apps/support/issues/issue_attachments.h"
#include "app/data/errors/api_exception.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/utils/validators/text_controller.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/report_modal_template.h"
#include "app/helpers/widgets/shift_enter_text_field.h"

namespace app {
namespace {

Task<std::vector<IssueAttachment>> pick_with_locator() {
  auto& locator = ServiceLocator::instance();
  if (!locator.is_registered<IssueFilePicker>()) co_return std::vector<IssueAttachment>{};
  auto pick = locator.get<IssueFilePicker>().pick();
  std::vector<IssueAttachment> files = co_await std::move(pick);
  co_return files;
}

void show_with_notifier(std::exception_ptr error, const std::string& fallback) {
  auto& locator = ServiceLocator::instance();
  if (locator.is_registered<AppTooltipNotifier>())
    locator.get<AppTooltipNotifier>().show_error_from_exception(error, fallback);
}

UiText attach_label(std::size_t count) {
  if (count == 0) return UiText::key("issue_attach_files");
  return UiText::key("issue_files_count", {{"count", static_cast<std::int64_t>(count)}});
}

// The window's size, for the arrangement of the buttons.
bool stacked_in(Gtk::Widget& context) {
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
  if (!options_.pick_files) options_.pick_files = [] { return pick_with_locator(); };
  if (!options_.show_error) options_.show_error = show_with_notifier;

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
                                       if (require) refresh();
                                     }});
  body_.pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);

  if (options_.enable_attach) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("mail-attachment-symbolic", Gtk::ICON_SIZE_BUTTON);
    row->pack_start(*icon, Gtk::PACK_SHRINK);
    attach_text_ =
        Gtk::make_managed<MyText>(attach_label(0), MyTextOptions{.font_weight = 600, .ellipsis = true});
    row->pack_start(*attach_text_, Gtk::PACK_EXPAND_WIDGET);
    attach_ = std::make_unique<FormOutlinedButton>(FormButtonOptions{.child = row});
    actions_.pack_start(*attach_, Gtk::PACK_EXPAND_WIDGET);
    actions_.set_homogeneous(true);
  }
  actions_.pack_start(ok_, Gtk::PACK_EXPAND_WIDGET);
  body_.pack_start(actions_, Gtk::PACK_SHRINK);

  ReportModalOptions frame_options;
  frame_options.title = options_.title;
  frame_options.sizing = ReportModalSizing{
      .width = 560, .height = 380, .min_width = 320, .min_height = 260, .fill_phone = false};
  frame_ = std::make_unique<ReportModalTemplate>(body_, frame_options);
  pack_start(*frame_, Gtk::PACK_EXPAND_WIDGET);
  refresh();
  show_all();
  field_->text_view().grab_focus();
}

IssueComposeDialogContent::~IssueComposeDialogContent() = default;

bool IssueComposeDialogContent::can_submit() const {
  return issue_compose_can_submit(options_.require_content, text_->text(), attachments_.size());
}

void IssueComposeDialogContent::submit() {
  if (!can_submit()) return;
  dialog_.complete(IssueComposeResult{text_->text(), attachments_});
}

void IssueComposeDialogContent::refresh() {
  ok_.set_on_pressed(can_submit() ? std::function<void()>([this] { submit(); }) : std::function<void()>());
  if (!attach_) return;
  if (attach_text_) attach_text_->set_value(attach_label(attachments_.size()));
  attach_->set_loading(attaching_);
  attach_->set_on_pressed(attaching_ ? std::function<void()>()
                                     : std::function<void()>([this] { scope_.spawn(attach()); }));
}

Task<void> IssueComposeDialogContent::attach() {
  if (attaching_) co_return;
  attaching_ = true;
  refresh();
  std::vector<IssueAttachment> picked;
  std::exception_ptr failure;
  try {
    auto pick = options_.pick_files();
    picked = co_await std::move(pick);
  } catch (...) {
    failure = std::current_exception();
  }
  attaching_ = false;
  if (failure) {
    options_.show_error(failure, "documents.file_read.failed");
  } else if (!picked.empty()) {
    IssueAttachmentMerge merge = merge_issue_attachments(attachments_, std::move(picked));
    attachments_ = std::move(merge.attachments);
    if (merge.error_key) {
      options_.show_error(std::make_exception_ptr(ApiException(0, std::nullopt, std::nullopt, "",
                                                               std::nullopt, std::nullopt, *merge.error_key)),
                          "common.unknown_error");
    }
  }
  refresh();
}

Task<std::optional<IssueComposeResult>> show_issue_compose_dialog(Gtk::Widget& context,
                                                                  IssueComposeOptions options) {
  auto text = std::make_shared<TextController>();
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
  options.require_content = true;
  auto shown = show_issue_compose_dialog(context, std::move(options));
  std::optional<IssueComposeResult> result = co_await std::move(shown);
  co_return result;
}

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
  options.enable_attach = false;
  auto shown = show_issue_compose_dialog(context, std::move(options));
  std::optional<IssueComposeResult> result = co_await std::move(shown);
  if (!result) co_return std::nullopt;
  co_return std::move(result->text);
}

}  // namespace app
