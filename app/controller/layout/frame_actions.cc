/*
 * Turns taps on the frame's controls into calls on the theme customizer, the notifier, the session
 * and the navigation. Theme and left bar changes happen at once, awaited work runs as a coroutine
 * spawned in scope_, and route changes are queued through the navigation's _later methods. The
 * four collaborators are held by reference and must outlive this object.
 */
#include "app/controller/layout/frame_actions.h"

#include "app/core/navigation/route_guards.h"
#include "app/helpers/theme/app_notifier.h"
#include "app/helpers/theme/theme_customizer.h"

namespace app {

FrameActions::FrameActions(ThemeCustomizer& customizer, AppNotifier& app_notifier, FrameSession& session,
                           FrameNavigation& navigation)
    : customizer_(customizer), app_notifier_(app_notifier), session_(session), navigation_(navigation) {}

FrameActions::~FrameActions() = default;

void FrameActions::toggle_theme() {
  set_theme(customizer_.theme() == ThemeMode::dark ? ThemeMode::light : ThemeMode::dark);
}

void FrameActions::set_theme(ThemeMode mode) {
  customizer_.set_theme(mode);
}

void FrameActions::toggle_left_bar() {
  customizer_.toggle_left_bar_condensed();
}

void FrameActions::change_language(Language language) {
  scope_.spawn(run_language_switch(std::move(language)));
}

Task<void> FrameActions::run_language_switch(Language language) {
  ++language_switches_;
  // Lowers the count on every way out, a throw or a destroyed coroutine frame included, so
  // language_switch_running cannot stay true. Two overlapping switches count 2, 1, 0, so the first
  // to end does not report idle.
  struct Done {
    int& count;
    ~Done() { --count; }
  } done{language_switches_};
  co_await app_notifier_.change_language(language);
  customizer_.notify();
}

void FrameActions::log_out() {
  scope_.spawn(run_log_out());
}

Task<void> FrameActions::run_log_out() {
  co_await session_.logout();
  // Queued only once logout has completed, so the sign-in route does not open while the session is
  // still ending.
  navigation_.replace_all_later(kLoginRoute);
}

void FrameActions::leave_workspace() {
  scope_.spawn(run_leave_workspace());
}

Task<void> FrameActions::run_leave_workspace() {
  co_await session_.leave_workspace();
}

void FrameActions::open_menu_route(std::string route) {
  navigation_.replace_all_later(std::move(route));
}

void FrameActions::open_my_issues() {
  navigation_.push_later("/app/issues/mine");
}

void FrameActions::brand_action(const MenuRoles& roles) {
  navigation_.replace_all_later(brand_route(session_.workspace_connected(), roles));
}

void FrameActions::open_landing(std::weak_ptr<void> token, std::function<void()> done) {
  scope_.spawn(run_landing(std::move(token), std::move(done)));
}

Task<void> FrameActions::run_landing(std::weak_ptr<void> token, std::function<void()> done) {
  co_await session_.open_landing();
  // Tested after the wait, not before: HomeController's callback captures its own pointer, and the
  // landing may have destroyed that controller.
  if (!token.expired() && done) done();
}

}  // namespace app
