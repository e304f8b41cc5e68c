#include "app/view/notifications/broadcast_user_picker_dialog.h"

#include "app/di/service_locator.h"
#include "app/domain/usecases/notifications_use_cases.h"
#include "app/domain/usecases/root_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/quenlo_text_field.h"
#include "app/view/notifications/broadcast_form_fields.h"

namespace app {
namespace {

BroadcastUserPageLoader loader_or_service(BroadcastUserPageLoader given) {
  if (given) return given;
  return service_users_page_loader(ServiceLocator::instance().get<RootUseCases>());
}

AppTooltipNotifier* notifier() {
  auto& l = ServiceLocator::instance();
  return l.is_registered<AppTooltipNotifier>() ? &l.get<AppTooltipNotifier>() : nullptr;
}

}  // namespace

BroadcastUserPickerContent::BroadcastUserPickerContent(std::vector<BroadcastPickedUser> initial,
                                                       BroadcastUserPickerOptions options,
                                                       DialogHandle<BroadcastPickerAnswer> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10),
      model_(std::move(initial), loader_or_service(options.load_page), static_cast<bool>(options.load_page),
             options.all_selected_means_all),
      dialog_(std::move(dialog)),
      ok_(FormButtonOptions{.on_pressed = [this] { confirm(); }, .label = UiText::key("ok"), .width = 260}),
      cancel_(FormButtonOptions{
          .on_pressed = [this] { dialog_.dismiss(); }, .label = UiText::key("cancel"), .width = 260}) {
  set_border_width(16);
  search_ = std::make_unique<QuenloTextField>(
      QuenloTextFieldOptions{.hint = UiText::key("search"),
                             .on_changed = [this](const std::string& text) { model_.set_search(text); },
                             .suffix = &spinner_,
                             .autofocus = true});
  pack_start(*search_, Gtk::PACK_SHRINK);

  auto* all_row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  select_all_ = Gtk::make_managed<BroadcastLabeledCheckbox>(false, "");
  all_row->pack_start(*select_all_, Gtk::PACK_SHRINK);
  count_ = Gtk::make_managed<MyText>(UiText::plain(""),
                                     MyTextOptions{.type = MyTextType::bodySmall, .font_weight = 600});
  all_row->pack_start(*count_, Gtk::PACK_SHRINK);
  pack_start(*all_row, Gtk::PACK_SHRINK);

  scroll_.set_size_request(-1, 280);
  scroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll_.add(list_);
  pack_start(scroll_, Gtk::PACK_EXPAND_WIDGET);

  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  buttons->set_halign(Gtk::ALIGN_CENTER);
  buttons->pack_start(ok_, Gtk::PACK_SHRINK);
  buttons->pack_start(cancel_, Gtk::PACK_SHRINK);
  pack_start(*buttons, Gtk::PACK_SHRINK);

  model_.on_changed = [this] { refresh(); };
  model_.on_error = [](std::exception_ptr error) {
    if (AppTooltipNotifier* n = notifier()) n->show_error_from_exception(error);
  };
  show_all();
  refresh();
  model_.start();
}

BroadcastUserPickerContent::~BroadcastUserPickerContent() {
  model_.on_changed = nullptr;
  model_.on_error = nullptr;
}

void BroadcastUserPickerContent::refresh() {
  spinner_.set_visible(model_.loading());
  if (model_.loading())
    spinner_.start();
  else
    spinner_.stop();
  select_all_->set_value(model_.all_visible_selected());
  select_all_->set_on_change(model_.users().empty() ? std::function<void(bool)>()
                                                    : [this](bool) { model_.toggle_all_visible(); });
  count_->set_value(UiText::key("admin_broadcast_users_selected",
                                {{"count", static_cast<std::int64_t>(model_.selected().size())}}));
  // Rows are rebuilt only when the list changed; ticks update in place.
  if (shown_ != model_.users() || model_.users().empty() || list_.get_children().empty()) {
    for (Gtk::Widget* child : list_.get_children()) list_.remove(*child);  // managed: destroyed
    rows_.clear();
    shown_ = model_.users();
    if (shown_.empty()) {
      auto* empty =
          Gtk::make_managed<MyText>(model_.loading() ? UiText::plain("") : UiText::key(model_.empty_key()),
                                    MyTextOptions{.muted = true, .text_align = Gtk::JUSTIFY_CENTER});
      empty->set_vexpand(true);
      list_.pack_start(*empty, Gtk::PACK_EXPAND_WIDGET);
    }
    for (const auto& user : shown_) {
      const std::string label = user.name.empty() ? user.email : user.name + "\n" + user.email;
      auto* row = Gtk::make_managed<BroadcastLabeledCheckbox>(
          false, label, [this, user](bool on) { model_.toggle(user, on); });
      row->set_margin_start(4);
      list_.pack_start(*row, Gtk::PACK_SHRINK);
      rows_.push_back(row);
    }
    list_.show_all();
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) rows_[i]->set_value(model_.is_selected(shown_[i].id));
}

void BroadcastUserPickerContent::confirm() {
  if (auto answer = model_.confirm()) dialog_.complete(std::move(*answer));
}

Task<std::optional<BroadcastPickerAnswer>> show_broadcast_user_picker_dialog(
    Gtk::Widget& context, std::vector<BroadcastPickedUser> initial, BroadcastUserPickerOptions options) {
  ModalBuilder<BroadcastPickerAnswer> build = [initial = std::move(initial), options = std::move(options)](
                                                  DialogHandle<BroadcastPickerAnswer> dialog) {
    auto* content = Gtk::make_managed<BroadcastUserPickerContent>(initial, options, dialog);
    FormModalOptions frame;
    frame.title = UiText::key("admin_broadcast_pick_users");
    frame.sizing = FormModalSizing{.max_width = 600, .min_width = 440, .width = 560, .min_height = 460};
    return std::unique_ptr<Gtk::Widget>(
        std::make_unique<FormDialog>(*content, std::move(frame), [content] { content->confirm(); }));
  };
  return show_modal<BroadcastPickerAnswer>(context, std::move(build));
}

namespace {

Task<std::optional<std::vector<std::string>>> pick_purge_user_ids(Gtk::Widget& context,
                                                                  BroadcastUserPickerOptions options) {
  auto pick = show_broadcast_user_picker_dialog(context, {}, std::move(options));
  std::optional<BroadcastPickerAnswer> answer = co_await std::move(pick);
  PurgeUserChoice choice = purge_user_choice(answer);
  if (choice.error_key)
    if (AppTooltipNotifier* n = notifier()) n->show_error_text(tr(TrKey(*choice.error_key)));
  co_return choice.ids;
}

}  // namespace

Task<std::optional<std::vector<std::string>>> pick_inbox_purge_user_ids(Gtk::Widget& context) {
  return pick_purge_user_ids(context, {});
}

Task<std::optional<std::vector<std::string>>> pick_broadcast_purge_user_ids(Gtk::Widget& context,
                                                                            std::string broadcast_id) {
  BroadcastUserPickerOptions options;
  options.load_page = broadcast_recipients_page_loader(
      ServiceLocator::instance().get<NotificationsUseCases>(), std::move(broadcast_id));
  return pick_purge_user_ids(context, std::move(options));
}

}  // namespace app
