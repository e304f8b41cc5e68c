// Fetching a stored file of an issue: the client log archive and the other
// files come through different downloads.
#pragma once

#include <string>

#include "app/core/async/task.h"
#include "app/domain/entities/issue.h"

namespace app {

class IssuesUseCases;

// The client log archive through the log download, any other file through
// the file download.
Task<IssueLogFile> fetch_issue_file(IssuesUseCases& use_cases, IssueFile file, std::string issue_id);

}  // namespace app
