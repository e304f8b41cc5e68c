// Puts the legal consent pieces into the application: the legal gate
// (a lazy singleton whose dialog shows in the window's modal layer), its
// session hooks, and the frame's cookie banner, legal footer, consents
// dialog and the sign-in screens' acceptance dialog and check box.
#pragma once

#include "app/core/async/task.h"
#include "app/di/service_locator.h"
#include "app/helpers/services/legal/legal_gate_service.h"
#include "app/helpers/services/session/session_hooks.h"
#include "app/view/layouts/frame_context.h"

namespace app {

// The gate's dialog: over the modal layer of the window that shows the
// navigator's current page; not shown when there is none.
Task<LegalDialogResult> present_legal_dialog(LegalCurrentSet set, bool mandatory);

// The gate's environment from the services in the locator.
LegalGateEnvironment legal_gate_environment();

// Registers the gate and sets the legal session hooks (start_legal_gate,
// legal_required, refresh_cookie_banner) on every SessionHooks the locator
// builds; call before the hooks are first looked up.
void register_legal_services(ServiceLocator& l);
void install_legal_session_hooks(SessionHooks& hooks);
void install_legal_frame_slots(FrameSlots& slots);

}  // namespace app
