// Attached files ("documents"): a file stored once in a workspace and linked
// to any number of records, each named by an entity type and an entity id
// ("stock_journal", "stock_operation", "supply_plan",
// "supply_plan_substitution").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/domain/entities/date_time.h"
#include "app/utils/bytes/shared_bytes.h"

namespace app {

// One link of a document to a record.
struct DocumentLink {
  std::string entity_type;
  std::string entity_id;
  bool operator==(const DocumentLink&) const = default;
};

struct Document {
  std::string id;
  std::string workspace_id;
  std::string filename;
  std::string content_type;
  std::int64_t size = 0;  // bytes
  std::string sha256;
  std::optional<std::string> note;  // none when the server sent none (or an empty one)
  std::string uploaded_by;
  std::optional<DateTime> created_at;  // local
  // In the server's order; empty in listings, which carry no links.
  std::vector<DocumentLink> links;
  bool operator==(const Document&) const = default;
};

// A downloaded file.
struct DocumentContent {
  std::vector<std::uint8_t> bytes;
  bool operator==(const DocumentContent&) const = default;
};

// A new document. Without an entity the file is stored unlinked (the
// record's own write links it later); the note is sent only when given.
struct DocumentUpload {
  SharedBytes data;
  std::optional<std::string> entity_id;
  std::optional<std::string> entity_type;
  std::string filename;
  std::optional<std::string> note;
};

// The largest file an upload sends: 25 MiB.
inline constexpr std::size_t kMaxDocumentUploadBytes = 26'214'400;

}  // namespace app
