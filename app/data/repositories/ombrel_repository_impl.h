// OmbrelRepositoryImpl: the conversion tool over "authorizedClient", with
// the account-token check before every call.
#pragma once

#include "app/data/api/api_client.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/repositories/ombrel_repository.h"

namespace app {

// The object holds only two references and no method reassigns state of its own, so overlapping
// calls share just the client and the token manager.
class OmbrelRepositoryImpl final : public OmbrelRepository {
 public:
  OmbrelRepositoryImpl(ApiClient& api, AuthTokenManager& tokens) : api_(api), tokens_(tokens) {}

  Task<OmbrelConvertResult> convert(SharedBytes data, std::string filename) override;
  Task<PaginatedOmbrelConversions> list_conversions(OmbrelConversionQuery query) override;
  Task<OmbrelFileData> download_source(std::string id) override;
  Task<OmbrelFileData> download_result(std::string id) override;
  Task<OmbrelConversion> update_conversion_name(std::string id, std::string name) override;
  Task<std::string> delete_conversion(std::string id) override;

 private:
  // Neither is owned: both must outlive this object and the tasks it has handed out that are still
  // unfinished.
  ApiClient& api_;
  AuthTokenManager& tokens_;
};

}  // namespace app
