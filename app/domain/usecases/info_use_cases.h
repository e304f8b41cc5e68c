#pragma once

#include "app/domain/repositories/info_repository.h"

namespace app {

class InfoUseCases {
 public:
  explicit InfoUseCases(InfoRepository& repository) : repository_(repository) {}
  // The service-wide role table.
  Task<std::vector<AclRole>> get_acl_info() { return repository_.get_acl_info(); }
  // The workspace role table.
  Task<std::vector<AclRole>> get_acl_ws_info() { return repository_.get_acl_ws_info(); }

 private:
  InfoRepository& repository_;
};

}  // namespace app
