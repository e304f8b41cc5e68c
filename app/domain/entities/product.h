// Products of the current workspace's catalogue and the analog links between
// them.
#pragma once

#include <optional>
#include <string>

#include "app/domain/entities/date_time.h"
#include "app/domain/entities/org.h"
#include "app/domain/entities/page.h"
#include "app/domain/entities/paging.h"
#include "app/domain/entities/unit.h"

namespace app {

// What Product::copy_with replaces; a field left empty keeps the current
// value.
struct ProductChanges {
  std::optional<bool> is_active;
  std::optional<Org> manufacturer;
  std::optional<DateTime> updated_at;
};

struct Product {
  std::string id;
  std::string name;
  std::optional<std::string> full_name;
  std::optional<std::string> model;
  std::optional<std::string> article;
  std::optional<std::string> description;
  std::optional<UnitData> units;
  std::optional<Org> manufacturer;  // as the server delivers it with the product
  bool is_active = false;
  std::optional<DateTime> created_at;
  std::optional<DateTime> updated_at;

  Product copy_with(const ProductChanges& changes) const {
    Product out = *this;
    if (changes.is_active) out.is_active = *changes.is_active;
    if (changes.manufacturer) out.manufacturer = changes.manufacturer;
    if (changes.updated_at) out.updated_at = changes.updated_at;
    return out;
  }

  bool operator==(const Product&) const = default;
};

// A link saying that `analog_product_id` may stand in for `product_id` at
// `ratio`. `inverted`: the link was listed from its analog side, so for the
// product whose analogs were asked the other end is `product_id`.
struct ProductAnalog {
  std::string id;
  std::string product_id;
  std::string analog_product_id;
  std::string ratio;  // decimal text as the server keeps it
  bool is_bidirectional = false;
  std::optional<std::string> note;
  std::optional<std::string> product_name;
  std::optional<std::string> product_model;
  std::optional<std::string> analog_product_name;
  std::optional<std::string> analog_product_model;
  bool inverted = false;
  bool operator==(const ProductAnalog&) const = default;
};

using PaginatedProducts = PaginatedWithLimit<Product>;
// Each with the server's count and one error text per product it refused.
using DeleteProductBatchResult = BatchResult;
using ActivateProductBatchResult = BatchResult;
using DeactivateProductBatchResult = BatchResult;
using CreateProductCSVResult = BatchResult;

// The texts of a product as they are created or replaced, sent as given.
struct ProductTexts {
  std::string name;
  std::string full_name;
  std::string model;
  std::string article;
  std::string description;
  bool operator==(const ProductTexts&) const = default;
};

// A new analog link; an absent note is sent as "".
struct NewProductAnalog {
  std::string product_id;
  std::string analog_product_id;
  std::string ratio;  // decimal text with "." as the decimal point, greater than 0
  bool is_bidirectional = false;
  std::optional<std::string> note;
  bool operator==(const NewProductAnalog&) const = default;
};

}  // namespace app
