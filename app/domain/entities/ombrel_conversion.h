// The conversion tool: a JSON document converted by the server into a
// spreadsheet, kept with both files in the user's history. Distinct from the
// protocol message quenlo::OmbrelConversion.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/domain/entities/date_time.h"

namespace app {

struct OmbrelConversion {
  std::string id;
  std::string name;  // may be empty
  std::string source_filename;
  std::string result_filename;
  std::optional<DateTime> created_at;
  bool operator==(const OmbrelConversion&) const = default;
};

// The history page: the items in the server's order and the number of all
// conversions the server holds for the query.
struct PaginatedOmbrelConversions {
  std::vector<OmbrelConversion> items;
  std::int64_t total = 0;
  bool operator==(const PaginatedOmbrelConversions&) const = default;
};

struct OmbrelConvertResult {
  std::vector<std::uint8_t> xlsx_data;
  std::string result_filename;  // "" when the reply names no conversion
  bool operator==(const OmbrelConvertResult&) const = default;
};

// A downloaded file of a conversion, under the name the server sent.
struct OmbrelFileData {
  std::vector<std::uint8_t> data;
  std::string filename;
  bool operator==(const OmbrelFileData&) const = default;
};

// Which conversions a listing asks for.
struct OmbrelConversionQuery {
  std::int32_t page = 0;
  std::int32_t limit = 0;
  std::string sort_by;
  std::string sort_order;
  std::string user_id;  // "" for no user filter
  bool operator==(const OmbrelConversionQuery&) const = default;
};

}  // namespace app
