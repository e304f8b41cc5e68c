// The conversion tool: convert a JSON document into a spreadsheet, list the
// history, download either file of a conversion, rename and delete it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/ombrel_conversion.h"
#include "app/utils/bytes/shared_bytes.h"

namespace app {

class OmbrelRepository {
 public:
  virtual ~OmbrelRepository() = default;

  virtual Task<OmbrelConvertResult> convert(SharedBytes data, std::string filename) = 0;
  virtual Task<PaginatedOmbrelConversions> list_conversions(OmbrelConversionQuery query) = 0;
  // The uploaded JSON document.
  virtual Task<OmbrelFileData> download_source(std::string id) = 0;
  // The spreadsheet.
  virtual Task<OmbrelFileData> download_result(std::string id) = 0;
  virtual Task<OmbrelConversion> update_conversion_name(std::string id, std::string name) = 0;
  // The server's message text.
  virtual Task<std::string> delete_conversion(std::string id) = 0;
};

}  // namespace app
