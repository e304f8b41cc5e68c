// Workspace products and analog links as the wire carries them. An optional
// text is none when the protocol sends ""; the unit set and the
// manufacturer are none when the reply leaves them unset.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/data/models/counted_batch_dto.h"
#include "app/data/models/org_model.h"
#include "app/data/models/unit_model.h"
#include "app/data/models/wire_json.h"

namespace quenlo {
class WsProduct;
class ProductAnalog;
class ListProductsResponse;
}  // namespace quenlo

namespace app {

struct ProductModel {
  std::string id;
  std::string name;
  std::optional<std::string> full_name;
  std::optional<std::string> model;
  std::optional<std::string> article;
  std::optional<std::string> description;
  std::optional<UnitDataModel> units;
  std::optional<OrgModel> manufacturer;
  bool is_active = false;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;

  // The message's workspace id is not read.
  static ProductModel from_proto(const quenlo::WsProduct& product);
  // {"id", "name", "full_name"?, "model"?, "article"?, "description"?,
  // "units"?, "manufacturer"?, "is_active", "created_at"?, "updated_at"?}.
  WireJson to_json() const;
  bool operator==(const ProductModel&) const = default;
};

struct ProductAnalogModel {
  std::string id;
  std::string product_id;
  std::string analog_product_id;
  std::string ratio;  // decimal text as sent
  bool is_bidirectional = false;
  std::optional<std::string> note;
  std::optional<DateTime> created_at;
  std::optional<std::string> product_name;
  std::optional<std::string> product_model;
  std::optional<std::string> analog_product_name;
  std::optional<std::string> analog_product_model;
  bool inverted = false;

  static ProductAnalogModel from_proto(const quenlo::ProductAnalog& analog);
  // {"id", "product_id", "analog_product_id", "ratio", "is_bidirectional",
  // "note"?, "created_at"?, "product_name"?, "product_model"?,
  // "analog_product_name"?, "analog_product_model"?, "inverted"}.
  WireJson to_json() const;
  bool operator==(const ProductAnalogModel&) const = default;
};

struct ProductsListPaginatedDto {
  std::vector<ProductModel> products;
  std::int64_t page = 0;
  std::int64_t limit = 0;
  std::int64_t total = 0;
  std::int64_t total_pages = 0;

  static ProductsListPaginatedDto from_proto(const quenlo::ListProductsResponse& reply);
  // {"products", "page", "limit", "total", "total_pages"}.
  WireJson to_json() const;
  bool operator==(const ProductsListPaginatedDto&) const = default;
};

// The reply's count under the name of what was done, and its errors.
using DeleteProductBatchResultDto = DeletedBatchDto;
using ActivateProductBatchResultDto = CountedBatchDto<kActivatedCountKey>;
using DeactivateProductBatchResultDto = CountedBatchDto<kDeactivatedCountKey>;
using CreateProductCSVResultDto = CountedBatchDto<kCreatedCountKey>;

}  // namespace app
