/*
 * Converts products, analog links and product pages to entities. A product's nested unit set and
 * manufacturer are handed to the to_domain overloads of the unit and organisation mappers, hence
 * their headers.
 */
#include "app/data/mappers/product_mappers.h"

#include "app/data/mappers/common_mappers.h"
#include "app/data/mappers/org_mappers.h"
#include "app/data/mappers/unit_mappers.h"

namespace app {

Product to_domain(const ProductModel& m) {
  Product p;
  p.id = m.id;
  p.name = m.name;
  p.full_name = m.full_name;
  p.model = m.model;
  p.article = m.article;
  p.description = m.description;
  // Both nested parts are optional and are dereferenced only when present; otherwise the product's
  // fields keep their defaults.
  if (m.units) p.units = to_domain(*m.units);
  if (m.manufacturer) p.manufacturer = to_domain(*m.manufacturer);
  p.is_active = m.is_active;
  p.created_at = m.created_at;
  p.updated_at = m.updated_at;
  return p;
}

ProductAnalog to_domain(const ProductAnalogModel& m) {
  ProductAnalog a;
  a.id = m.id;
  a.product_id = m.product_id;
  a.analog_product_id = m.analog_product_id;
  a.ratio = m.ratio;
  a.is_bidirectional = m.is_bidirectional;
  a.note = m.note;
  a.product_name = m.product_name;
  a.product_model = m.product_model;
  a.analog_product_name = m.analog_product_name;
  a.analog_product_model = m.analog_product_model;
  a.inverted = m.inverted;
  return a;
}

PaginatedProducts to_domain(const ProductsListPaginatedDto& dto) {
  // Filled by position, with page and limit before the total.
  return {to_domain_list(dto.products), dto.page, dto.limit, dto.total, dto.total_pages};
}

}  // namespace app
