/*
 * Drives the create dialog from one state object, `form_`: callbacks change it, and `refresh` then
 * brings the widgets and button handlers in line with it. Texts are the exception; they live in
 * `fields_` and are collected when saving. Template loading, the two pickers and the submission
 * run as coroutines spawned in `scope_`, each holding a bare pointer to the dialog content. Saving
 * checks the form, locks it, and either closes the dialog or unlocks it for another try.
 */
#include "app/view/apps/admin/broadcast_create_dialog.h"

#include "app/controller/apps/support/issues/issue_labels.h"
#include "app/controller/apps/support/issues/issue_roles.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/view/apps/admin/broadcast_content_fields.h"
#include "app/view/notifications/broadcast_form_fields.h"
#include "app/view/notifications/broadcast_user_picker_dialog.h"

namespace app {
namespace {

constexpr const char* kAccent = "#1E88E5";

// Null when no notifier is registered, so callers test the result before use.
AppTooltipNotifier* notifier() {
  auto& l = ServiceLocator::instance();
  return l.is_registered<AppTooltipNotifier>() ? &l.get<AppTooltipNotifier>() : nullptr;
}

// Keeps a button at its own width at the start of the row, where the vertical box would otherwise
// stretch it. Ownership does not change.
Gtk::Widget* left(Gtk::Widget& widget) {
  widget.set_halign(Gtk::ALIGN_START);
  return &widget;
}

}  // namespace

// `form_` is built from `options_.draft`, so `options_` must stay declared before it. Save and
// cancel get their handlers, and the two picker buttons their labels, from the `refresh` at the
// end.
BroadcastCreateDialogContent::BroadcastCreateDialogContent(BroadcastCreateOptions options,
                                                           DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 14),
      options_(std::move(options)),
      dialog_(std::move(dialog)),
      form_(options_.draft),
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
  // Holds its own copy of the templates. An id that is not among them is shown as it stands.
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

  // `form_` itself is the `aim` the fields edit, so its audience and platforms are already current
  // when this `refresh` runs.
  fields_ = Gtk::make_managed<BroadcastContentFields>(
      form_.initial, broadcast_target_options_for_account(false), form_, [this] { refresh(); });
  pack_start(*fields_, Gtk::PACK_SHRINK);
  // Keeps `show_all` from revealing the button; its visibility is decided in `refresh` alone. The
  // same holds for `send_at_` below.
  users_.set_no_show_all(true);
  fields_->add_below_target(*left(users_));

  schedule_ = Gtk::make_managed<BroadcastLabeledCheckbox>(form_.schedule, tr("admin_broadcast_schedule"),
                                                          [this](bool on) {
                                                            form_.schedule = on;
                                                            refresh();
                                                          });
  pack_start(*left(*schedule_), Gtk::PACK_SHRINK);
  send_at_.set_no_show_all(true);
  pack_start(*left(send_at_), Gtk::PACK_SHRINK);

  pack_start(*broadcast_dialog_buttons(save_, cancel_, 8), Gtk::PACK_SHRINK);
  show_all();
  // Must come last, as it dereferences the template, content and schedule pointers set above.
  refresh();
}

BroadcastCreateDialogContent::~BroadcastCreateDialogContent() {
  // The running coroutines point at this object, so they are stopped before its members go.
  scope_.cancel_all();
}

void BroadcastCreateDialogContent::refresh() {
  template_->set_value(form_.template_id);
  template_->set_enabled(!form_.template_loading);
  fields_->show_aim();
  // Changing the audience does not clear the picked users: pick three, switch away and back, and
  // the button counts three again.
  users_.set_visible(form_.target == "ids");
  if (MyText* label = users_.label())
    label->set_value(UiText::key("admin_broadcast_users_selected",
                                 {{"count", static_cast<std::int64_t>(form_.picked.size())}}));
  schedule_->set_value(form_.schedule);
  send_at_.set_visible(form_.schedule);
  // The chosen time likewise survives unticking the schedule box and shows again when it is
  // ticked.
  if (MyText* label = send_at_.label())
    label->set_value(form_.send_at ? UiText::plain(format_issue_date(form_.send_at))
                                   : UiText::key("admin_broadcast_send_at"));
  if (MyText* label = save_.label())
    label->set_value(UiText::key(form_.schedule ? "admin_broadcast_schedule" : "admin_broadcast_send_now"));
  // A template load blocks only saving, so the dialog can still be cancelled; a running submission
  // takes the handler from both buttons.
  const bool waiting = form_.saving || form_.template_loading;
  save_.set_loading(waiting);
  save_.set_on_pressed(waiting ? std::function<void()>() : [this] { save(); });
  cancel_.set_on_pressed(form_.saving ? std::function<void()>() : [this] { dialog_.dismiss(); });
}

void BroadcastCreateDialogContent::choose_template(std::string id) {
  form_.template_id = id;
  // Choosing no template only clears the id; texts, audience and platforms stay as they are.
  if (id.empty()) {
    refresh();
    return;
  }
  scope_.spawn(run_template(this, std::move(id)));
}

Task<void> BroadcastCreateDialogContent::run_template(BroadcastCreateDialogContent* self, std::string id) {
  // The refresh that follows disables the template field, so a second choice there cannot overlap
  // this load.
  self->form_.template_loading = true;
  self->refresh();
  try {
    auto load = self->options_.load_template(id);
    BroadcastTemplate found = co_await std::move(load);
    // The texts must be handed to the fields explicitly, since `refresh` does not write them.
    // Whatever `apply_template` changes in `form_` is shown by the refresh at the end.
    self->fields_->set_texts(self->form_.apply_template(found));
  } catch (...) {
    if (AppTooltipNotifier* n = notifier()) n->show_error_from_exception(std::current_exception());
  }
  // Reached after success and after a reported failure alike; with the flag left set, saving would
  // stay blocked.
  self->form_.template_loading = false;
  self->refresh();
}

void BroadcastCreateDialogContent::pick_users() {
  scope_.spawn(run_pick_users(this));
}

Task<void> BroadcastCreateDialogContent::run_pick_users(BroadcastCreateDialogContent* self) {
  auto pick = show_broadcast_user_picker_dialog(*self, self->form_.picked);
  std::optional<BroadcastPickerAnswer> picked = co_await std::move(pick);
  // No answer keeps the earlier picks, while an answer replaces them whole, even with an empty
  // selection.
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
  // Without an answer the earlier time stays.
  if (!at) co_return;
  self->form_.send_at = at;
  self->refresh();
}

void BroadcastCreateDialogContent::save() {
  // Enter calls `save` directly, past the button whose handler `refresh` removes, so the busy
  // state is tested here too.
  if (form_.saving || form_.template_loading) return;
  LocaleMap title = fields_->title();
  LocaleMap body = fields_->body();
  const std::string version = fields_->version().text();
  // `check` gives the translation key of a problem, or nothing. On a problem the form is not
  // locked, so the user can correct it and save again.
  if (auto problem = form_.check(title, body, version, signed_in_user_root())) {
    show_broadcast_form_problem(*problem);
    return;
  }
  // Set before the coroutine is spawned, so a second Enter returns at the guard above. The input
  // is built here as well, and later edits do not reach the submission.
  form_.saving = true;
  refresh();
  scope_.spawn(run_save(this, form_.build_input(std::move(title), std::move(body), version)));
}

Task<void> BroadcastCreateDialogContent::run_save(BroadcastCreateDialogContent* self,
                                                  CreateBroadcastInput input) {
  auto call = self->options_.submit(std::move(input));
  const bool created = co_await std::move(call);
  if (created) {
    // Completing closes the dialog and may end the life of `self`, so nothing touches it
    // afterwards.
    self->dialog_.complete(true);
    co_return;
  }
  // A refused submission keeps all entries and gives the buttons their handlers back; `submit` has
  // reported the reason itself.
  self->form_.saving = false;
  self->refresh();
}

// This accessor and the three below are defined here because the header only forward-declares
// `BroadcastContentFields`.
TextController& BroadcastCreateDialogContent::title_en() {
  return fields_->title_en();
}

TextController& BroadcastCreateDialogContent::version() {
  return fields_->version();
}

BroadcastSelectField& BroadcastCreateDialogContent::target_field() {
  return fields_->target_field();
}

BroadcastPlatformsField& BroadcastCreateDialogContent::platforms_field() {
  return fields_->platforms_field();
}

Task<void> show_broadcast_create_dialog(Gtk::Widget& context, BroadcastCreateOptions options) {
  auto shown = show_broadcast_form_dialog(
      context, UiText::key("admin_broadcast_create_title"),
      [options = std::move(options)](DialogHandle<bool> dialog) {
        // The content gets its own copy of the options. The save callback holds a bare pointer to
        // this managed widget, so it must not be run once the dialog has destroyed it.
        auto* content = Gtk::make_managed<BroadcastCreateDialogContent>(options, std::move(dialog));
        return BroadcastDialogParts{content, [content] { content->save(); }};
      });
  co_await std::move(shown);
}

}  // namespace app
