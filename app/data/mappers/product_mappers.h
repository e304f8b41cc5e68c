// Workspace products and analog links: wire models to entities.
#pragma once

#include "app/data/mappers/batch_mappers.h"
#include "app/data/models/product_model.h"
#include "app/domain/entities/product.h"

namespace app {

// The unit set and the manufacturer mapped when present.
Product to_domain(const ProductModel& model);
// Without the creation time, which the entity does not keep.
ProductAnalog to_domain(const ProductAnalogModel& model);
PaginatedProducts to_domain(const ProductsListPaginatedDto& dto);

}  // namespace app
