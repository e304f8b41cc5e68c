/*
 * Builds the body of a member card and runs it as a modal dialog. The texts come straight from the
 * member passed in and are laid out at once, while the picture is fetched by a task in the body's
 * scope, so the card can be read before the download ends. The width switch calls arrange to
 * restack avatar and fields when the available width changes. The function that shows the dialog
 * stays suspended until the dialog is finished.
 */
#include "app/view/apps/workspace/reference/ws_member_card_dialog.h"

#include <glibmm/main.h>

#include <stdexcept>

#include "app/controller/apps/workspace/reference/ws_members_controller.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/user_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/widgets/form_buttons.h"
#include "app/helpers/widgets/form_dialog.h"
#include "app/helpers/widgets/kit_css.h"
#include "app/helpers/widgets/my_text.h"

namespace app {
namespace {

constexpr const char* kOnline = "#2E7D32";
constexpr const char* kOffline = "#DC3545";

// The lambda is a plain function that returns a task, not a coroutine, so the missing-service
// error is thrown by the call itself, before there is a task to await. The service is looked up
// when the loader is called, not when it is made.
MemberAvatarLoader locator_loader() {
  return [](std::string avatar_id, std::string user_id) -> Task<std::vector<std::uint8_t>> {
    auto& l = ServiceLocator::instance();
    if (!l.is_registered<UserUseCases>()) throw std::logic_error("The user service is not available.");
    return l.get<UserUseCases>().download_avatar(std::move(avatar_id), std::move(user_id));
  };
}

// A semibold label over a value in a faint rounded box; "—" for nothing.
Gtk::Widget* read_only_field(const char* label_key, const std::string& value, const char* color = nullptr) {
  auto* field = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  field->pack_start(*Gtk::make_managed<MyText>(UiText::key(label_key), MyTextOptions{.font_weight = 600}),
                    Gtk::PACK_SHRINK);
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  set_widget_css(*box, "background: rgba(96, 125, 139, 0.10); border-radius: 8px; padding: 14px 12px;");
  // A colour also switches the text to weight 600, so the status stands out while the other values
  // stay at 400.
  auto* text = Gtk::make_managed<MyText>(UiText::plain(value.empty() ? "—" : value),
                                         MyTextOptions{.font_weight = color ? 600 : 400});
  if (color) set_widget_css(*text, std::string("color: ") + color + ";");
  text->set_halign(Gtk::ALIGN_START);
  box->pack_start(*text, Gtk::PACK_SHRINK);
  field->pack_start(*box, Gtk::PACK_SHRINK);
  return field;
}

}  // namespace

WsMemberCardBody::WsMemberCardBody(WorkspaceMember member, MemberAvatarLoader loader, DialogCloser dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 24), member_(std::move(member)), dialog_(std::move(dialog)) {
  // The order is fixed: the fields below read these entries by index.
  values_ = {member_.name, member_.email, ws_role_label(member_.acl),
             member_.online ? tr("ws_status_online") : tr("ws_status_offline")};
  fields_.pack_start(*read_only_field("name", values_[0]), Gtk::PACK_SHRINK);
  fields_.pack_start(*read_only_field("email_address", values_[1]), Gtk::PACK_SHRINK);
  fields_.pack_start(*read_only_field("ws_role", values_[2]), Gtk::PACK_SHRINK);
  fields_.pack_start(*read_only_field("status", values_[3], member_.online ? kOnline : kOffline),
                     Gtk::PACK_SHRINK);
  avatar_slot_.set_size_request(168, -1);
  avatar_slot_.pack_start(avatar_, Gtk::PACK_SHRINK);
  top_.pack_start(avatar_slot_, Gtk::PACK_SHRINK);
  top_.pack_start(fields_, Gtk::PACK_EXPAND_WIDGET);
  pack_start(top_, Gtk::PACK_SHRINK);
  auto* close = Gtk::make_managed<FormPrimaryButton>(FormButtonOptions{
      .on_pressed = [this] { dialog_.close(); }, .label = UiText::key("ws_member_card_close"), .width = 260});
  close->set_halign(Gtk::ALIGN_CENTER);
  pack_start(*close, Gtk::PACK_SHRINK);
  show_all();
  // A missing id and an empty one both skip the download, so the avatar never enters its loading
  // state without a task to end it.
  if (member_.avatar_id && !member_.avatar_id->empty()) {
    avatar_.set_loading(true);
    scope_.spawn(load_avatar(this, loader ? std::move(loader) : locator_loader()));
  }
}

WsMemberCardBody::~WsMemberCardBody() = default;

// The wide form reserves 168 pixels for the avatar column, more than the 128 that a radius of 64
// takes. In the stacked form -1 withdraws that minimum, so the column can shrink with the dialog.
void WsMemberCardBody::arrange(bool side_by_side) {
  top_.set_orientation(side_by_side ? Gtk::ORIENTATION_HORIZONTAL : Gtk::ORIENTATION_VERTICAL);
  top_.set_spacing(side_by_side ? 24 : 20);
  avatar_slot_.set_size_request(side_by_side ? 168 : -1, -1);
  avatar_.set_radius(side_by_side ? 64 : 56);
}

// Needs a member with an avatar id, which the constructor checks before spawning. The loader is
// called inside the try block so that an error thrown before the task exists is handled like a
// failed download.
Task<void> WsMemberCardBody::load_avatar(WsMemberCardBody* self, MemberAvatarLoader loader) {
  std::vector<std::uint8_t> bytes;
  try {
    auto download = loader(*self->member_.avatar_id, self->member_.user_id);
    bytes = co_await std::move(download);
  } catch (...) {
    bytes.clear();  // the glyph stays; nothing is said
  }
  // Reached after success and failure alike, so the loading state ends either way; empty bytes
  // stand for no picture.
  self->avatar_.set_loading(false);
  self->avatar_.set_picture(std::move(bytes));
}

Task<void> show_ws_member_card_dialog(Gtk::Widget& context, WorkspaceMember member,
                                      MemberAvatarLoader loader) {
  // The lambda is not mutable, so the body receives copies of the captured member and loader.
  ModalBuilder<bool> build = [member = std::move(member), loader = std::move(loader)](
                                 DialogHandle<bool> dialog) -> std::unique_ptr<Gtk::Widget> {
    auto* body = Gtk::make_managed<WsMemberCardBody>(member, loader, dialog.closer());
    FormModalOptions frame;
    frame.title = UiText::key("ws_member_card_title");
    frame.sizing = FormModalSizing{.max_width = 760, .min_width = 640, .width = 720, .min_height = 420};
    return std::make_unique<FormDialog>(*body, std::move(frame));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  // The outcome is dropped because the card is read only and has no answer to give.
  std::optional<bool> done = co_await std::move(shown);
  (void)done;
}

}  // namespace app
