// One version of one legal document.
#pragma once

#include <optional>
#include <string>

#include "app/domain/entities/date_time.h"

namespace app {

struct LegalDocument {
  std::string id;
  std::string kind;
  std::string version;
  std::string title;
  std::optional<DateTime> document_date;  // UTC
  // "draft", "scheduled", "current" or "archived".
  std::string status;
  bool has_file = false;
  bool has_signature = false;
  std::optional<DateTime> valid_from;  // UTC

  bool is_draft() const { return status == "draft"; }
  bool is_scheduled() const { return status == "scheduled"; }
  bool is_current() const { return status == "current"; }
  bool is_archived() const { return status == "archived"; }
  bool operator==(const LegalDocument&) const = default;
};

}  // namespace app
