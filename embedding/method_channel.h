// A named method channel over the binary messenger with the standard codec.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "embedding/binary_messenger.h"
#include "embedding/export.h"
#include "embedding/standard_codec.h"

namespace quenlo::embedding {

// The answer to one incoming call. Answer it exactly once; a responder
// destroyed unanswered replies "not implemented" so the caller never hangs.
class QUENLO_EMBEDDING_EXPORT MethodResponder {
 public:
  explicit MethodResponder(BinaryMessenger::Reply reply) : reply_(std::move(reply)) {}
  ~MethodResponder();
  MethodResponder(const MethodResponder&) = delete;
  MethodResponder& operator=(const MethodResponder&) = delete;

  void success(const EncodableValue& value = {});
  void error(const std::string& code, const std::string& message, const EncodableValue& details = {});
  void not_implemented();
  bool answered() const { return !reply_; }

 private:
  void send(ByteBuffer bytes);
  BinaryMessenger::Reply reply_;
};

class QUENLO_EMBEDDING_EXPORT MethodChannel {
 public:
  using CallHandler = std::function<void(const MethodCall& call, std::unique_ptr<MethodResponder> responder)>;
  using ResultCallback = std::function<void(MethodResult result)>;

  MethodChannel(BinaryMessenger::Endpoint& endpoint, std::string name);
  ~MethodChannel();
  MethodChannel(const MethodChannel&) = delete;
  MethodChannel& operator=(const MethodChannel&) = delete;

  const std::string& name() const { return name_; }

  // Sends a call to the other side. Without a callback nobody waits for the answer.
  void invoke_method(const std::string& method, const EncodableValue& arguments = {},
                     ResultCallback on_result = {});

  // Installs (or, with an empty handler, removes) the handler of incoming calls.
  void set_method_call_handler(CallHandler handler);

 private:
  BinaryMessenger::Endpoint& endpoint_;
  std::string name_;
};

}  // namespace quenlo::embedding
