/*
 * Runs a password form whose look follows three members: busy_, obscured_ and error_key_. Handlers
 * change these and refresh() redraws the widgets from them. The unlock button and the dialog's
 * submit callback both enter submit(), which refuses an empty field, marks the form busy and
 * starts run(). run() awaits the caller's attempt, then either ends with the form still busy or
 * stores an error key and gives the field back for another try.
 */
#include "app/helpers/widgets/documents/archive_password_dialog.h"

#include <glibmm/main.h>
#include <gtkmm/image.h>

#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/utils/archive/document_archive.h"
#include "app/helpers/widgets/form_dialog.h"

namespace app {
namespace {

constexpr const char* kDanger = "#DC3545";

}  // namespace

ArchivePasswordContent::ArchivePasswordContent(Attempt attempt, std::function<void()> cancel)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0),
      attempt_(std::move(attempt)),
      cancel_action_(std::move(cancel)),
      field_(QuenloTextFieldOptions{.hint = UiText::key("password"),
                                    .on_changed = [this](const std::string&) { show_error(std::nullopt); },
                                    .suffix = &eye_,
                                    .obscure_text = true,
                                    .autofocus = true,
                                    .keyboard_type = KeyboardType::password}),
      error_(UiText::plain(""), MyTextOptions{.type = MyTextType::bodySmall, .color = CssColor(kDanger)}),
      unlock_(FormButtonOptions{.on_pressed = [this] { submit(); },
                                .label = UiText::key("ws_document_preview_archive_unlock"),
                                .width = 260}),
      cancel_(FormButtonOptions{
          .on_pressed = [this] { cancel_action_(); }, .label = UiText::key("cancel"), .width = 260}) {
  eye_.set_relief(Gtk::RELIEF_NONE);
  // A click on the eye leaves the focus where it is, so the user can go on typing in the field.
  eye_.set_focus_on_click(false);
  eye_.signal_clicked().connect([this] {
    obscured_ = !obscured_;
    field_.set_obscure_text(obscured_);
    refresh();
  });
  auto* hint =
      Gtk::make_managed<MyText>(UiText::key("ws_document_preview_archive_password_hint"), MyTextOptions{});
  hint->set_halign(Gtk::ALIGN_START);
  pack_start(*hint, Gtk::PACK_SHRINK);
  field_.set_margin_top(16);
  pack_start(field_, Gtk::PACK_SHRINK);
  error_.set_margin_top(8);
  error_.set_halign(Gtk::ALIGN_START);
  // Keeps show_all(), here or from a parent, from revealing the empty error line; only refresh()
  // shows it.
  error_.set_no_show_all(true);
  pack_start(error_, Gtk::PACK_SHRINK);
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  buttons->set_halign(Gtk::ALIGN_CENTER);
  buttons->set_margin_top(20);
  buttons->pack_start(unlock_, Gtk::PACK_SHRINK);
  buttons->pack_start(cancel_, Gtk::PACK_SHRINK);
  pack_start(*buttons, Gtk::PACK_SHRINK);
  refresh();
  show_all();
  // The field asks for the focus after the first frame and once more after
  // the next one (the card is placed in between).
  Glib::signal_idle().connect_once(sigc::track_obj([this] { focus_field(); }, *this));
  // track_obj ties both calls to this object, so one still waiting when the dialog is destroyed is
  // dropped.
  Glib::signal_timeout().connect_once(sigc::track_obj([this] { focus_field(); }, *this), 50);
}

ArchivePasswordContent::~ArchivePasswordContent() = default;

std::optional<std::string> ArchivePasswordContent::error_text() const {
  if (!error_key_) return std::nullopt;
  return tr(TrKey(*error_key_));
}

void ArchivePasswordContent::focus_field() {
  if (field_.get_mapped()) field_.entry().grab_focus();
}

void ArchivePasswordContent::show_error(std::optional<std::string> key) {
  // Each edit of the field comes here with no key; without a shown error nothing is redrawn.
  if (error_key_ == key) return;
  error_key_ = std::move(key);
  refresh();
}

// Brings every changing widget in line with the state members, so a caller sets those first and
// then calls this once.
void ArchivePasswordContent::refresh() {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(obscured_ ? "view-conceal-symbolic" : "view-reveal-symbolic",
                            Gtk::ICON_SIZE_BUTTON);
  image->set_pixel_size(20);
  eye_.set_image(*image);
  if (error_key_) {
    error_.set_value(UiText::key(*error_key_));
    error_.show();
  } else {
    error_.hide();
  }
  unlock_.set_loading(busy_);
  // While an attempt runs the cancel button has no action; afterwards it gets its action back.
  cancel_.set_on_pressed(busy_ ? std::function<void()>()
                               : std::function<void()>([this] { cancel_action_(); }));
  field_.entry().set_sensitive(!busy_);
}

void ArchivePasswordContent::submit() {
  if (busy_) return;
  // The password is tried exactly as typed; only an empty one is refused.
  std::string password = field_.text();
  if (password.empty()) {
    show_error(std::string(archive_keys::kPasswordRequired));
    focus_field();
    return;
  }
  busy_ = true;
  // Reset directly, not through show_error(), which returns early when there was no error and
  // would leave the busy state undrawn.
  error_key_.reset();
  refresh();
  scope_.spawn(run(std::move(password)));
}

// The attempt is both created and awaited inside the try, so a throw from either step ends as an
// error key. On success busy_ stays true, which keeps submit() from starting a second attempt
// while the dialog closes. An attempt that gives false without throwing clears the error and frees
// the form.
Task<void> ArchivePasswordContent::run(std::string password) {
  std::optional<std::string> failure;
  try {
    auto attempt = attempt_(std::move(password));
    const bool done = co_await std::move(attempt);
    if (done) co_return;  // the dialog is closing with the result
  } catch (const DocumentArchiveException& e) {
    failure = e.key();
  } catch (...) {
    failure = std::string(archive_keys::kFailed);
  }
  busy_ = false;
  error_key_ = failure;
  refresh();
  // Must follow refresh(): the entry was insensitive during the attempt and could not hold the
  // focus.
  focus_field();
}

std::unique_ptr<Gtk::Widget> make_archive_password_dialog(ArchivePasswordContent::Attempt attempt,
                                                          std::function<void()> cancel) {
  auto* content = Gtk::make_managed<ArchivePasswordContent>(std::move(attempt), std::move(cancel));
  auto dialog = std::make_unique<FormDialog>(
      *content,
      FormModalOptions{.title = UiText::key("ws_document_preview_archive_password_title"),
                       .sizing = FormModalSizing{.max_width = 440, .min_width = 380, .min_height = 280}},
      [content] { content->submit(); });
  return dialog;
}

}  // namespace app
