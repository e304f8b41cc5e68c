// The token checks a repository makes before any server call. They test
// presence only: the refreshing client sends the token it holds itself, so
// a repository never reads or compares expiry.
#pragma once

#include <string>

#include "app/data/tokens/auth_token_manager.h"

namespace app {

// The account access token held in memory (the storage is never read);
// SessionStateError "Необходима авторизация" when none or empty.
std::string account_token(const AuthTokenManager& tokens);
// The workspace access token; SessionStateError "Необходима авторизация
// рабочего пространства" when none or empty.
std::string workspace_token(const WsTokenManager& tokens);
// The account access token or ""; never fails.
std::string legal_access(const AuthTokenManager& tokens);

}  // namespace app
