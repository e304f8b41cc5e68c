// The failures the message resolver knows besides the data layer's: a
// platform operation refused with a code (plug-ins, portals), a picked
// file that could not be read and one refused for its size. The data layer teaches the resolver its own
// error types through an ErrorClassifier (see app_message_resolver.h).
#pragma once

#include <cstddef>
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

// A picked file refused for its size, before or while it was read; the
// caller shows its own message for the limit.
class PlatformFileTooLargeError : public std::runtime_error {
 public:
  explicit PlatformFileTooLargeError(std::size_t limit)
      : std::runtime_error("the file is larger than " + std::to_string(limit) + " bytes"), limit_(limit) {}
  std::size_t limit() const noexcept { return limit_; }

 private:
  std::size_t limit_;
};

}  // namespace app
