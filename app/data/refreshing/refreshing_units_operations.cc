// The catalogue unit operations of RefreshingApiClient: one line each, the
// wrapper the operation runs in around the inner client's operation. All run
// with the account token and the legal gate.
#include "app/data/refreshing/refreshing_api_client.h"

namespace app {

// Sends each catalogue unit operation to UnitsApiClient by way of auth_call. The unnamed leading
// string is ignored, and the remaining arguments are moved or copied into the wrapper in the order
// the inner operation takes them. Unit ids are 32-bit integers, unlike the string ids of products.
Task<std::vector<std::int32_t>> RefreshingApiClient::list_unit_ids(std::string) {
  return auth_call(&UnitsApiClient::list_unit_ids);
}

Task<UnitsListPaginatedDto> RefreshingApiClient::list_units(std::string, int limit, int page,
                                                            std::optional<std::string> search) {
  // Limit goes first, then page: a call for page 2 with 50 per page passes 50, 2. Both are ints,
  // so a swap would compile.
  return auth_call(&UnitsApiClient::list_units, limit, page, std::move(search));
}

Task<std::vector<UnitModel>> RefreshingApiClient::get_unit_batch(std::string, std::vector<std::int32_t> ids) {
  return auth_call(&UnitsApiClient::get_unit_batch, std::move(ids));
}

Task<UnitModel> RefreshingApiClient::create_unit(std::string, std::string name, UnitDataModel units) {
  return auth_call(&UnitsApiClient::create_unit, std::move(name), std::move(units));
}

Task<std::string> RefreshingApiClient::create_units_json(std::string, SharedBytes data) {
  // The JSON goes on as raw bytes; it is neither parsed nor checked at this step.
  return auth_call(&UnitsApiClient::create_units_json, std::move(data));
}

Task<std::string> RefreshingApiClient::update_unit(std::string, std::int32_t id, std::string name,
                                                   UnitDataModel units) {
  // The id is copied as an integer; the name and the unit data are moved, and both are required in
  // an update.
  return auth_call(&UnitsApiClient::update_unit, id, std::move(name), std::move(units));
}

Task<std::string> RefreshingApiClient::delete_unit(std::string, std::int32_t id) {
  return auth_call(&UnitsApiClient::delete_unit, id);
}

Task<DeleteUnitBatchResultDto> RefreshingApiClient::delete_unit_batch(std::string,
                                                                      std::vector<std::int32_t> ids) {
  return auth_call(&UnitsApiClient::delete_unit_batch, std::move(ids));
}

}  // namespace app
