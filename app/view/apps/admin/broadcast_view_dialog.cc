/*
 * Shows one broadcast with its details and texts, and offers to cancel, purge or repeat it. The
 * dialog's boolean result means "repeat": true comes from the repeat button alone, while closing,
 * a finished cancel or a finished purge all give false. Cancel and purge go through run_callback,
 * which holds busy_ for the length of the call, and refresh() turns busy_ into button states. The
 * actual work is done by the caller's callbacks.
 */
#include "app/view/apps/admin/broadcast_view_dialog.h"

#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/broadcast_labels.h"
#include "app/helpers/widgets/confirm_dialogs.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/view/notifications/broadcast_form_fields.h"

namespace app {
namespace {

// Red marks the cancel and purge buttons, blue the repeat button.
constexpr const char* kDanger = "#DC3545";
constexpr const char* kAccent = "#1E88E5";

// A missing language gives an empty string: with only "en" in the map, the "ru" field is left
// blank.
std::string text_of(const LocaleMap& texts, const char* language) {
  auto it = texts.find(language);
  return it == texts.end() ? std::string() : it->second;
}

// "key: value", the value as the server sent it.
MyText* detail_line(const char* key, const std::string& value, bool strong = false) {
  // Only the key is translated. The joined line is passed as plain text so that it is not looked
  // up as a key itself.
  auto* line = Gtk::make_managed<MyText>(
      UiText::plain(tr(TrKey(key)) + ": " + value),
      MyTextOptions{.type = MyTextType::bodySmall,
                    .font_weight = strong ? std::optional<int>(600) : std::nullopt});
  line->set_xalign(0);
  return line;
}

}  // namespace

// The two danger buttons are created only when they apply, so cancel_ and purge_ may stay null and
// other methods must test them. refresh() runs last to give the finished buttons their handlers.
BroadcastViewDialogContent::BroadcastViewDialogContent(NotificationBroadcast broadcast,
                                                       BroadcastViewCallbacks callbacks,
                                                       DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 6),
      broadcast_(std::move(broadcast)),
      callbacks_(std::move(callbacks)),
      dialog_(std::move(dialog)),
      repeat_(FormButtonOptions{.label = UiText::key("admin_broadcast_repeat"),
                                .color = CssColor(kAccent),
                                .label_color = CssColor(kAccent)}),
      close_(FormButtonOptions{.on_pressed = [this] { dialog_.complete(false); },
                               .label = UiText::key("close")}) {
  set_border_width(16);
  // Refers to the member, because the parameter has already been moved from.
  const auto& b = broadcast_;
  pack_start(*detail_line("status", broadcast_status_label(b.status), true), Gtk::PACK_SHRINK);
  pack_start(*detail_line("admin_broadcast_target", broadcast_target_label(b.target)), Gtk::PACK_SHRINK);
  pack_start(*detail_line("admin_broadcast_platforms", broadcast_platforms_label(b.platforms)),
             Gtk::PACK_SHRINK);
  pack_start(*detail_line("admin_broadcast_version", broadcast_version_label(b.version)), Gtk::PACK_SHRINK);
  pack_start(*detail_line("admin_broadcast_col_author", b.created_by_email), Gtk::PACK_SHRINK);
  // The send date and the recipient count are left out when there is nothing to show, so a count
  // of 0 adds no line.
  if (b.send_at)
    pack_start(*detail_line("admin_broadcast_send_at", format_issue_date(b.send_at)), Gtk::PACK_SHRINK);
  if (b.recipient_count > 0)
    pack_start(*detail_line("admin_broadcast_recipients", std::to_string(b.recipient_count)),
               Gtk::PACK_SHRINK);

  fields_ =
      Gtk::make_managed<BroadcastLocaleFields>(std::make_shared<TextController>(text_of(b.title, "en")),
                                               std::make_shared<TextController>(text_of(b.title, "ru")),
                                               std::make_shared<TextController>(text_of(b.body, "en")),
                                               std::make_shared<TextController>(text_of(b.body, "ru")), true);
  fields_->set_margin_top(8);
  pack_start(*fields_, Gtk::PACK_SHRINK);

  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  actions->set_margin_top(20);
  // The box lays the button out, but the returned unique_ptr owns it. It has to be stored in a
  // member, or the button would vanish at once.
  auto danger_action = [actions](const char* key, std::function<void()> run) {
    auto button = std::make_unique<FormTextActionButton>(FormButtonOptions{.on_pressed = std::move(run),
                                                                           .label = UiText::key(key),
                                                                           .color = CssColor(kDanger),
                                                                           .label_color = CssColor(kDanger)});
    button->set_halign(Gtk::ALIGN_END);
    actions->pack_start(*button, Gtk::PACK_SHRINK);
    return button;
  };
  // Both conditions are needed: the status must fit and the caller must have supplied the
  // callback, which is how the caller withholds an action.
  if (b.is_pending() && callbacks_.cancel)
    cancel_ = danger_action("admin_broadcast_cancel", [this] { cancel(); });
  if (b.is_sent() && callbacks_.purge)
    purge_ = danger_action("admin_broadcast_inbox_purge", [this] { purge(); });
  auto* pair = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  pair->set_homogeneous(true);
  pair->pack_start(repeat_, Gtk::PACK_EXPAND_WIDGET);
  pair->pack_start(close_, Gtk::PACK_EXPAND_WIDGET);
  actions->pack_start(*pair, Gtk::PACK_SHRINK);
  // Side by side in a landscape window, a centred column 260 wide in a
  // portrait one.
  signal_size_allocate().connect([this, pair](Gtk::Allocation&) {
    const Gtk::Widget* window = get_toplevel();
    if (!window) return;
    // A window 800 wide and 1200 high counts as portrait; a square one does not, as the comparison
    // is strict.
    const bool portrait = window->get_allocated_height() > window->get_allocated_width();
    const auto wanted = portrait ? Gtk::ORIENTATION_VERTICAL : Gtk::ORIENTATION_HORIZONTAL;
    // Changing the layout asks GTK for a new allocation, which fires this signal again. Returning
    // when the orientation already fits ends that cycle.
    if (pair->get_orientation() == wanted) return;
    pair->set_orientation(wanted);
    pair->set_halign(portrait ? Gtk::ALIGN_CENTER : Gtk::ALIGN_FILL);
    pair->set_size_request(portrait ? 260 : -1, -1);
  });
  pack_start(*actions, Gtk::PACK_SHRINK);
  show_all();
  refresh();
}

BroadcastViewDialogContent::~BroadcastViewDialogContent() {
  scope_.cancel_all();
}

// While busy, cancel, purge and repeat get empty handlers, but the close button is left alone and
// still works. The first two may be null and are skipped then.
void BroadcastViewDialogContent::refresh() {
  for (auto* button : {cancel_.get(), purge_.get()}) {
    if (!button) continue;
    button->set_loading(busy_);
  }
  if (cancel_) cancel_->set_on_pressed(busy_ ? std::function<void()>() : [this] { cancel(); });
  if (purge_) purge_->set_on_pressed(busy_ ? std::function<void()>() : [this] { purge(); });
  repeat_.set_on_pressed(busy_ ? std::function<void()>() : [this] { dialog_.complete(true); });
}

// Only guards and starts the coroutine; the question to the user is asked in run_cancel.
void BroadcastViewDialogContent::cancel() {
  if (busy_ || !callbacks_.cancel) return;
  scope_.spawn(run_cancel(this));
}

Task<void> BroadcastViewDialogContent::run_cancel(BroadcastViewDialogContent* self) {
  auto ask = show_delete_confirm_dialog(*self, UiText::key("admin_broadcast_cancel_title"),
                                        UiText::key("admin_broadcast_cancel_warning"),
                                        UiText::key("admin_broadcast_cancel"));
  std::optional<bool> yes = co_await std::move(ask);
  // busy_ is tested again because it is not set while the question is open, so another call may
  // have started in the meantime.
  if (!yes || !*yes || self->busy_) co_return;
  co_await run_callback(self, self->callbacks_.cancel);
}

void BroadcastViewDialogContent::purge() {
  if (busy_ || !callbacks_.purge) return;
  scope_.spawn(run_purge(this));
}

// Unlike run_cancel it asks nothing itself and starts the callback at once, so any confirmation is
// up to the callback.
Task<void> BroadcastViewDialogContent::run_purge(BroadcastViewDialogContent* self) {
  co_await run_callback(self, self->callbacks_.purge);
}

// Takes the callback by value, so the coroutine keeps its own copy for as long as the call lasts.
Task<void> BroadcastViewDialogContent::run_callback(BroadcastViewDialogContent* self,
                                                    std::function<Task<bool>()> callback) {
  self->busy_ = true;
  self->refresh();
  auto call = callback();
  const bool done = co_await std::move(call);
  if (done) {
    // The action succeeded, so the dialog closes; false keeps the caller from opening the repeat
    // flow.
    self->dialog_.complete(false);
    co_return;
  }
  // The action failed or the user backed out: the dialog stays open and its buttons work again.
  self->busy_ = false;
  self->refresh();
}

Task<bool> show_broadcast_view_dialog(Gtk::Widget& context, NotificationBroadcast broadcast,
                                      BroadcastViewCallbacks callbacks) {
  // The builder keeps its own broadcast and callbacks and copies them into the content.
  ModalBuilder<bool> build = [broadcast = std::move(broadcast),
                              callbacks = std::move(callbacks)](DialogHandle<bool> dialog) {
    auto* content = Gtk::make_managed<BroadcastViewDialogContent>(broadcast, callbacks, dialog);
    FormModalOptions frame;
    frame.title = UiText::key("admin_broadcast_view_title");
    frame.sizing = FormModalSizing{.max_width = 760, .min_width = 560, .width = 720, .min_height = 360};
    return std::unique_ptr<Gtk::Widget>(std::make_unique<FormDialog>(*content, std::move(frame)));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> answer = co_await std::move(shown);
  // A dialog closed without an answer counts as false, so only an explicit press on repeat leads
  // on to a new broadcast.
  co_return answer.value_or(false);
}

}  // namespace app
