// Plain failures of the client's session state, made before any call: no
// account session, no workspace entered, no way to reconnect.
#pragma once

#include <stdexcept>
#include <string_view>

namespace app {

class SessionStateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kWorkspaceUnauthorizedMessage =
    "Необходима авторизация рабочего пространства";
inline constexpr std::string_view kWorkspaceRequiredMessage = "Требуется подключение к рабочему пространству";
inline constexpr std::string_view kNoActiveWorkspaceMessage =
    "Нет активного подключения к рабочему пространству";
inline constexpr std::string_view kReconnectMissingMessage = "reconnectWs не задан";

}  // namespace app
