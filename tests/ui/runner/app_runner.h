// Runs MyApplication inside a test and talks to it over the window channel
// from the application library's side.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "embedding/method_channel.h"
#include "runner/my_application.h"

namespace test {

// The bundle of the stand-in application library (no icon, no assets).
std::filesystem::path stub_bundle_dir();

struct AppRun {
  bool shown_seen = false;
  bool visible_at_activation = true;
};

// Runs `app` with `args`; once the main window is mapped calls `on_shown`,
// then quits. Gives up after 20 s.
AppRun run_app(const Glib::RefPtr<quenlo::runner::MyApplication>& app, std::vector<std::string> args,
               const std::function<void(quenlo::runner::MyApplication&)>& on_shown);

// Calls `method` on `channel` and pumps the main loop until the answer comes
// (a failure result with code "timeout" after 10 s).
quenlo::embedding::MethodResult call_method(quenlo::embedding::MethodChannel& channel,
                                            const std::string& method,
                                            const quenlo::embedding::EncodableValue& arguments = {});

// Starts a call whose answer is stored in `*result` when it comes.
void start_call(quenlo::embedding::MethodChannel& channel, const std::string& method,
                const quenlo::embedding::EncodableValue& arguments,
                std::shared_ptr<std::optional<quenlo::embedding::MethodResult>> result);

}  // namespace test
