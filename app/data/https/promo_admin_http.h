// The administrators' promo codes over the HTTPS side channel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/data/https/https_side_channel.h"
#include "app/data/models/batch_result_dto.h"
#include "app/domain/entities/promo_code.h"

namespace app {

// Every operation takes the channel and the bearer token first. Dates are
// sent in UTC ("2026-12-13T16:43:09.000Z").
struct PromoAdminHttp {
  static constexpr int kPageSize = 20;

  // "search" is sent whenever given, even empty.
  static Task<PaginatedPromoCodes> list(HttpsSideChannel& http, std::string token, std::int64_t page,
                                        std::optional<std::string> search);
  static Task<PromoCode> create(HttpsSideChannel& http, std::string token, PromoCodeDraft draft);
  static Task<PromoCode> update(HttpsSideChannel& http, std::string token, PromoCodeChange change);
  // The reply's message text ("" when none).
  static Task<std::string> remove(HttpsSideChannel& http, std::string token, std::string id);
  static Task<BatchResultDto> remove_batch(HttpsSideChannel& http, std::string token,
                                           std::vector<std::string> ids);
  static Task<std::string> activate(HttpsSideChannel& http, std::string token, std::string id);
  static Task<std::string> deactivate(HttpsSideChannel& http, std::string token, std::string id);
  static Task<BatchResultDto> activate_batch(HttpsSideChannel& http, std::string token,
                                             std::vector<std::string> ids);
  static Task<BatchResultDto> deactivate_batch(HttpsSideChannel& http, std::string token,
                                               std::vector<std::string> ids);
};

// The message text of a request without a body.
Task<std::string> https_message(HttpsSideChannel& http, std::string method, std::string path,
                                std::string token);
// {"ids": ids}, read as a batch result.
Task<BatchResultDto> https_batch(HttpsSideChannel& http, std::string method, std::string path,
                                 std::string token, std::vector<std::string> ids);

}  // namespace app
