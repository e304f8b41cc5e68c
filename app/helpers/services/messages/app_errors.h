// The failures the message resolver knows besides the data layer's: a
// platform operation refused with a code (plug-ins, portals) and a picked
// file that could not be read. The data layer teaches the resolver its own
// error types through an ErrorClassifier (see app_message_resolver.h).
#pragma once

#include <stdexcept>
#include <string>

namespace app {

class PlatformException : public std::runtime_error {
 public:
  PlatformException(std::string code, const std::string& message)
      : std::runtime_error(message), code_(std::move(code)) {}
  const std::string& code() const noexcept { return code_; }

 private:
  std::string code_;
};

class PlatformFileReadException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace app
