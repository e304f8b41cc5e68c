// setup_locator: the registrations of the data layer in the process-wide
// service locator: token storage and managers, the two server clients
// ("baseClient", the gRPC facade, and "authorizedClient", the refreshing
// client around it), the avatar cache, one repository per service family
// and one use-case object per repository. Everything is a lazily created
// singleton; the first call registers, later calls change nothing.
//
// What they are built from (the secret store, the server configuration, the
// network log) is registered by register_shell_services.
#pragma once

#include "app/data/refreshing/refreshing_api_client.h"
#include "app/di/service_locator.h"

namespace app {

void setup_locator();
void setup_locator(ServiceLocator& locator);

// The eight callbacks of "authorizedClient": read, save and clear the
// account tokens, the session expiry, the legal gate, read and save the
// workspace tokens and the workspace reconnect. Each looks up what it needs
// when it runs.
RefreshingApiClient::Callbacks authorized_client_callbacks(ServiceLocator& locator);

}  // namespace app
