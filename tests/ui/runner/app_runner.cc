/*
 * Runs the application inside a test process and calls method channels from test code. A run is
 * driven by two main loop timers, one waiting for the window to be mapped and one bounding the
 * wait, and its findings come back in an AppRun. Channel calls put their answer in a shared
 * optional, which the blocking form waits on.
 */
#include "tests/ui/runner/app_runner.h"

#include <glibmm/main.h>

#include <memory>
#include <optional>

#include "tests/support/main_loop.h"

namespace test {

std::filesystem::path stub_bundle_dir() {
  return QUENLO_STUB_BUNDLE_DIR;
}

AppRun run_app(const Glib::RefPtr<quenlo::runner::MyApplication>& app, std::vector<std::string> args,
               const std::function<void(quenlo::runner::MyApplication&)>& on_shown) {
  AppRun run;
  // Connected after the default handler, so it sees the window as activation left it, before the
  // poll looks for mapping.
  app->signal_activate().connect(
      [&] { run.visible_at_activation = app->main_window() && app->main_window()->get_visible(); }, true);
  auto poll = Glib::signal_timeout().connect(
      [&]() -> bool {
        if (app->main_window() && app->main_window()->get_mapped()) {
          run.shown_seen = true;
          on_shown(*app.get());
          app->quit();
          return false;
        }
        return true;
      },
      20);
  // If no window is mapped within 20 seconds the run still ends, with shown_seen not set and
  // on_shown not called.
  auto guard = Glib::signal_timeout().connect_seconds(
      [&]() -> bool {
        app->quit();
        return false;
      },
      20);
  // The pointers lead into the strings of args, which must stay unchanged during the run; the
  // closing null is not counted in argc.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  app->run(argc, argv.data());
  // Both timers capture locals by reference, so neither may outlive this call.
  poll.disconnect();
  guard.disconnect();
  return run;
}

// The callback shares ownership of result, so an answer arriving after call_method has timed out
// still has a valid place to go.
void start_call(quenlo::embedding::MethodChannel& channel, const std::string& method,
                const quenlo::embedding::EncodableValue& arguments,
                std::shared_ptr<std::optional<quenlo::embedding::MethodResult>> result) {
  channel.invoke_method(method, arguments,
                        [result](quenlo::embedding::MethodResult r) { *result = std::move(r); });
}

quenlo::embedding::MethodResult call_method(quenlo::embedding::MethodChannel& channel,
                                            const std::string& method,
                                            const quenlo::embedding::EncodableValue& arguments) {
  auto result = std::make_shared<std::optional<quenlo::embedding::MethodResult>>();
  start_call(channel, method, arguments, result);
  if (!run_until([&] { return result->has_value(); })) {
    return quenlo::embedding::MethodResult::failure({"timeout", "no answer", {}});
  }
  return std::move(**result);
}

}  // namespace test
