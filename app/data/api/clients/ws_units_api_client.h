// WsUnitsService: the units of the workspace named by the token. Sort
// fields are always sent empty. A reply that is the server's message
// answers its text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/data/models/unit_model.h"
#include "app/data/models/ws_unit_model.h"
#include "app/utils/bytes/shared_bytes.h"

namespace app {

class WsUnitsApiClient {
 public:
  virtual ~WsUnitsApiClient() = default;

  // The search is sent as "" when absent.
  virtual Task<ListWsUnitsResponseDto> list_ws_units(std::string token, int limit, int page,
                                                     std::optional<std::string> search) = 0;
  virtual Task<std::vector<std::int32_t>> list_ws_unit_ids(std::string token) = 0;
  virtual Task<std::vector<WsUnitModel>> get_ws_unit_batch(std::string token,
                                                           std::vector<std::int32_t> ids) = 0;
  virtual Task<std::string> create_ws_unit(std::string token, std::string name, UnitDataModel units) = 0;
  // The bytes of a units file, unchanged, with the default deadline.
  virtual Task<std::string> create_ws_unit_json(std::string token, SharedBytes data) = 0;
  virtual Task<std::string> update_ws_unit(std::string token, std::int32_t id, std::string name,
                                           UnitDataModel units) = 0;
  virtual Task<std::string> delete_ws_unit(std::string token, std::int32_t id) = 0;
  // The count and errors as the server sends them.
  virtual Task<DeleteWsUnitBatchResultDto> delete_ws_unit_batch(std::string token,
                                                                std::vector<std::int32_t> ids) = 0;
};

}  // namespace app
