/*
 * Wraps a single health query: the repository's task is returned unchanged, with no retry or
 * caching.
 */
#pragma once

#include "app/domain/repositories/check_repository.h"

namespace app {

class CheckUseCases {
 public:
  explicit CheckUseCases(CheckRepository& repository) : repository_(repository) {}
  Task<HealthStatus> health() { return repository_.health(); }

 private:
  CheckRepository& repository_;
};

}  // namespace app
