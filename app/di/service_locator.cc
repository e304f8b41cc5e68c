#include "app/di/service_locator.h"

namespace app {

ServiceLocator& ServiceLocator::instance() {
  static ServiceLocator locator;
  return locator;
}

}  // namespace app
