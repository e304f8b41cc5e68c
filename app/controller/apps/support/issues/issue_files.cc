/*
 * Picks the download by the kind of file: the log is asked for by issue id alone, any other file
 * by issue id and file id.
 */
#include "app/controller/apps/support/issues/issue_files.h"

#include "app/domain/usecases/issues_use_cases.h"

namespace app {

Task<IssueLogFile> fetch_issue_file(IssuesUseCases& use_cases, IssueFile file, std::string issue_id) {
  if (is_issue_log_attachment(file)) {
    auto call = use_cases.download_log(std::move(issue_id));
    IssueLogFile log = co_await std::move(call);
    co_return log;
  }
  auto call = use_cases.download_file(std::move(issue_id), std::move(file.id));
  IssueLogFile got = co_await std::move(call);
  co_return got;
}

}  // namespace app
