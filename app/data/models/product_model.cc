/*
 * Turns workspace product and analog-link messages into plain models, and the models into JSON. A
 * page is read by handing each of its messages to ProductModel::from_proto, which passes the unit
 * set and manufacturer on to their own models; to_json goes down the same nesting. Every
 * conversion builds a new value and shares no state. A field added to a model needs a line in both
 * directions.
 */
#include "app/data/models/product_model.h"

#include "app/data/mappers/proto_date.h"
#include "app/data/models/org_requisites.h"
#include "quenlo/ws_products.pb.h"

namespace app {

using org_wire::non_empty;

ProductModel ProductModel::from_proto(const quenlo::WsProduct& p) {
  ProductModel m;
  m.id = p.id();
  m.name = p.name();
  m.full_name = non_empty(p.full_name());
  m.model = non_empty(p.model());
  m.article = non_empty(p.article());
  m.description = non_empty(p.description());
  // An unset sub-message reads as protobuf's default instance, so without this test a product with
  // no units would get a unit set with an empty base and precision 0 instead of none. The
  // manufacturer is tested for the same reason.
  if (p.has_units()) m.units = UnitDataModel::from_proto(p.units());
  if (p.has_manufacturer()) m.manufacturer = OrgModel::from_proto(p.manufacturer());
  m.is_active = p.is_active();
  m.created_at = ts_to_date(p.created_at());
  m.updated_at = ts_to_date(p.updated_at());
  return m;
}

WireJson ProductModel::to_json() const {
  WireJson j = {{"id", id}, {"name", name}};
  put_optional(j, "full_name", full_name);
  put_optional(j, "model", model);
  put_optional(j, "article", article);
  put_optional(j, "description", description);
  // Nested models are written through their own to_json, and none leaves the key out.
  if (units) j["units"] = units->to_json();
  if (manufacturer) j["manufacturer"] = manufacturer->to_json();
  j["is_active"] = is_active;
  put_optional(j, "created_at", created_at);
  put_optional(j, "updated_at", updated_at);
  return j;
}

ProductAnalogModel ProductAnalogModel::from_proto(const quenlo::ProductAnalog& a) {
  ProductAnalogModel m;
  m.id = a.id();
  m.product_id = a.product_id();
  m.analog_product_id = a.analog_product_id();
  m.ratio = a.ratio();
  m.is_bidirectional = a.is_bidirectional();
  m.note = non_empty(a.note());
  m.created_at = ts_to_date(a.created_at());
  m.product_name = non_empty(a.product_name());
  m.product_model = non_empty(a.product_model());
  m.analog_product_name = non_empty(a.analog_product_name());
  m.analog_product_model = non_empty(a.analog_product_model());
  m.inverted = a.inverted();
  return m;
}

WireJson ProductAnalogModel::to_json() const {
  // The braces hold the fields that are always written up to the first optional one; "inverted"
  // follows on its own to keep its place at the end.
  WireJson j = {{"id", id},
                {"product_id", product_id},
                {"analog_product_id", analog_product_id},
                {"ratio", ratio},
                {"is_bidirectional", is_bidirectional}};
  put_optional(j, "note", note);
  put_optional(j, "created_at", created_at);
  put_optional(j, "product_name", product_name);
  put_optional(j, "product_model", product_model);
  put_optional(j, "analog_product_name", analog_product_name);
  put_optional(j, "analog_product_model", analog_product_model);
  j["inverted"] = inverted;
  return j;
}

ProductsListPaginatedDto ProductsListPaginatedDto::from_proto(const quenlo::ListProductsResponse& reply) {
  ProductsListPaginatedDto dto;
  dto.products.reserve(static_cast<std::size_t>(reply.products_size()));
  for (const auto& product : reply.products()) dto.products.push_back(ProductModel::from_proto(product));
  // The paging numbers are copied as sent and not checked against the number of products read.
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total = reply.total();
  dto.total_pages = reply.total_pages();
  return dto;
}

WireJson ProductsListPaginatedDto::to_json() const {
  // A page with no products still writes "products" as [].
  return {{"products", org_wire::model_list(products)},
          {"page", page},
          {"limit", limit},
          {"total", total},
          {"total_pages", total_pages}};
}

}  // namespace app
