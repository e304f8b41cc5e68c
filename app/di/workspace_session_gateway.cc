/*
 * Adapts the workspace use cases to the two calls the workspace session makes, reducing each
 * member to its user id and acl.
 */
#include "app/di/workspace_session_gateway.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace app {

Task<void> WorkspaceUseCasesGateway::disconnect() {
  std::exception_ptr failure;
  try {
    auto leave = workspaces_.disconnect();
    co_await std::move(leave);
  } catch (...) {
    failure = std::current_exception();
  }
  // Clearing comes before the rethrow, so the caller sees the error only once the pair is gone.
  if (failure) {
    workspace_tokens_.clear();
    std::rethrow_exception(failure);
  }
}

Task<WorkspaceMemberPage> WorkspaceUseCasesGateway::list_members(std::string workspace_id, int page,
                                                                 int page_size) {
  auto call = workspaces_.list_members(page_size, std::move(workspace_id), page, std::nullopt);
  const PaginatedMembers reply = co_await std::move(call);
  WorkspaceMemberPage out;
  out.members.reserve(reply.items.size());
  for (const auto& member : reply.items) out.members.push_back({member.user_id, member.acl});
  out.page = page;
  // Clamped before narrowing, so an out-of-range count cannot wrap: -1 becomes 0.
  out.total_pages =
      static_cast<int>(std::clamp<std::int64_t>(reply.total_pages, 0, std::numeric_limits<int>::max()));
  co_return out;
}

}  // namespace app
