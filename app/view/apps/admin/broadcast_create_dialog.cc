#include "app/view/apps/admin/broadcast_create_dialog.h"

#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/controller/apps/support/issues/issue_roles.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/view/notifications/broadcast_form_fields.h"
#include "app/view/notifications/broadcast_user_picker_dialog.h"

namespace app {
namespace {

constexpr const char* kAccent = "#1E88E5";

AppTooltipNotifier* notifier() {
  auto& l = ServiceLocator::instance();
  return l.is_registered<AppTooltipNotifier>() ? &l.get<AppTooltipNotifier>() : nullptr;
}

void show_error_key(const std::string& key) {
  if (AppTooltipNotifier* n = notifier()) n->show_error_text(tr(TrKey(key)));
}

Gtk::Widget* left(Gtk::Widget& widget) {
  widget.set_halign(Gtk::ALIGN_START);
  return &widget;
}

}  // namespace

BroadcastCreateDialogContent::BroadcastCreateDialogContent(BroadcastCreateOptions options,
                                                           DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 14),
      options_(std::move(options)),
      dialog_(std::move(dialog)),
      form_(options_.draft),
      title_en_(std::make_shared<TextController>(form_.initial.title_en)),
      title_ru_(std::make_shared<TextController>(form_.initial.title_ru)),
      body_en_(std::make_shared<TextController>(form_.initial.body_en)),
      body_ru_(std::make_shared<TextController>(form_.initial.body_ru)),
      version_(std::make_shared<TextController>(form_.initial.version)),
      users_(FormButtonOptions{.on_pressed = [this] { pick_users(); },
                               .label = UiText::plain(""),
                               .width = 260,
                               .color = CssColor(kAccent),
                               .label_color = CssColor(kAccent)}),
      send_at_(FormButtonOptions{
          .on_pressed = [this] { pick_send_at(); }, .label = UiText::plain(""), .width = 260}),
      save_(FormButtonOptions{.label = UiText::key("admin_broadcast_send_now"), .width = 260}),
      cancel_(FormButtonOptions{.label = UiText::key("cancel"), .width = 260}) {
  set_border_width(16);
  std::vector<std::string> template_ids{""};
  for (const auto& t : options_.templates) template_ids.push_back(t.id);
  auto template_label = [templates = options_.templates](const std::string& id) -> std::string {
    if (id.empty()) return tr("admin_broadcast_template_none");
    for (const auto& t : templates)
      if (t.id == id) return t.name;
    return id;
  };
  template_ = Gtk::make_managed<BroadcastSelectField>(UiText::key("admin_broadcast_template"), "",
                                                      template_ids, template_label,
                                                      [this](const std::string& id) { choose_template(id); });
  pack_start(*template_, Gtk::PACK_SHRINK);

  pack_start(*Gtk::make_managed<BroadcastLocaleFields>(title_en_, title_ru_, body_en_, body_ru_),
             Gtk::PACK_SHRINK);

  target_ = Gtk::make_managed<BroadcastSelectField>(
      UiText::key("admin_broadcast_target"), form_.target, broadcast_target_options_for_account(false),
      broadcast_target_option_label, [this](const std::string& target) {
        form_.set_target(target);
        refresh();
      });
  pack_start(*target_, Gtk::PACK_SHRINK);
  users_.set_no_show_all(true);
  pack_start(*left(users_), Gtk::PACK_SHRINK);

  platforms_ =
      Gtk::make_managed<BroadcastPlatformsField>(form_.platforms, [this](std::set<std::string> next) {
        form_.platforms = std::move(next);
        refresh();
      });
  pack_start(*platforms_, Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<BroadcastVersionField>(version_), Gtk::PACK_SHRINK);

  schedule_ = Gtk::make_managed<BroadcastLabeledCheckbox>(form_.schedule, tr("admin_broadcast_schedule"),
                                                          [this](bool on) {
                                                            form_.schedule = on;
                                                            refresh();
                                                          });
  pack_start(*left(*schedule_), Gtk::PACK_SHRINK);
  send_at_.set_no_show_all(true);
  pack_start(*left(send_at_), Gtk::PACK_SHRINK);

  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  buttons->set_halign(Gtk::ALIGN_CENTER);
  buttons->pack_start(save_, Gtk::PACK_SHRINK);
  buttons->pack_start(cancel_, Gtk::PACK_SHRINK);
  pack_start(*buttons, Gtk::PACK_SHRINK);
  show_all();
  refresh();
}

BroadcastCreateDialogContent::~BroadcastCreateDialogContent() {
  scope_.cancel_all();
}

void BroadcastCreateDialogContent::refresh() {
  template_->set_enabled(!form_.template_loading);
  target_->set_value(form_.target);
  platforms_->set_selected(form_.platforms);
  users_.set_visible(form_.target == "ids");
  if (MyText* label = users_.label())
    label->set_value(UiText::key("admin_broadcast_users_selected",
                                 {{"count", static_cast<std::int64_t>(form_.picked.size())}}));
  schedule_->set_value(form_.schedule);
  send_at_.set_visible(form_.schedule);
  if (MyText* label = send_at_.label())
    label->set_value(form_.send_at ? UiText::plain(format_issue_date(form_.send_at))
                                   : UiText::key("admin_broadcast_send_at"));
  if (MyText* label = save_.label())
    label->set_value(UiText::key(form_.schedule ? "admin_broadcast_schedule" : "admin_broadcast_send_now"));
  const bool waiting = form_.saving || form_.template_loading;
  save_.set_loading(waiting);
  save_.set_on_pressed(waiting ? std::function<void()>() : [this] { save(); });
  cancel_.set_on_pressed(form_.saving ? std::function<void()>() : [this] { dialog_.dismiss(); });
}

void BroadcastCreateDialogContent::choose_template(std::string id) {
  form_.template_id = id;
  if (id.empty()) {
    refresh();
    return;
  }
  scope_.spawn(run_template(this, std::move(id)));
}

Task<void> BroadcastCreateDialogContent::run_template(BroadcastCreateDialogContent* self, std::string id) {
  self->form_.template_loading = true;
  self->refresh();
  try {
    auto load = self->options_.load_template(id);
    BroadcastTemplate found = co_await std::move(load);
    const BroadcastCreateForm::Texts texts = self->form_.apply_template(found);
    self->title_en_->set_text(texts.title_en);
    self->title_ru_->set_text(texts.title_ru);
    self->body_en_->set_text(texts.body_en);
    self->body_ru_->set_text(texts.body_ru);
    self->version_->set_text(texts.version);
  } catch (...) {
    if (AppTooltipNotifier* n = notifier()) n->show_error_from_exception(std::current_exception());
  }
  self->form_.template_loading = false;
  self->refresh();
}

void BroadcastCreateDialogContent::pick_users() {
  scope_.spawn(run_pick_users(this));
}

Task<void> BroadcastCreateDialogContent::run_pick_users(BroadcastCreateDialogContent* self) {
  auto pick = show_broadcast_user_picker_dialog(*self, self->form_.picked);
  std::optional<BroadcastPickerAnswer> picked = co_await std::move(pick);
  if (!picked) co_return;
  self->form_.picked = std::move(*picked);
  self->refresh();
}

void BroadcastCreateDialogContent::pick_send_at() {
  scope_.spawn(run_pick_send_at(this));
}

Task<void> BroadcastCreateDialogContent::run_pick_send_at(BroadcastCreateDialogContent* self) {
  auto pick = pick_broadcast_send_at(*self, self->form_.send_at);
  std::optional<DateTime> at = co_await std::move(pick);
  if (!at) co_return;
  self->form_.send_at = at;
  self->refresh();
}

void BroadcastCreateDialogContent::save() {
  if (form_.saving || form_.template_loading) return;
  LocaleMap title = locale_map_from_controllers(*title_en_, *title_ru_);
  LocaleMap body = locale_map_from_controllers(*body_en_, *body_ru_);
  if (auto problem = form_.check(title, body, version_->text(), signed_in_user_root())) {
    show_error_key(*problem);
    return;
  }
  form_.saving = true;
  refresh();
  scope_.spawn(run_save(this, form_.build_input(std::move(title), std::move(body), version_->text())));
}

Task<void> BroadcastCreateDialogContent::run_save(BroadcastCreateDialogContent* self,
                                                  CreateBroadcastInput input) {
  auto call = self->options_.submit(std::move(input));
  const bool created = co_await std::move(call);
  if (created) {
    self->dialog_.complete(true);
    co_return;
  }
  self->form_.saving = false;
  self->refresh();
}

Task<void> show_broadcast_create_dialog(Gtk::Widget& context, BroadcastCreateOptions options) {
  ModalBuilder<bool> build = [options = std::move(options)](DialogHandle<bool> dialog) {
    auto* content = Gtk::make_managed<BroadcastCreateDialogContent>(options, dialog);
    FormModalOptions frame;
    frame.title = UiText::key("admin_broadcast_create_title");
    frame.sizing = FormModalSizing{.max_width = 760, .min_width = 560, .width = 720, .min_height = 360};
    return std::unique_ptr<Gtk::Widget>(
        std::make_unique<FormDialog>(*content, std::move(frame), [content] { content->save(); }));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

}  // namespace app
