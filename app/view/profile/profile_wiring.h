// Puts the own profile into the application: the deletion state in the
// locator, the account menu's profile entry, and the landing hook of a
// deletion's re-authentication.
#pragma once

#include "app/di/service_locator.h"
#include "app/view/layouts/frame_context.h"

namespace app {

void register_profile_services(ServiceLocator& l);
void install_profile_frame_slots(FrameSlots& slots);
// Lets the landing after the next sign-in find the pending deletion.
void install_deletion_reauth_hook();

}  // namespace app
