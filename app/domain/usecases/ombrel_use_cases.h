// What the converter screen calls.
#pragma once

#include "app/domain/repositories/ombrel_repository.h"
#include "app/utils/bytes/shared_bytes.h"

namespace app {

class OmbrelUseCases {
 public:
  explicit OmbrelUseCases(OmbrelRepository& repository) : repository_(repository) {}

  // The history the screen shows: always the newest 20 conversions of the
  // server's default scope; there is no further page.
  static OmbrelConversionQuery history_query() { return {1, 20, "created_at", "desc", ""}; }

  Task<OmbrelConvertResult> convert(SharedBytes data, std::string filename) {
    return repository_.convert(std::move(data), std::move(filename));
  }
  Task<PaginatedOmbrelConversions> list_conversions() {
    return repository_.list_conversions(history_query());
  }
  Task<OmbrelFileData> download_source(std::string id) { return repository_.download_source(std::move(id)); }
  Task<OmbrelFileData> download_result(std::string id) { return repository_.download_result(std::move(id)); }
  Task<OmbrelConversion> update_conversion_name(std::string id, std::string name) {
    return repository_.update_conversion_name(std::move(id), std::move(name));
  }
  // The server's message text, which the screen does not read.
  Task<std::string> delete_conversion(std::string id) { return repository_.delete_conversion(std::move(id)); }

 private:
  OmbrelRepository& repository_;
};

}  // namespace app
