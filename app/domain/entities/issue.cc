/*
 * Sorts an issue's files by time and names its log archive. resolution_files and opening_files
 * take opposite answers of is_issue_resolution_attachment, so each stored file lands in exactly
 * one of the two lists, in its original order. The client log entry is built anew from the issue's
 * log fields whenever opening_files is called.
 */
#include "app/domain/entities/issue.h"

#include <fmt/format.h>

#include <chrono>

#include "app/utils/text/ascii_text.h"

namespace app {
namespace {

bool kept_in_fragment(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

DateTime now_local() {
  return DateTime::from_time_point(std::chrono::system_clock::now());
}

}  // namespace

std::vector<IssueFile> UserIssue::resolution_files() const {
  std::vector<IssueFile> out;
  for (const auto& f : files) {
    if (is_issue_resolution_attachment(f, resolved_at)) out.push_back(f);
  }
  return out;
}

bool UserIssue::has_resolution() const {
  // The status plays no part: a note that is not blank or a single resolution file is enough.
  return !trim_ascii(resolution_note).empty() || !resolution_files().empty();
}

std::vector<IssueFile> UserIssue::opening_files() const {
  std::vector<IssueFile> out{issue_log_as_file(*this)};
  for (const auto& f : files) {
    if (!is_issue_resolution_attachment(f, resolved_at)) out.push_back(f);
  }
  return out;
}

std::string UserIssue::log_archive_filename() const {
  return issue_log_archive_filename(created_at, id);
}

std::string UserIssue::short_number() const {
  return issue_log_id_fragment(id);
}

UserIssue UserIssue::copy_with(std::vector<IssueComment> new_comments,
                               std::optional<std::string> new_status) const {
  UserIssue copy = *this;
  copy.comments = std::move(new_comments);
  if (new_status) copy.status = std::move(*new_status);
  return copy;
}

std::string issue_log_id_fragment(std::string_view issue_id) {
  std::string cleaned;
  for (char c : trim_ascii(issue_id)) {
    if (kept_in_fragment(c)) cleaned.push_back(c);
  }
  if (cleaned.empty()) return "issue";
  const std::size_t dash = cleaned.find('-');
  // "3f2a-91bc" is cut to "3f2a", while "-91bc" stays whole, because cutting at position 0 would
  // leave an empty fragment.
  if (dash == std::string::npos || dash == 0) return cleaned;
  return cleaned.substr(0, dash);
}

std::string issue_log_archive_filename(const std::optional<DateTime>& created_at, std::string_view issue_id,
                                       const DateTime& now) {
  // to_local keeps the instant and only makes civil_time use the local zone: 23:30 UTC on March 7
  // gives 20250308 at UTC+3.
  const CivilTime day = civil_time(created_at.value_or(now).to_local());
  return fmt::format("quenlo-logs-{:04}{:02}{:02}-{}.zip", day.year, day.month, day.day,
                     issue_log_id_fragment(issue_id));
}

std::string issue_log_archive_filename(const std::optional<DateTime>& created_at, std::string_view issue_id) {
  return issue_log_archive_filename(created_at, issue_id, now_local());
}

IssueFile issue_log_as_file(const UserIssue& issue) {
  IssueFile log;
  log.id = std::string(kIssueLogFileId);
  log.filename = issue.log_archive_filename();
  log.content_type = issue.log_content_type.empty() ? "application/zip" : issue.log_content_type;
  log.size = issue.log_size;
  log.created_at = issue.created_at;
  return log;
}

bool is_issue_log_attachment(const IssueFile& file) {
  return file.id == kIssueLogFileId;
}

bool is_issue_resolution_attachment(const IssueFile& file, const std::optional<DateTime>& resolved_at) {
  // Without either time the file counts as part of the opening message.
  if (!resolved_at || !file.created_at) return false;
  constexpr std::int64_t kOneSecond = 1'000'000;
  // The bound is inclusive: with a resolution at 10,000,000 microseconds, a file at 9,000,000
  // belongs to it and one at 8,999,999 does not.
  return file.created_at->micros >= resolved_at->micros - kOneSecond;
}

}  // namespace app
