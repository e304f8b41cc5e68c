/*
 * Shows one issue as a thread of bubbles with a composer below and action buttons in the header.
 * The controller holds the issue and the draft, and the view redraws itself from it whenever the
 * controller's update signal fires. Input goes the other way: typed text and sends reach the
 * controller directly, while the header actions and file picking run as coroutines in scope_ that
 * first await a dialog and then call the controller. The controller reaches back into the view
 * through hooks set in the constructor, one of which closes the window. show_issue_card_dialog
 * joins a new controller and view to a modal and passes on its answer.
 */
#include "app/view/apps/support/issues/issue_card_dialog.h"

#include <glibmm/main.h>
#include <gtkmm/image.h>
#include <gtkmm/spinner.h>

#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/di/keep_work.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/lifecycle/lifecycle_relay.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/validators/text_controller.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/report_modal_template.h"
#include "app/helpers/widgets/shift_enter_text_field.h"
#include "app/helpers/widgets/width_share_row.h"
#include "app/view/apps/support/issues/issue_compose_dialog.h"
#include "app/view/apps/support/issues/issue_files_dialog.h"
#include "app/view/apps/support/issues/issue_notification_dialog.h"

namespace app {
namespace {

// Distance from the thread's end, in the scroll adjustment's units, within which near_bottom()
// still counts the reader as being at the end.
constexpr double kNearBottom = 80;
// A comment takes at most this share of the thread's width.
constexpr double kCommentShare = 0.76;

// The button is managed, so the container it is packed into owns it. rebuild_thread() relies on
// that to drop old buttons by removing their row.
Gtk::Button* icon_button(const char* icon, const std::string& tooltip_key) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_image_from_icon_name(icon);
  button->set_relief(Gtk::RELIEF_NONE);
  button->set_tooltip_text(tr(TrKey(tooltip_key)));
  return button;
}

// The label sits in a row of its own so that a running spinner can stand before it. The loading
// state is fixed when the button is made; a change shows up because the next rebuild makes a new
// button.
Gtk::Button* text_button(const std::string& label_key, bool loading) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  if (loading) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    row->pack_start(*spinner, Gtk::PACK_SHRINK);
  }
  row->pack_start(*Gtk::make_managed<Gtk::Label>(tr(TrKey(label_key))), Gtk::PACK_SHRINK);
  button->add(*row);
  return button;
}

}  // namespace

// The order matters here. Widgets come first, then the hooks and signal connections, then a first
// rebuild() from what the controller already holds, and open() last, so that whatever it reports
// finds the view ready to draw it.
IssueCardView::IssueCardView(std::unique_ptr<IssueCardController> controller, DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(std::move(controller)),
      dialog_(std::move(dialog)),
      text_(std::make_shared<TextController>()) {
  // With no horizontal scrolling, the thread has to fit the window's width, and only its height
  // may overflow.
  scroller_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  thread_.set_border_width(12);
  scroller_.add(thread_);
  body_.pack_start(scroller_, Gtk::PACK_EXPAND_WIDGET);

  field_ = std::make_unique<ShiftEnterTextField>(
      ShiftEnterTextFieldOptions{.controller = text_,
                                 .on_submit =
                                     [this] {
                                       // Submitting from the keyboard bypasses the send button, so
                                       // its insensitive state does not help here and the same
                                       // condition is tested again.
                                       if (controller_->can_send_comment())
                                         run_detached(*controller_, controller_->send_comment());
                                     },
                                 .max_lines = 3,
                                 .hint = UiText::key("issue_comment_hint")});
  // Typed or set from outside alike, the composer's text reaches the
  // controller and the send button follows it.
  text_listener_id_ = text_->add_listener([this] {
    // This guard stops an echo. When update_composer() empties the field because the controller's
    // draft is already empty, the two texts are equal and the listener returns, instead of calling
    // update_composer() again from within itself.
    if (controller_->composer() == text_->text()) return;
    controller_->set_composer(text_->text());
    update_composer();
  });
  field_->set_size_request(-1, 48);
  attach_.set_relief(Gtk::RELIEF_NONE);
  attach_.signal_clicked().connect([this] { scope_.spawn(pick_files()); });
  send_.set_relief(Gtk::RELIEF_NONE);
  send_.set_tooltip_text(tr("issue_comment_send"));
  send_.signal_clicked().connect([this] {
    // The send is started on the controller and not in scope_, because it has to go on if the
    // window closes meanwhile; the destructor keeps the controller for that.
    if (controller_->can_send_comment()) run_detached(*controller_, controller_->send_comment());
  });
  composer_row_.set_border_width(8);
  composer_row_.pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);
  composer_row_.pack_start(attach_, Gtk::PACK_SHRINK);
  composer_row_.pack_start(send_, Gtk::PACK_SHRINK);
  // Without this, the show_all() at the end of the constructor would reveal a composer that
  // update_composer() has just hidden.
  composer_row_.set_no_show_all(true);
  body_.pack_start(composer_row_, Gtk::PACK_SHRINK);

  ReportModalOptions options;
  // The title is set once and rebuild() does not touch it, so short_number() must give its value
  // even when the card opens with no issue loaded yet.
  options.title = UiText::key("issue_card_title", {{"number", controller_->short_number()}});
  options.sizing =
      ReportModalSizing{.width = 640, .height = 720, .min_width = 320, .min_height = 360, .fill_phone = true};
  frame_ = std::make_unique<ReportModalTemplate>(body_, options);
  pack_start(*frame_, Gtk::PACK_EXPAND_WIDGET);

  // The hooks capture this view, yet the controller may outlive it. The destructor therefore calls
  // detach() before it gives the controller away.
  IssueCardController::ViewHooks hooks;
  hooks.near_thread_bottom = [this] { return near_bottom(); };
  hooks.scroll_to_end = [this](bool instant) { scroll_to_end(instant); };
  hooks.close = [this] { dialog_.complete(true); };
  hooks.focus_composer = [this] {
    // Clearing the text also runs the listener above, so a draft still held by the controller is
    // emptied with the field.
    text_->set_text("");
    field_->text_view().grab_focus();
  };
  controller_->set_view(std::move(hooks));
  // The names of what changed are ignored: any update redraws the thread and refreshes the
  // composer.
  updates_ = controller_->signal_update().connect([this](const std::vector<std::string>&) { rebuild(); });
  auto& l = ServiceLocator::instance();
  // The relay is optional. When it is not registered, lifecycle_ stays an empty connection, and
  // disconnecting it in the destructor does nothing.
  if (l.is_registered<LifecycleRelay>()) {
    lifecycle_ = l.get<LifecycleRelay>().signal_resumed_changed().connect(
        [this](bool resumed) { controller_->did_change_app_lifecycle(resumed); });
  }
  rebuild();
  show_all();
  // An issue handed in at opening is already drawn, so the thread jumps to its end at once.
  // Otherwise there is only a spinner or the empty text, and nothing to scroll to.
  if (controller_->issue()) scroll_to_end(true);
  controller_->open();
}

// The text listener, both signals and the pending scroll all use this view or its controller, so
// they are cut before the controller is moved out. After that move controller_ is null, and
// nothing below it may use the pointer.
IssueCardView::~IssueCardView() {
  text_->remove_listener(text_listener_id_);
  updates_.disconnect();
  lifecycle_.disconnect();
  scroll_end_.stop();
  controller_->detach();
  // An action the user started (a delete, a resolve, a comment) still runs:
  // the controller is kept until it ends, so the lists learn of it.
  keep_until_done(std::move(controller_));
}

// The pointer is good only until the next rebuild_thread(), which removes the old buttons and
// makes new ones. Callers should look a button up again after an update and not store it.
Gtk::Button* IssueCardView::header_button(const std::string& key) {
  for (auto& [k, button] : header_buttons_)
    if (k == key) return button;
  return nullptr;
}

std::vector<std::string> IssueCardView::bubble_texts() const {
  return bubble_texts_;
}

bool IssueCardView::near_bottom() const {
  auto adj = const_cast<Gtk::ScrolledWindow&>(scroller_).get_vadjustment();
  if (!adj) return true;
  // What is left below the visible part is upper minus page size minus value. With an upper of
  // 1000 and a page of 400, a value of 530 leaves 70 and counts as near, while 500 leaves 100 and
  // does not. A thread that fits its page leaves 0, so it counts as near too.
  return adj->get_upper() - adj->get_page_size() - adj->get_value() <= kNearBottom;
}

void IssueCardView::scroll_to_end(bool instant) {
  scroll_end_.request(instant);
}

// The thread is thrown away and built anew, but the composer is only updated in place, so the
// field keeps its draft and cursor when an update arrives during typing.
void IssueCardView::rebuild() {
  rebuild_thread();
  update_composer();
}

void IssueCardView::update_composer() {
  const bool show = controller_->can_comment();
  if (show) {
    // The row is left out of show_all(): its children are shown here.
    composer_row_.show();
    field_->show_all();
    attach_.show_all();
    send_.show_all();
  } else {
    composer_row_.hide();
  }
  // A busy controller locks the field, while a comment being sent does not: sending blocks only
  // the attach button here, and the send button follows can_send_comment().
  field_->set_enabled(!controller_->busy());
  const std::size_t count = controller_->attachments().size();
  attach_.set_image_from_icon_name("mail-attachment-symbolic");
  // With three attachments the label reads 3; with none it is empty and the icon stands alone,
  // which is why the image is forced to show.
  attach_.set_label(count ? std::to_string(count) : std::string());
  attach_.set_always_show_image(true);
  attach_.set_tooltip_text(count ? tr("issue_files_count", {{"count", static_cast<std::int64_t>(count)}})
                                 : tr("issue_attach_files"));
  attach_.set_sensitive(!controller_->busy() && !controller_->sending());
  send_.set_image_from_icon_name(controller_->sending() ? "content-loading-symbolic" : "mail-send-symbolic");
  send_.set_sensitive(controller_->can_send_comment());
  // Only an emptied draft is copied back into the field. A draft that is not empty is left alone,
  // since text normally travels from the field to the controller through the listener.
  if (controller_->composer().empty() && !text_->text().empty()) text_->set_text("");
}

// The key stored with the button is what header_button() searches by, so it should be the same key
// that gives the button its tooltip or label. Sensitivity is set once, as the next rebuild
// replaces the button.
void IssueCardView::add_header_button(Gtk::Box& row, const std::string& key, Gtk::Button* button) {
  button->set_sensitive(!controller_->busy() && !controller_->sending());
  row.pack_start(*button, Gtk::PACK_SHRINK);
  header_buttons_.emplace_back(key, button);
}

// Buttons appear in the order they are added, each under its own condition from the controller.
// The handlers only spawn a question in scope_; the action itself follows once the user has
// answered.
void IssueCardView::rebuild_header(Gtk::Box& row) {
  IssueCardController& c = *controller_;
  // This one flag feeds the delete, reopen and resolve buttons alike, so while it is set, each of
  // them that is shown displays the loading state, whichever was pressed.
  const bool busy = c.busy();
  if (c.privileged()) {
    auto* notify = icon_button("mail-message-new-symbolic", "issue_create_notification_tooltip");
    notify->signal_clicked().connect([this] { scope_.spawn(ask_notification()); });
    add_header_button(row, "issue_create_notification_tooltip", notify);
  }
  if (c.root()) {
    auto* remove =
        icon_button(busy ? "content-loading-symbolic" : "user-trash-symbolic", "issue_delete_tooltip");
    set_widget_css(*remove, "color: #D32F2F;");
    remove->signal_clicked().connect([this] { scope_.spawn(ask_delete()); });
    add_header_button(row, "issue_delete_tooltip", remove);
  }
  if (c.show_reopen()) {
    auto* reopen = text_button("issue_reopen", busy);
    reopen->signal_clicked().connect([this] { scope_.spawn(ask_reopen()); });
    add_header_button(row, "issue_reopen", reopen);
  }
  // Withdraw takes precedence: if the controller offers both, resolve is left out, so the header
  // holds at most one of the two. Withdraw shows no spinner and is merely insensitive while busy.
  if (c.show_withdraw()) {
    auto* withdraw = text_button("issue_withdraw", false);
    withdraw->signal_clicked().connect([this] { scope_.spawn(ask_withdraw()); });
    add_header_button(row, "issue_withdraw", withdraw);
  } else if (c.show_resolve()) {
    auto* resolve = text_button("issue_resolve", busy);
    resolve->signal_clicked().connect([this] { scope_.spawn(ask_resolve()); });
    add_header_button(row, "issue_resolve", resolve);
  }
}

// One builder serves the opening message, the comments and the resolution. A null files pointer
// counts as no files, and delete_id adds the delete control for that comment. The result is a
// managed widget that the caller must pack. Besides building it, the call appends to
// bubble_texts_, so the order of calls is the order of that list.
Gtk::Widget* IssueCardView::bubble(const std::string& author, const std::string& text,
                                   const std::optional<DateTime>& time, const std::vector<IssueFile>* files,
                                   bool full_width, bool own, bool watching,
                                   std::optional<std::string> delete_id) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  // The text keeps 10 inside the tinted bubble.
  set_widget_css(*box, own ? "background-color: rgba(30,136,229,0.14); border-radius: 12px; padding: 10px;"
                           : "background-color: rgba(128,128,128,0.14); border-radius: 12px; padding: 10px;");
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  auto* dot = Gtk::make_managed<Gtk::Label>(watching ? "\u25CF" : " ");
  set_widget_css(*dot, "color: #43A047; font-size: 9px;");
  head->pack_start(*dot, Gtk::PACK_SHRINK);
  head->pack_start(*Gtk::make_managed<MyText>(UiText::plain(author + " \u00B7 " + format_issue_date(time)),
                                              MyTextOptions{.muted = true, .ellipsis = true}),
                   Gtk::PACK_EXPAND_WIDGET);
  column->pack_start(*head, Gtk::PACK_SHRINK);
  // A message with files but no text gets no body and no entry in bubble_texts_, so an index in
  // that list need not match the comment's index in the issue.
  if (!text.empty()) {
    auto* body = Gtk::make_managed<MyText>(UiText::plain(text));
    body->set_xalign(0);
    body->set_selectable(true);
    column->pack_start(*body, Gtk::PACK_SHRINK);
    bubble_texts_.push_back(text);
  }
  box->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  // At the right, one above the other: the files' paperclip (or, with only
  // the delete control, an empty place of the paperclip's height), then the
  // delete control.
  const bool has_files = files && !files->empty();
  auto* side = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  side->set_valign(Gtk::ALIGN_START);
  if (has_files || delete_id) {
    auto* clip = Gtk::make_managed<Gtk::Button>();
    clip->set_relief(Gtk::RELIEF_NONE);
    clip->set_image_from_icon_name("mail-attachment-symbolic");
    clip->set_label(std::to_string(has_files ? files->size() : 0));
    clip->set_always_show_image(true);
    if (has_files) {
      clip->set_tooltip_text(tr("issue_files_title"));
      // The pointer leads into the controller's issue or to a local of rebuild_thread(), and
      // neither is sure to exist when the click comes. The handler therefore owns a copy.
      std::vector<IssueFile> copy = *files;
      clip->signal_clicked().connect([this, copy] { scope_.spawn(open_files(copy)); });
    } else {
      // The place keeps the paperclip's height and shows nothing.
      clip->set_opacity(0);
      // Being transparent does not stop clicks or the Tab key, so the placeholder is also made
      // insensitive and unfocusable.
      clip->set_sensitive(false);
      clip->set_can_focus(false);
    }
    side->pack_start(*clip, Gtk::PACK_SHRINK);
  }
  if (delete_id) {
    auto* remove = icon_button("user-trash-symbolic", "issue_comment_delete");
    set_widget_css(*remove, "color: #D32F2F;");
    remove->signal_clicked().connect([this, id = *delete_id] { scope_.spawn(confirm_delete_comment(id)); });
    side->pack_start(*remove, Gtk::PACK_SHRINK);
  }
  if (has_files || delete_id) box->pack_start(*side, Gtk::PACK_SHRINK);
  if (full_width) return box;
  // In a row 600 wide the bubble may take up to 456, which is 0.76 of 600, and own tells the row
  // which side it belongs to.
  return Gtk::make_managed<WidthShareRow>(*box, kCommentShare, own);
}

void IssueCardView::rebuild_thread() {
  // get_children() returns a separate list, so removing while looping is fine. Removal destroys
  // the managed children, which leaves the pointers in header_buttons_ dangling; that is why the
  // list is cleared right after.
  for (Gtk::Widget* child : thread_.get_children()) thread_.remove(*child);
  header_buttons_.clear();
  bubble_texts_.clear();
  IssueCardController& c = *controller_;
  const auto& issue = c.issue();
  // Without an issue there is no header either, so header_button() finds nothing until one
  // arrives. A spinner stands for a load in progress, the empty text for a load that brought
  // nothing or has not begun.
  if (!issue) {
    if (c.loading()) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->start();
      spinner->set_size_request(32, 32);
      thread_.pack_start(*spinner, Gtk::PACK_EXPAND_WIDGET);
    } else {
      thread_.pack_start(*Gtk::make_managed<MyText>(UiText::key("no_data")), Gtk::PACK_EXPAND_WIDGET);
    }
    thread_.show_all();
    return;
  }

  auto* title_row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* title = Gtk::make_managed<MyText>(UiText::plain(issue->summary),
                                          MyTextOptions{.font_weight = 700, .ellipsis = true});
  title->set_tooltip_text(issue->summary);
  title->set_xalign(0);
  title_row->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  rebuild_header(*title_row);
  thread_.pack_start(*title_row, Gtk::PACK_SHRINK);
  auto* status = Gtk::make_managed<MyText>(
      UiText::plain(issue_status_label(issue->status) + " \u00B7 " + format_issue_date(issue->created_at)),
      MyTextOptions{.muted = true});
  status->set_xalign(0);
  thread_.pack_start(*status, Gtk::PACK_SHRINK);

  // The list is a local and bubble() gets its address. That works because bubble() reads it during
  // the call and copies what its click handler needs.
  const std::vector<IssueFile> opening = issue->opening_files();
  const std::string reporter =
      issue->reporter_email.empty() ? tr("issue_comment_author_user") : issue->reporter_email;
  thread_.pack_start(*bubble(reporter, issue->description, issue->created_at, &opening, true, false,
                             c.author_is_watching(false), std::nullopt),
                     Gtk::PACK_SHRINK);
  if (!issue->comments.empty()) {
    auto* heading =
        Gtk::make_managed<MyText>(UiText::key("issue_comments_title"), MyTextOptions{.font_weight = 600});
    heading->set_xalign(0);
    thread_.pack_start(*heading, Gtk::PACK_SHRINK);
    for (const auto& comment : issue->comments) {
      // An empty value here is what keeps the delete control off the bubble, so the permission is
      // decided once per comment and bubble() knows nothing of it.
      std::optional<std::string> remove;
      if (c.can_delete_comments()) remove = comment.id;
      thread_.pack_start(*bubble(c.comment_author(comment), comment.body, comment.created_at, &comment.files,
                                 false, c.own_side(comment), c.comment_watching(comment), remove),
                         Gtk::PACK_SHRINK);
    }
  }
  // The resolution comes after the comments at full width, like the opening message, and neither
  // can be deleted from its bubble.
  if (issue->has_resolution()) {
    const std::vector<IssueFile> resolution = issue->resolution_files();
    thread_.pack_start(*bubble(tr("issue_resolution"), issue->resolution_note, issue->resolved_at,
                               &resolution, true, false, c.author_is_watching(true), std::nullopt),
                       Gtk::PACK_SHRINK);
  }
  // New widgets start hidden in GTK 3. The constructor's show_all() covers only the first build,
  // so later rebuilds need this one.
  thread_.show_all();
}

Task<void> IssueCardView::pick_files() {
  auto ask = show_issue_attachments_dialog(*this, controller_->attachments(),
                                           UiText::key("issue_comment_attachments"));
  std::optional<std::vector<IssueAttachment>> files = co_await std::move(ask);
  // An absent result leaves the draft's files as they were, while an empty list is a real answer
  // and clears them.
  if (files) controller_->set_attachments(std::move(*files));
}

// The list is taken by value so that it lives in the coroutine. A rebuild may destroy the bubble,
// and with it the click handler holding the other copy, while the dialog is open.
Task<void> IssueCardView::open_files(std::vector<IssueFile> files) {
  if (files.empty()) co_return;
  auto shown = show_issue_remote_files_dialog(*this, std::move(files), controller_->issue_id());
  co_await std::move(shown);
}

// The id is by value for the same reason as the files above: the button that supplied it may be
// gone before the user answers.
Task<void> IssueCardView::confirm_delete_comment(std::string id) {
  auto ask = show_delete_confirm_dialog(*this, UiText::key("issue_comment_delete_title"),
                                        UiText::key("issue_comment_delete_warning"));
  std::optional<bool> yes = co_await std::move(ask);
  // A dialog closed without an answer gives no value, and a refusal gives false; both must stop
  // here, before anything is deleted.
  if (!yes || !*yes) co_return;
  auto run = controller_->delete_comment(std::move(id));
  co_await std::move(run);
}

Task<void> IssueCardView::ask_resolve() {
  auto ask = show_issue_resolve_note_dialog(*this);
  std::optional<IssueComposeResult> result = co_await std::move(ask);
  if (!result) co_return;
  // The note and its files come from one result and are moved out separately, as resolve() takes
  // the files first and the text second.
  auto run = controller_->resolve(std::move(result->attachments), std::move(result->text));
  co_await std::move(run);
}

Task<void> IssueCardView::ask_withdraw() {
  auto ask = show_issue_note_dialog(*this, UiText::key("issue_withdraw_reason"),
                                    UiText::key("issue_withdraw_title"));
  std::optional<std::string> reason = co_await std::move(ask);
  // Only the absence of a value cancels. An empty reason still counts as an answer and would be
  // passed on to withdraw().
  if (!reason) co_return;
  auto run = controller_->withdraw(std::move(*reason));
  co_await std::move(run);
}

Task<void> IssueCardView::ask_reopen() {
  auto ask = show_action_confirm_dialog(*this, UiText::key("issue_reopen_title"),
                                        UiText::key("issue_reopen_warning"), UiText::key("issue_reopen"));
  std::optional<bool> yes = co_await std::move(ask);
  if (!yes || !*yes) co_return;
  auto run = controller_->unresolve();
  co_await std::move(run);
}

Task<void> IssueCardView::ask_delete() {
  auto ask = show_delete_confirm_dialog(*this, UiText::key("issue_delete_title"),
                                        UiText::key("issue_delete_warning"));
  std::optional<bool> yes = co_await std::move(ask);
  if (!yes || !*yes) co_return;
  auto run = controller_->delete_issue();
  co_await std::move(run);
}

Task<void> IssueCardView::ask_notification() {
  // The callback holds the controller and not the view, so it needs nothing from the widgets; the
  // controller must still exist whenever the dialog calls it.
  IssueCardController* c = controller_.get();
  auto shown = show_issue_notification_dialog(*this, c->short_number(), [c](CreateBroadcastInput input) {
    return c->create_notification(std::move(input));
  });
  co_await std::move(shown);
}

Task<std::optional<bool>> show_issue_card_dialog(Gtk::Widget& context, std::optional<bool> admin_mode,
                                                 std::string issue_id, std::optional<UserIssue> initial) {
  ModalBuilder<bool> build = [admin_mode, issue_id, initial](DialogHandle<bool> dialog) {
    // The controller is made inside the builder, where the dialog handle is at hand, and goes
    // straight into the view, which owns it until its destructor runs.
    auto controller =
        std::make_unique<IssueCardController>(issue_card_environment(), issue_id, admin_mode, initial);
    return std::unique_ptr<Gtk::Widget>(std::make_unique<IssueCardView>(std::move(controller), dialog));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> answer = co_await std::move(shown);
  co_return answer;
}

}  // namespace app
