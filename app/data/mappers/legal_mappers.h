// Legal and consent protocol messages to entities. The legal family has no
// wire models: the gRPC facade builds these entities from the replies.
#pragma once

#include "app/domain/entities/legal_current_set.h"
#include "app/domain/entities/legal_document.h"
#include "app/domain/entities/legal_status.h"

namespace quenlo {
class ConsentItem;
class LegalCurrentResponse;
class LegalDocumentItem;
class LegalFileResponse;
class LegalStatusResponse;
}  // namespace quenlo

namespace app {

// The document date and valid-from read by parse_legal_time; the digest,
// publication, grace and the other validity texts are not kept.
LegalDocument legal_document_from_proto(const quenlo::LegalDocumentItem& item);
LegalCurrentSet legal_current_set_from_proto(const quenlo::LegalCurrentResponse& reply);
// The status text and the root flag.
LegalUserStatus legal_status_from_proto(const quenlo::LegalStatusResponse& reply);
// The file name and the bytes.
LegalFile legal_file_from_proto(const quenlo::LegalFileResponse& reply);
// Empty consent and document ids become none; the three times are ISO 8601
// texts turned to UTC, none when empty or unreadable.
UserLegalConsent user_legal_consent_from_proto(const quenlo::ConsentItem& item);

}  // namespace app
