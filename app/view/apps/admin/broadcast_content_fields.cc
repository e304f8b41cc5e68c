/*
 * Keeps the shared broadcast fields in step with two stores: five text controllers hold the texts,
 * and the caller's `aim` holds audience and platforms. An edit of the audience or platforms goes
 * into `aim` and is then announced through `changed`; `show_aim` is the way back, for an owner
 * that altered `aim` itself. Texts announce nothing here and are read on demand. The free
 * functions report a failed check, stack the buttons and open caller-built content in a modal
 * form.
 */
#include "app/view/apps/admin/broadcast_content_fields.h"

#include "app/di/service_locator.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/messages/app_tooltip_notifier.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/view/notifications/broadcast_form_fields.h"

namespace app {

BroadcastContentFields::BroadcastContentFields(const BroadcastCreateForm::Texts& initial,
                                               std::vector<std::string> target_options, BroadcastAim& aim,
                                               std::function<void()> changed)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 14),
      aim_(aim),
      title_en_(std::make_shared<TextController>(initial.title_en)),
      title_ru_(std::make_shared<TextController>(initial.title_ru)),
      body_en_(std::make_shared<TextController>(initial.body_en)),
      body_ru_(std::make_shared<TextController>(initial.body_ru)),
      version_(std::make_shared<TextController>(initial.version)) {
  pack_start(*Gtk::make_managed<BroadcastLocaleFields>(title_en_, title_ru_, body_en_, body_ru_),
             Gtk::PACK_SHRINK);
  target_ = Gtk::make_managed<BroadcastSelectField>(UiText::key("admin_broadcast_target"), aim_.target,
                                                    std::move(target_options), broadcast_target_option_label,
                                                    [this, changed](const std::string& target) {
                                                      // Stored before `changed` runs: the create dialog
                                                      // answers with a refresh that calls `show_aim`,
                                                      // which would otherwise put the old audience back.
                                                      aim_.target = target;
                                                      changed();
                                                    });
  pack_start(*target_, Gtk::PACK_SHRINK);
  platforms_ =
      Gtk::make_managed<BroadcastPlatformsField>(aim_.platforms, [this, changed](std::set<std::string> next) {
        aim_.platforms = std::move(next);
        changed();
      });
  pack_start(*platforms_, Gtk::PACK_SHRINK);
  pack_start(*Gtk::make_managed<BroadcastVersionField>(version_), Gtk::PACK_SHRINK);
  show_all();
}

// Writes into the existing controllers instead of replacing them, because the entry fields share
// them. `aim_` is left alone and `changed` is not called.
void BroadcastContentFields::set_texts(const BroadcastCreateForm::Texts& texts) {
  title_en_->set_text(texts.title_en);
  title_ru_->set_text(texts.title_ru);
  body_en_->set_text(texts.body_en);
  body_ru_->set_text(texts.body_ru);
  version_->set_text(texts.version);
}

LocaleMap BroadcastContentFields::title() const {
  return locale_map_from_controllers(*title_en_, *title_ru_);
}

LocaleMap BroadcastContentFields::body() const {
  return locale_map_from_controllers(*body_en_, *body_ru_);
}

void BroadcastContentFields::show_aim() {
  target_->set_value(aim_.target);
  platforms_->set_selected(aim_.platforms);
}

void BroadcastContentFields::add_below_target(Gtk::Widget& widget) {
  pack_start(widget, Gtk::PACK_SHRINK);
  // The constructor packs texts 0, audience 1, platforms 2, version 3. The new widget lands at 4
  // and moves to 2, pushing platforms to 3, so a change of packing order must change this index.
  reorder_child(widget, 2);
}

void show_broadcast_form_problem(const std::string& key) {
  auto& l = ServiceLocator::instance();
  if (l.is_registered<AppTooltipNotifier>()) l.get<AppTooltipNotifier>().show_error_text(tr(TrKey(key)));
}

Gtk::Box* broadcast_dialog_buttons(Gtk::Widget& save, Gtk::Widget& cancel, int gap) {
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, gap);
  buttons->set_halign(Gtk::ALIGN_CENTER);
  buttons->pack_start(save, Gtk::PACK_SHRINK);
  buttons->pack_start(cancel, Gtk::PACK_SHRINK);
  return buttons;
}

Task<void> show_broadcast_form_dialog(Gtk::Widget& context, UiText title,
                                      std::function<BroadcastDialogParts(DialogHandle<bool>)> make) {
  // The builder owns `title` and `make`, and copies the title on each run. `make` must return a
  // non-null content, which is dereferenced below.
  ModalBuilder<bool> build = [title = std::move(title), make = std::move(make)](DialogHandle<bool> dialog) {
    BroadcastDialogParts parts = make(std::move(dialog));
    FormModalOptions frame;
    frame.title = title;
    frame.sizing = FormModalSizing{.max_width = 760, .min_width = 560, .width = 720, .min_height = 360};
    return std::unique_ptr<Gtk::Widget>(
        std::make_unique<FormDialog>(*parts.content, std::move(frame), std::move(parts.save)));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  // The answer is dropped, so a caller learns that the dialog closed but not whether it was saved.
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

}  // namespace app
