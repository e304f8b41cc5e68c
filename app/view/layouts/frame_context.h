// FrameContext: everything the frame's views are built from, handed to every
// Layout by the screens' factories. The pieces other subsystems show inside
// the frame plug into FrameSlots; an empty slot shows nothing (or, for the
// account menu's dialogs, an entry that cannot be chosen yet).
#pragma once

#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <string>

#include "app/controller/layout/about_controller.h"
#include "app/controller/layout/frame_actions.h"
#include "app/core/async/task.h"
#include "app/core/navigation/controller_registry.h"
#include "app/domain/entities/legal_acceptance.h"
#include "app/domain/entities/legal_current_set.h"
#include "app/helpers/theme/frame_assets.h"
#include "app/helpers/theme/theme_customizer.h"
#include "app/utils/acl/acl_role_bits.h"

namespace app {

class ModalLayer;

struct FrameSlots {
  // The notifications bell of the given icon size (shown in the top bar and
  // the narrow application bar).
  std::function<std::unique_ptr<Gtk::Widget>(int icon_size)> notifications_bell;
  // The inbox panel shown by the bell's pop-up; `close` closes the pop-up.
  std::function<std::unique_ptr<Gtk::Widget>(std::function<void()> close)> notifications_panel;
  // Called each time the bell's pop-up opens (the permission request).
  std::function<void()> notifications_opened;
  // The administrators' open-issue count badge of the issues menu entry:
  // in the condensed menu over the entry's `icon` (which it then holds),
  // in the full menu (`icon` null) the mark alone.
  std::function<std::unique_ptr<Gtk::Widget>(Gtk::Widget* icon)> issue_badge;
  // The account menu's dialogs.
  std::function<void()> show_profile;
  std::function<void()> show_legal_consents;
  std::function<void()> show_create_issue;
  // The bottom area of both forms: the cookie-consent banner above the
  // legal footer.
  std::function<std::unique_ptr<Gtk::Widget>()> cookie_banner;
  std::function<std::unique_ptr<Gtk::Widget>()> legal_footer;
  // The legal acceptance dialog in its mandatory form (a tap outside does
  // not close it) over the given documents; answers the acceptance, or
  // nothing when none was given. The sign-in screen asks it when the server
  // demands acceptance; without it no acceptance can be given there.
  std::function<Task<std::optional<LegalAcceptance>>(LegalCurrentSet documents)> legal_acceptance_dialog;
  // The legal acceptance box (the documents with their links, a tick and
  // its change callback), shown by the OAuth completion and registration.
  // Without it those screens show no box.
  std::function<std::unique_ptr<Gtk::Widget>(const std::vector<LegalDocument>& documents, bool value,
                                             std::function<void(bool)> on_changed)>
      legal_acceptance_checkbox;
};

struct FrameContext {
  ThemeCustomizer& customizer;
  ControllerRegistry& registry;
  FrameActions& actions;
  const SystemInfoService& system_info;
  FrameAssets& assets;
  // The window's in-window modal layer (the about box opens there).
  ModalLayer* modal = nullptr;
  // The server's health call for the about box.
  HealthCheck health;
  FrameSlots slots;
  // How far the left menu is scrolled. Every screen builds its own frame:
  // the new screen's menu takes the place the user left the last one at,
  // so an entry picked from the menu's lower part stays where it was.
  double left_menu_offset = 0;

  FrameSession& session() const { return actions.session(); }
  FrameNavigation& navigation() const { return actions.navigation(); }
  MenuRoles roles() const { return MenuRoles::of(session().account_acl(), AclRoleBits(system_info)); }
};

// The operator's contact address shown in the about box.
std::string operator_contact_email();

}  // namespace app
