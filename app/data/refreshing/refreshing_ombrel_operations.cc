// OmbrelApiClient operations of RefreshingApiClient: the account token, with
// the legal gate; a workspace token is never used.
#include "app/data/refreshing/refreshing_api_client.h"

namespace app {

// Forwards each conversion operation to the member of OmbrelApiClient with the same name and hands
// back the task that auth_call returns. The leading string is unnamed, so a token passed there is
// dropped and auth_call supplies its own. The bodies are plain functions, not coroutines, so the
// arguments move into auth_call before the parameters die.
Task<OmbrelConvertResultModel> RefreshingApiClient::convert(std::string, SharedBytes data,
                                                            std::string filename) {
  return auth_call(&OmbrelApiClient::convert, std::move(data), std::move(filename));
}

Task<OmbrelConversionsListDto> RefreshingApiClient::list_conversions(std::string,
                                                                     OmbrelConversionQuery query) {
  return auth_call(&OmbrelApiClient::list_conversions, std::move(query));
}

Task<OmbrelFileDataModel> RefreshingApiClient::download_source(std::string, std::string id) {
  return auth_call(&OmbrelApiClient::download_source, std::move(id));
}

Task<OmbrelFileDataModel> RefreshingApiClient::download_result(std::string, std::string id) {
  return auth_call(&OmbrelApiClient::download_result, std::move(id));
}

Task<std::string> RefreshingApiClient::delete_conversion(std::string, std::string id) {
  return auth_call(&OmbrelApiClient::delete_conversion, std::move(id));
}

Task<OmbrelConversionModel> RefreshingApiClient::update_conversion_name(std::string, std::string id,
                                                                        std::string name) {
  // Both arguments are strings, so the compiler would accept them swapped; the id has to stay
  // ahead of the new name.
  return auth_call(&OmbrelApiClient::update_conversion_name, std::move(id), std::move(name));
}

}  // namespace app
