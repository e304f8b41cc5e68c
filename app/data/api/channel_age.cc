/*
 * Tells per call whether the channel has aged out; at exactly 3000 s it has.
 */
#include "app/data/api/channel_age.h"

namespace app {

bool ApiChannelAge::renew_for_call(std::chrono::system_clock::time_point now) {
  if (!first_call_) {
    first_call_ = now;
    return false;
  }
  if (now - *first_call_ < kApiConnectionAgeLimit) return false;
  first_call_ = now;
  return true;
}

}  // namespace app
