// FrameActions: what the frame's controls do (theme and language switches,
// the left bar's width, signing out, leaving the workspace, the menus'
// navigation, the landing after sign-in). It lives as long as the frame's
// services, not as long as one screen: a sign-out ends the screen that
// started it, and the work must not end with it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/controller/layout/frame_navigation.h"
#include "app/controller/layout/frame_session.h"
#include "app/controller/layout/left_menu.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/services/localizations/language.h"
#include "app/helpers/services/storage/theme_settings.h"

namespace app {

class AppNotifier;
class ThemeCustomizer;

class FrameActions {
 public:
  FrameActions(ThemeCustomizer& customizer, AppNotifier& app_notifier, FrameSession& session,
               FrameNavigation& navigation);
  ~FrameActions();
  FrameActions(const FrameActions&) = delete;
  FrameActions& operator=(const FrameActions&) = delete;

  // Light when the mode is dark, dark otherwise.
  void toggle_theme();
  void set_theme(ThemeMode mode);
  void toggle_left_bar();
  // The switch, then the notification (so every listener sees the new
  // language's name).
  void change_language(Language language);
  bool language_switch_running() const noexcept { return language_switches_ > 0; }

  // Signs out, then opens the sign-in screen.
  void log_out();
  void leave_workspace();

  // A menu entry: the whole history replaced by its route.
  void open_menu_route(std::string route);
  // The account menu's "my issues": on top of the current route.
  void open_my_issues();
  void brand_action(const MenuRoles& roles);

  // The landing navigation of the home screen; `done` runs afterwards unless
  // the token it came with has expired (the screen went away meanwhile).
  void open_landing(std::weak_ptr<void> token, std::function<void()> done);

  FrameSession& session() noexcept { return session_; }
  FrameNavigation& navigation() noexcept { return navigation_; }
  // For work of the frame's views that must outlive one screen.
  UiScope& scope() noexcept { return scope_; }

 private:
  Task<void> run_language_switch(Language language);
  Task<void> run_log_out();
  Task<void> run_leave_workspace();
  Task<void> run_landing(std::weak_ptr<void> token, std::function<void()> done);

  ThemeCustomizer& customizer_;
  AppNotifier& app_notifier_;
  FrameSession& session_;
  FrameNavigation& navigation_;
  int language_switches_ = 0;
  UiScope scope_;  // last: dies first
};

}  // namespace app
