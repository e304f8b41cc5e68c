// The callbacks of a RefreshingApiClient that the data layer can give
// itself: read, save and clear the account pair through the token managers
// (clear drops the workspace pair too), with a WsTokenManager read and save
// the workspace pair, and the workspace reconnect. The session-expiry and
// legal-gate handlers are the session layer's.
#pragma once

#include <string>

#include "app/data/refreshing/refreshing_api_client.h"
#include "app/data/tokens/auth_token_manager.h"

namespace app {

RefreshingApiClient::Callbacks token_callbacks(AuthTokenManager& tokens, WsTokenManager* workspace = nullptr);

// The reconnect: enters `workspace_id` again through `client`, the
// refreshing client itself, so the call carries the account token (the token
// argument is left empty). Without a current workspace (an empty id) it
// fails with SessionStateError "Нет активного подключения к рабочему
// пространству" and sends nothing.
Task<TokenPairModel> reconnect_workspace(ApiClient& client, std::string workspace_id);

}  // namespace app
