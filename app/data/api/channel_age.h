// How long the client's channel takes new calls.
#pragma once

#include <chrono>
#include <optional>

namespace app {

// A connection takes new calls for this long; later calls go over a fresh
// one. gRPC's C++ client has no such setting, so the client replaces its
// channel (ApiChannelAge).
inline constexpr std::chrono::seconds kApiConnectionAgeLimit{3000};

// When the channel in use has to make way for a fresh one: its age counts
// from the first call made over it, when its connection opened.
class ApiChannelAge {
 public:
  // Called for every call, before it starts; true when the call has to go
  // over a fresh channel (the age then counts from this call).
  bool renew_for_call(std::chrono::system_clock::time_point now) {
    if (!first_call_) {
      first_call_ = now;
      return false;
    }
    if (now - *first_call_ < kApiConnectionAgeLimit) return false;
    first_call_ = now;
    return true;
  }

 private:
  std::optional<std::chrono::system_clock::time_point> first_call_;
};

}  // namespace app
