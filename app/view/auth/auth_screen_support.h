// What the sign-in screens share: the hooks their controllers get from the
// frame, and the route a screen is being built for.
#pragma once

#include <string>

#include "app/controller/auth/login_controller.h"
#include "app/view/layouts/frame_context.h"

namespace app {

// The landing in the frame's long-lived scope, the legal acceptance dialog
// of the frame's slots and the runner's OAuth window.
AuthScreenHooks auth_screen_hooks(FrameContext& frame);
// The route whose screen is being built (with its query), else the current
// one, else `fallback`.
std::string building_route(FrameContext& frame, const std::string& fallback);

}  // namespace app
