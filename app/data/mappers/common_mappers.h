// Mappers every family shares: batch results and the mapping of a list.
// A family's own mappers are `to_domain` overloads next to its models; the
// list helper finds them by argument-dependent lookup.
#pragma once

#include <utility>
#include <vector>

#include "app/data/models/batch_result_dto.h"
#include "app/domain/entities/page.h"

namespace app {

// Both the server's count and every per-item error, in order.
BatchResult to_domain(const BatchResultDto& dto);

// Every element mapped by its to_domain, in order.
template <typename Model>
auto to_domain_list(const std::vector<Model>& models) {
  using Entity = decltype(to_domain(std::declval<const Model&>()));
  std::vector<Entity> out;
  out.reserve(models.size());
  for (const auto& m : models) out.push_back(to_domain(m));
  return out;
}

}  // namespace app
