// Batch replies whose count the wire names by what was done ("deleted",
// "updated", ...): the count and one error text per item that failed, in the
// server's order. Two replies that name their count alike share a type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/data/models/wire_json.h"

namespace app {

template <const char* CountKey>
struct CountedBatchDto {
  std::int64_t count = 0;
  std::vector<std::string> errors;

  // {CountKey, "errors"}, both always written.
  WireJson to_json() const { return {{CountKey, count}, {"errors", errors}}; }
  bool operator==(const CountedBatchDto&) const = default;
};

inline constexpr char kDeletedCountKey[] = "deleted";
inline constexpr char kUpdatedCountKey[] = "updated";
inline constexpr char kActivatedCountKey[] = "activated";
inline constexpr char kDeactivatedCountKey[] = "deactivated";
inline constexpr char kCreatedCountKey[] = "created";

using DeletedBatchDto = CountedBatchDto<kDeletedCountKey>;

// Fills a dto from a protocol reply's count and errors.
template <typename Dto, typename Errors>
Dto counted_batch(std::int64_t count, const Errors& errors) {
  Dto dto;
  dto.count = count;
  dto.errors.assign(errors.begin(), errors.end());
  return dto;
}

}  // namespace app
