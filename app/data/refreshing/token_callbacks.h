// The token callbacks of a RefreshingApiClient backed by the token managers:
// read, save and clear the account pair (clear drops the workspace pair
// too), and with a WsTokenManager read and save the workspace pair. The
// session-expiry, legal-gate and reconnect callbacks are the caller's.
#pragma once

#include "app/data/refreshing/refreshing_api_client.h"
#include "app/data/tokens/auth_token_manager.h"

namespace app {

RefreshingApiClient::Callbacks token_callbacks(AuthTokenManager& tokens, WsTokenManager* workspace = nullptr);

}  // namespace app
