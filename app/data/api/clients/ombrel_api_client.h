// OmbrelService: the conversion tool. Every operation takes the token first;
// "authorizedClient" sends the account token. All calls, the conversion and
// the downloads included, have the default 20 s.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/data/models/ombrel_models.h"
#include "app/domain/entities/ombrel_conversion.h"
#include "app/utils/bytes/shared_bytes.h"

namespace app {

class OmbrelApiClient {
 public:
  virtual ~OmbrelApiClient() = default;

  virtual Task<OmbrelConvertResultModel> convert(std::string token, SharedBytes data,
                                                 std::string filename) = 0;
  virtual Task<OmbrelConversionsListDto> list_conversions(std::string token, OmbrelConversionQuery query) = 0;
  virtual Task<OmbrelFileDataModel> download_source(std::string token, std::string id) = 0;
  virtual Task<OmbrelFileDataModel> download_result(std::string token, std::string id) = 0;
  // The reply's message text.
  virtual Task<std::string> delete_conversion(std::string token, std::string id) = 0;
  // The reply's conversion.
  virtual Task<OmbrelConversionModel> update_conversion_name(std::string token, std::string id,
                                                             std::string name) = 0;
};

}  // namespace app
