#include "app/view/notifications/broadcast_notification_dialog.h"

#include <gtkmm/spinner.h>
#include <gtkmm/window.h>

#include "app/controller/notifications/inbox_open.h"
#include "app/core/navigation/navigation_service.h"
#include "app/di/service_locator.h"
#include "app/domain/usecases/notifications_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/notifications/notifications_inbox_service.h"
#include "app/helpers/services/url/url_service.h"
#include "app/helpers/utils/validators/unicode_text.h"
#include "app/helpers/widgets/markdown/broadcast_markdown_body.h"
#include "app/helpers/widgets/my_text.h"
#include "app/helpers/widgets/report_modal_template.h"
#include "app/view/modal_layer.h"
#include "app/view/notifications/notifications_inbox_panel.h"
#include "app/view/notifications/notifications_wiring.h"
#include "app/view/widget_route_content.h"

namespace app {
namespace {

// The title label of the template's bar.
Gtk::Label* title_label(ReportModalTemplate& frame) {
  auto* row = dynamic_cast<Gtk::Container*>(frame.header().get_child());
  if (!row) return nullptr;
  for (Gtk::Widget* child : row->get_children()) {
    if (auto* label = dynamic_cast<Gtk::Label*>(child)) return label;
  }
  return nullptr;
}

Task<std::optional<AppNotification>> find_notification(std::string id) {
  auto& l = ServiceLocator::instance();
  if (!l.is_registered<NotificationsUseCases>()) co_return std::nullopt;
  auto find = l.get<NotificationsUseCases>().find_by_id(std::move(id));
  std::optional<AppNotification> found = co_await std::move(find);
  co_return found;
}

Task<void> go_to_link(std::string address) {
  auto open = ServiceLocator::instance().get<UrlService>().go_to_url(std::move(address));
  co_await std::move(open);
}

// Links go out only through the URL service.
void open_link(const std::string& address) {
  auto& l = ServiceLocator::instance();
  if (!l.is_registered<UrlService>() || !l.is_registered<NotificationsWorkScope>()) return;
  l.get<NotificationsWorkScope>().scope.spawn(go_to_link(address));
}

Gtk::Widget* page_context() {
  auto& l = ServiceLocator::instance();
  if (!l.is_registered<NavigationService>()) return nullptr;
  Navigator* navigator = l.get<NavigationService>().navigator();
  if (!navigator) return nullptr;
  auto* content = dynamic_cast<WidgetRouteContent*>(navigator->current_content());
  if (!content) return nullptr;
  Gtk::Widget& widget = content->widget();
  return widget.get_mapped() || widget.get_realized() ? &widget : nullptr;
}

}  // namespace

BroadcastDialogEnvironment broadcast_dialog_environment() {
  BroadcastDialogEnvironment env;
  env.preview = [] {
    auto& l = ServiceLocator::instance();
    if (!l.is_registered<NotificationsInboxService>()) return std::vector<AppNotification>{};
    return l.get<NotificationsInboxService>().preview();
  };
  env.find_by_id = [](std::string id) { return find_notification(std::move(id)); };
  env.mark_read = [](std::string id) {
    inbox_open_environment().spawn_quietly(inbox_open_environment().mark_read(id));
  };
  return env;
}

BroadcastNotificationDialog::BroadcastNotificationDialog(
    std::unique_ptr<BroadcastDialogController> controller, AppNotification item, DialogHandle<bool> dialog)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16),
      controller_(std::move(controller)),
      dialog_(std::move(dialog)),
      close_(FormButtonOptions{
          .on_pressed = [this] { dialog_.complete(true); }, .label = UiText::key("close"), .width = 260}) {
  get_style_context()->add_class("broadcast-notification-dialog");
  set_border_width(16);
  pack_start(region_, true, true);
  close_.set_halign(Gtk::ALIGN_CENTER);
  pack_start(close_, Gtk::PACK_SHRINK);
  changed_ = controller_->signal_changed().connect([this] { rebuild(); });
  rebuild();
  scope_.spawn(controller_->resolve(std::move(item)));
  show_all();
}

BroadcastNotificationDialog::~BroadcastNotificationDialog() {
  changed_.disconnect();
}

void BroadcastNotificationDialog::set_frame(ReportModalTemplate* frame) {
  frame_ = frame;
  rebuild();
}

std::string BroadcastNotificationDialog::shown_title() const {
  const std::string title = controller_->title();
  return title.empty() ? tr("notifications_title") : title;
}

void BroadcastNotificationDialog::rebuild() {
  if (frame_) {
    if (Gtk::Label* label = title_label(*frame_)) label->set_text(shown_title());
  }
  for (Gtk::Widget* child : region_.get_children()) region_.remove(*child);
  const auto& resolved = controller_->resolved();
  if (controller_->loading()) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    spinner->set_halign(Gtk::ALIGN_CENTER);
    spinner->set_valign(Gtk::ALIGN_CENTER);
    region_.pack_start(*spinner, true, true);
  } else if (resolved) {
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    if (resolved->created_at) {
      MyTextOptions muted;
      muted.muted = true;
      column->pack_start(
          *Gtk::make_managed<MyText>(UiText::plain(format_inbox_date(resolved->created_at)), muted),
          Gtk::PACK_SHRINK);
    }
    if (!text::trim(resolved->body).empty()) {
      MarkdownBodyCallbacks callbacks;
      callbacks.on_open_link = [](const std::string& address) { open_link(address); };
      column->pack_start(*Gtk::make_managed<BroadcastMarkdownBody>(resolved->body, callbacks),
                         Gtk::PACK_SHRINK);
    }
    scroller->add(*column);
    region_.pack_start(*scroller, true, true);
  } else {
    MyTextOptions options;
    options.text_align = Gtk::JUSTIFY_CENTER;
    auto* missing = Gtk::make_managed<MyText>(UiText::key("notifications_broadcast_not_found"), options);
    missing->set_halign(Gtk::ALIGN_CENTER);
    missing->set_valign(Gtk::ALIGN_CENTER);
    region_.pack_start(*missing, true, true);
  }
  region_.show_all();
}

Task<void> show_broadcast_notification_dialog(Gtk::Widget& context, AppNotification item,
                                              BroadcastDialogEnvironment env) {
  if (auto* window = dynamic_cast<Gtk::Window*>(context.get_toplevel())) window->unset_focus();
  ModalBuilder<bool> build = [item, env](DialogHandle<bool> dialog) {
    auto* content = Gtk::make_managed<BroadcastNotificationDialog>(
        std::make_unique<BroadcastDialogController>(env), item, std::move(dialog));
    auto frame = std::make_unique<ReportModalTemplate>(
        *content,
        ReportModalOptions{
            .title = UiText::plain(content->shown_title()),
            .sizing = {
                .width = 800, .height = 560, .min_width = 480, .min_height = 420, .fill_phone = true}});
    content->set_frame(frame.get());
    return std::unique_ptr<Gtk::Widget>(std::move(frame));
  };
  auto shown = show_modal<bool>(context, std::move(build));
  co_await std::move(shown);
}

Task<void> open_broadcast_notification(AppNotification item, Gtk::Widget* context) {
  Gtk::Widget* place = context ? context : page_context();
  if (!place) {
    inbox_open_environment().navigate(kNotificationsRoute);
    co_return;
  }
  auto shown = show_broadcast_notification_dialog(*place, std::move(item), broadcast_dialog_environment());
  co_await std::move(shown);
}

}  // namespace app
