// The readers of the administrators' audit replies: each builds the entity
// straight from the protocol answer and never fails. Optional texts are
// trimmed and absent when empty; absent fields give the protocol's defaults.
#pragma once

#include <vector>

#include "app/domain/entities/user_audit.h"

namespace quenlo {
class DeletedUsersListResponse;
class DeletionJournalSearchResponse;
class UserAuditSearchResponse;
class UserConsentsRootResponse;
class UserBillingRootResponse;
}  // namespace quenlo

namespace app {

DeletedUsersPage deleted_users_from_proto(const quenlo::DeletedUsersListResponse& reply);
// The entries' ids, target user and both roles are not kept; the code
// fingerprints and the code match only when the server set them.
DeletionJournalPage deletion_journal_from_proto(const quenlo::DeletionJournalSearchResponse& reply);
std::vector<UserAuditMatch> user_audit_from_proto(const quenlo::UserAuditSearchResponse& reply);
std::vector<UserConsentAuditItem> consents_from_proto(const quenlo::UserConsentsRootResponse& reply);
// The rows' ids and the reply's total are not kept.
UserBillingAudit billing_audit_from_proto(const quenlo::UserBillingRootResponse& reply);

}  // namespace app
