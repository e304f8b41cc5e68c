// What the issues need of the notifications inbox, filled in by the inbox's
// own wiring when it registers (in the service locator): a refresh the
// create-issue dialog awaits, and the inbox's revision that the
// administrators' badge follows. Without it neither happens.
#pragma once

#include <sigc++/sigc++.h>

#include <functional>

#include "app/core/async/task.h"

namespace app {

struct IssueInboxLink {
  std::function<Task<void>()> refresh;
  std::function<sigc::connection(std::function<void()>)> watch_revision;
};

}  // namespace app
