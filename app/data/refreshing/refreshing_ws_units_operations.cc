// The workspace unit operations of RefreshingApiClient: one line each, the
// wrapper the operation runs in around the inner client's operation. All run
// with the active token except the single delete, which needs the workspace
// token and never falls back to the account token.
#include "app/data/refreshing/refreshing_api_client.h"

namespace app {

Task<ListWsUnitsResponseDto> RefreshingApiClient::list_ws_units(std::string, int limit, int page,
                                                                std::optional<std::string> search) {
  return active_call(&WsUnitsApiClient::list_ws_units, limit, page, std::move(search));
}

Task<std::vector<std::int32_t>> RefreshingApiClient::list_ws_unit_ids(std::string) {
  return active_call(&WsUnitsApiClient::list_ws_unit_ids);
}

Task<std::vector<WsUnitModel>> RefreshingApiClient::get_ws_unit_batch(std::string,
                                                                      std::vector<std::int32_t> ids) {
  return active_call(&WsUnitsApiClient::get_ws_unit_batch, std::move(ids));
}

Task<std::string> RefreshingApiClient::create_ws_unit(std::string, std::string name, UnitDataModel units) {
  return active_call(&WsUnitsApiClient::create_ws_unit, std::move(name), std::move(units));
}

Task<std::string> RefreshingApiClient::create_ws_unit_json(std::string, SharedBytes data) {
  return active_call(&WsUnitsApiClient::create_ws_unit_json, std::move(data));
}

Task<std::string> RefreshingApiClient::update_ws_unit(std::string, std::int32_t id, std::string name,
                                                      UnitDataModel units) {
  return active_call(&WsUnitsApiClient::update_ws_unit, id, std::move(name), std::move(units));
}

Task<std::string> RefreshingApiClient::delete_ws_unit(std::string, std::int32_t id) {
  return ws_call(&WsUnitsApiClient::delete_ws_unit, id);
}

Task<DeleteWsUnitBatchResultDto> RefreshingApiClient::delete_ws_unit_batch(std::string,
                                                                           std::vector<std::int32_t> ids) {
  return active_call(&WsUnitsApiClient::delete_ws_unit_batch, std::move(ids));
}

}  // namespace app
