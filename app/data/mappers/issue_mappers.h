// Issue-side wire models to entities.
#pragma once

#include <vector>

#include "app/data/mappers/common_mappers.h"
#include "app/data/models/issue_models.h"
#include "app/domain/entities/issue.h"

namespace app {

IssueFile to_domain(const IssueFileModel& model);
// Drops the author's id.
IssueComment to_domain(const IssueCommentModel& model);
UserIssue to_domain(const IssueModel& model);
PaginatedIssues to_domain(const IssuesListDto& dto);
IssueCommentPoll to_domain(const IssueCommentPollDto& dto);
IssueLogFile to_domain(const IssueLogFileDto& dto);
// Takes the bytes over instead of copying them.
IssueLogFile to_domain(IssueLogFileDto&& dto);

}  // namespace app
