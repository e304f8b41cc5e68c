// Workspace wire models to entities. The rules that differ from a field by
// field copy are stated at the function.
#pragma once

#include "app/data/mappers/billing_mappers.h"
#include "app/data/mappers/common_mappers.h"
#include "app/data/models/workspace_models.h"
#include "app/domain/entities/workspace.h"

namespace app {

// The inner workspace from the first nine fields; plan and subscription
// mapped when present.
WorkspaceDetail to_domain(const WorkspaceDetailModel& model);
// An empty avatar id becomes none.
WorkspaceMember to_domain(const WorkspaceMemberModel& model);
// Without the workspace id and the creator.
WorkspaceInvite to_domain(const WorkspaceInviteModel& model);
// Without the ids of the event, the workspace and the user.
WorkspaceAuditEvent to_domain(const WorkspaceActivityEventModel& model);

// The page records: the mapped items in the server's order and the total,
// page and page count (the limit is not kept).
PaginatedWorkspaceDetails to_domain(const ListWorkspacesDetailResponseDto& dto);
PaginatedMembers to_domain(const ListMembersResponseDto& dto);
PaginatedInvites to_domain(const ListInvitesResponseDto& dto);

}  // namespace app
