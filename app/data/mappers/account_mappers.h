// Account-side wire models to entities and back. A mapper copies field by
// field; the rules that differ are stated at the function.
#pragma once

#include "app/data/mappers/common_mappers.h"
#include "app/data/models/avatar_model.h"
#include "app/data/models/info_models.h"
#include "app/data/models/token_pair_model.h"
#include "app/data/models/user_model.h"
#include "app/domain/entities/auth_session.h"
#include "app/domain/entities/system_info.h"
#include "app/domain/entities/user.h"

namespace app {

// An empty avatar id, deletion kind or deleted-by becomes none.
User to_domain(const UserModel& model);
TokenPair to_domain(const TokenPairModel& model);
TokenPairModel to_model(const TokenPair& pair);
// Keeps the id only.
UserAvatar to_domain(const AvatarModel& model);
// Keeps the version only.
HealthStatus to_domain(const HealthResponseModel& model);
AclRole to_domain(const AclRoleModel& model);
OAuthStartResult to_domain(const OAuthStartModel& model);
OAuthCompleteResult to_domain(const OAuthCompleteModel& model);

}  // namespace app
