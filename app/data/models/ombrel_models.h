// The conversion tool's replies as the wire carries them. Times arrive as
// texts (ISO 8601 or a decimal number of seconds since the epoch).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/data/models/wire_json.h"

namespace quenlo {
class OmbrelConversion;
class OmbrelConversionsListResponse;
class OmbrelConvertResponse;
class OmbrelFileResponse;
}  // namespace quenlo

namespace app {

struct OmbrelConversionModel {
  std::string id;
  std::string name;
  std::string source_filename;
  std::string result_filename;
  std::string source_key;
  std::string result_key;
  std::int64_t source_size = 0;
  std::int64_t result_size = 0;
  std::string user_id;
  std::optional<DateTime> created_at;  // none for ""
  std::optional<DateTime> updated_at;  // none for ""

  // A time given as a number out of the range of dates throws
  // DateRangeError, which fails the call that carried it.
  static OmbrelConversionModel from_proto(const quenlo::OmbrelConversion& conversion);
  // Every field; "created_at" and "updated_at" only when present.
  WireJson to_json() const;
  bool operator==(const OmbrelConversionModel&) const = default;
};

// A page of the history with every counter of the reply.
struct OmbrelConversionsListDto {
  std::vector<OmbrelConversionModel> conversions;
  std::int64_t total = 0;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total_pages = 0;

  static OmbrelConversionsListDto from_proto(const quenlo::OmbrelConversionsListResponse& reply);
  // {"conversions", "total", "page", "limit", "total_pages"}, all always
  // written.
  WireJson to_json() const;
  bool operator==(const OmbrelConversionsListDto&) const = default;
};

// The outcome of a conversion; no JSON form.
struct OmbrelConvertResultModel {
  std::optional<OmbrelConversionModel> conversion;  // none when the reply has none
  std::vector<std::uint8_t> xlsx_data;
  std::string result_filename;  // the conversion's, "" without one

  static OmbrelConvertResultModel from_proto(const quenlo::OmbrelConvertResponse& reply);
};

// A downloaded file of a conversion; no JSON form.
struct OmbrelFileDataModel {
  std::vector<std::uint8_t> data;
  std::string filename;
  std::string content_type;

  static OmbrelFileDataModel from_proto(const quenlo::OmbrelFileResponse& reply);
};

}  // namespace app
