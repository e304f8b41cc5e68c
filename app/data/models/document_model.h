// Documents as the wire carries them. DocumentModel is also the attachment
// record of journal entries, supply-plan positions and substitutions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/data/models/wire_json.h"

namespace quenlo {
class DocumentMessage;
class DocumentLinkMessage;
class DocumentResponse;
class DocumentContentResponse;
}  // namespace quenlo

namespace app {

struct DocumentLinkModel {
  std::string entity_type;
  std::string entity_id;
  std::string created_by;
  std::optional<DateTime> created_at;

  static DocumentLinkModel from_proto(const quenlo::DocumentLinkMessage& link);
  // {"entity_type", "entity_id", "created_by", "created_at" when present}.
  WireJson to_json() const;
  bool operator==(const DocumentLinkModel&) const = default;
};

struct DocumentModel {
  std::string id;
  std::string workspace_id;
  std::string filename;
  std::string content_type;
  std::int64_t size = 0;
  std::string sha256;
  std::optional<std::string> note;  // none when not set or empty
  std::string uploaded_by;
  std::optional<DateTime> created_at;
  std::vector<DocumentLinkModel> links;

  // The message with the links given (none by default).
  static DocumentModel from_proto(const quenlo::DocumentMessage& message,
                                  std::vector<DocumentLinkModel> links = {});
  // The reply's document with the reply's links.
  static DocumentModel from_proto_response(const quenlo::DocumentResponse& reply);
  // {"id", "workspace_id", "filename", "content_type", "size", "sha256",
  // "note" when present, "uploaded_by", "created_at" when present, "links"}.
  WireJson to_json() const;
  bool operator==(const DocumentModel&) const = default;
};

// A downloaded document: its record (without links) and the bytes; no JSON
// form.
struct DocumentContentDto {
  DocumentModel document;
  std::vector<std::uint8_t> data;

  static DocumentContentDto from_proto(const quenlo::DocumentContentResponse& reply);
};

}  // namespace app
