#include "app/view/apps/support/issues/issue_notification_dialog.h"

#include <chrono>
#include <cstdio>

#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/controller/apps/support/issues/issue_roles.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/picker_dialogs.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/view/notifications/broadcast_form_fields.h"

namespace app {
namespace {

MyText* caption(const char* key) {
  auto* label = Gtk::make_managed<MyText>(UiText::key(key), MyTextOptions{.font_weight = 600});
  label->set_xalign(0);
  return label;
}

void show_error_key(const std::string& key) {
  auto& l = ServiceLocator::instance();
  if (l.is_registered<AppTooltipNotifier>()) l.get<AppTooltipNotifier>().show_error_text(tr(TrKey(key)));
}

CalendarDate date_of(const DateTime& t) {
  const CivilTime c = civil_time(t.to_local());
  return CalendarDate{static_cast<int>(c.year), c.month, c.day};
}

}  // namespace

IssueNotificationDialogContent::IssueNotificationDialogContent(std::string issue_number, bool root,
                                                               IssueNotificationSubmit submit,
                                                               DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10),
      form_(tr("issue_create_notification_default_title", {{"number", issue_number}})),
      submit_(std::move(submit)),
      dialog_(std::move(dialog)),
      save_(FormButtonOptions{.label = UiText::key("admin_broadcast_schedule")}),
      cancel_(FormButtonOptions{.label = UiText::key("cancel")}) {
  set_border_width(16);
  const bool with_ids = ServiceLocator::instance().is_registered<BroadcastUserPicker>();
  targets_ = broadcast_target_options(root, with_ids);

  pack_start(*caption("issue_create_notification_subject"), Gtk::PACK_SHRINK);
  subject_ = std::make_unique<QuenloTextField>(
      QuenloTextFieldOptions{.controller = std::make_shared<TextController>(form_.subject),
                             .on_changed = [this](const std::string& text) { form_.subject = text; }});
  pack_start(*subject_, Gtk::PACK_SHRINK);

  auto body = std::make_shared<TextController>(form_.body);
  body->add_listener([this, holder = body.get()] { form_.body = holder->text(); });
  body_ = std::make_unique<BroadcastMarkdownField>(UiText::key("issue_create_notification_body"), body);
  pack_start(*body_, Gtk::PACK_SHRINK);

  pack_start(*caption("admin_broadcast_target"), Gtk::PACK_SHRINK);
  for (const auto& t : targets_) target_.append(t, tr(TrKey(broadcast_target_option_key(t))));
  target_.set_active_id(form_.target);
  target_.signal_changed().connect([this] {
    form_.set_target(target_.get_active_id());
    refresh();
  });
  pack_start(target_, Gtk::PACK_SHRINK);
  users_.signal_clicked().connect([this] { scope_.spawn(pick_users()); });
  users_.set_no_show_all(true);
  pack_start(users_, Gtk::PACK_SHRINK);

  schedule_.set_label(tr("admin_broadcast_schedule"));
  schedule_.set_active(form_.schedule);
  schedule_.signal_toggled().connect([this] {
    form_.schedule = schedule_.get_active();
    refresh();
  });
  pack_start(schedule_, Gtk::PACK_SHRINK);
  send_at_.signal_clicked().connect([this] { scope_.spawn(pick_send_time()); });
  send_at_.set_no_show_all(true);
  pack_start(send_at_, Gtk::PACK_SHRINK);

  pack_start(save_, Gtk::PACK_SHRINK);
  pack_start(cancel_, Gtk::PACK_SHRINK);
  refresh();
  show_all();
}

IssueNotificationDialogContent::~IssueNotificationDialogContent() = default;

void IssueNotificationDialogContent::refresh() {
  users_.set_visible(form_.target == "ids");
  users_.set_label(
      tr("admin_broadcast_users_selected", {{"count", static_cast<std::int64_t>(form_.picked.size())}}));
  send_at_.set_visible(form_.schedule);
  send_at_.set_label(form_.send_at ? format_issue_date(form_.send_at) : tr("admin_broadcast_send_at"));
  if (MyText* label = save_.label())
    label->set_value(UiText::key(form_.schedule ? "admin_broadcast_schedule" : "admin_broadcast_send_now"));
  save_.set_loading(form_.saving);
  save_.set_on_pressed(form_.saving ? std::function<void()>() : [this] { save(); });
  cancel_.set_on_pressed(form_.saving ? std::function<void()>() : [this] { dialog_.dismiss(); });
}

void IssueNotificationDialogContent::save() {
  if (form_.saving) return;
  if (auto problem = form_.check()) {
    show_error_key(*problem);
    return;
  }
  scope_.spawn(run_save());
}

Task<void> IssueNotificationDialogContent::run_save() {
  form_.saving = true;
  refresh();
  auto call = submit_(form_.build_input());
  const bool created = co_await std::move(call);
  if (created) {
    dialog_.complete(true);
    co_return;
  }
  form_.saving = false;
  refresh();
}

Task<void> IssueNotificationDialogContent::pick_send_time() {
  const auto now = std::chrono::system_clock::now();
  const DateTime suggested =
      form_.send_at ? *form_.send_at : DateTime::from_time_point(now + std::chrono::hours(1));
  CalendarLimits limits;
  limits.first = date_of(DateTime::from_time_point(now));
  limits.last = date_of(DateTime::from_time_point(now + std::chrono::seconds(31'536'000)));
  auto ask_date = show_app_date_picker(*this, date_of(suggested), limits);
  std::optional<CalendarDate> date = co_await std::move(ask_date);
  if (!date) co_return;
  const CivilTime at = civil_time(suggested.to_local());
  auto ask_time = show_app_time_picker(*this, TimeOfDay{at.hour, at.minute});
  std::optional<TimeOfDay> time = co_await std::move(ask_time);
  if (!time) co_return;
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:00", date->year, date->month, date->day,
                time->hour, time->minute);
  form_.send_at = parse_iso_date_time(text);
  refresh();
}

Task<void> IssueNotificationDialogContent::pick_users() {
  auto& l = ServiceLocator::instance();
  if (!l.is_registered<BroadcastUserPicker>()) co_return;
  auto pick = l.get<BroadcastUserPicker>().pick(*this, form_.picked);
  std::optional<std::vector<BroadcastPickedUser>> picked = co_await std::move(pick);
  if (!picked) co_return;
  form_.picked = std::move(*picked);
  refresh();
}

Task<void> show_issue_notification_dialog(Gtk::Widget& context, std::string issue_number,
                                          IssueNotificationSubmit submit) {
  const bool root = signed_in_user_root();
  ModalBuilder<bool> build = [issue_number, root, submit](DialogHandle<bool> dialog) {
    auto* content = Gtk::make_managed<IssueNotificationDialogContent>(issue_number, root, submit, dialog);
    FormModalOptions options;
    options.title = UiText::key("issue_create_notification_title");
    return std::unique_ptr<Gtk::Widget>(
        std::make_unique<FormDialog>(*content, std::move(options), [content] { content->save(); }));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

}  // namespace app
