/*
 * Binds the token managers to the callbacks of a refreshing client and supplies the workspace
 * reconnect. Wire pairs are converted with to_domain before a manager saves them. The callbacks
 * hold references and pointers, so the managers must outlive the client that uses them.
 */
#include "app/data/refreshing/token_callbacks.h"

#include "app/data/mappers/account_mappers.h"
#include "app/data/tokens/session_state_error.h"

namespace app {
namespace {

Task<void> clear_pairs(AuthTokenManager& tokens, WsTokenManager* workspace) {
  // The account pair goes first; the workspace pair is dropped after that clear has finished.
  auto clear = tokens.clear();
  co_await std::move(clear);
  if (workspace) workspace->clear();
}

// The workspace save is synchronous; this coroutine only gives it the Task shape of the account
// save.
Task<void> save_workspace_pair(WsTokenManager& workspace, TokenPairModel pair) {
  workspace.save(to_domain(pair));
  co_return;
}

}  // namespace

RefreshingApiClient::Callbacks token_callbacks(AuthTokenManager& tokens, WsTokenManager* workspace) {
  RefreshingApiClient::Callbacks c;
  c.read_tokens = [&tokens] { return tokens.model(); };
  c.save_tokens = [&tokens](TokenPairModel pair) { return tokens.save(to_domain(pair)); };
  c.clear_tokens = [&tokens, workspace] { return clear_pairs(tokens, workspace); };
  // Without a workspace manager both workspace callbacks keep their default value.
  if (workspace) {
    c.read_ws_tokens = [workspace] { return workspace->cached_model(); };
    c.save_ws_tokens = [workspace](TokenPairModel pair) { return save_workspace_pair(*workspace, pair); };
  }
  return c;
}

Task<TokenPairModel> reconnect_workspace(ApiClient& client, std::string workspace_id) {
  if (workspace_id.empty()) throw SessionStateError(std::string(kNoActiveWorkspaceMessage));
  // The id is moved only after the check above has read it.
  auto call = client.connect(std::string(), std::move(workspace_id));
  co_return co_await std::move(call);
}

}  // namespace app
