// Puts the support issues into the application: the administrators' badge
// joins the session and the left menu, the account menu's "report a
// problem" entry opens the create-issue dialog, and inbox items of an issue
// open its card.
#pragma once

#include "app/controller/notifications/inbox_open.h"
#include "app/core/async/ui_scope.h"
#include "app/helpers/services/session/session_hooks.h"
#include "app/view/layouts/frame_context.h"

namespace app {

// Where dialogs opened from the frame run, so that their work finishes
// when the page under them changes.
struct IssuesWorkScope {
  UiScope scope;
};

void install_issue_session_hooks(SessionHooks& hooks);
// Opens the issue card over the page the navigator shows.
IssueCardOpener issue_card_opener();
void install_issue_frame_slots(FrameSlots& slots);

}  // namespace app
