/*
 * Turns method calls and their results into codec bytes and sends them over a messenger endpoint.
 * An outgoing call wraps its callback in a decoder for the reply; an incoming one is decoded and
 * passed to the handler with a responder that owns the reply. A codec error on either path becomes
 * an error result for the calling side.
 */
#include "embedding/method_channel.h"

#include <glib.h>

namespace quenlo::embedding {

MethodResponder::~MethodResponder() {
  if (reply_) not_implemented();
}

void MethodResponder::send(ByteBuffer bytes) {
  if (!reply_) {
    g_warning("a method call was answered twice; the second answer is dropped");
    return;
  }
  // Emptied before the call, so answered() is already true while the reply runs and the destructor
  // sends nothing more.
  auto reply = std::exchange(reply_, {});
  reply(std::move(bytes));
}

void MethodResponder::success(const EncodableValue& value) {
  send(StandardMethodCodec::encode_success(value));
}

void MethodResponder::error(const std::string& code, const std::string& message,
                            const EncodableValue& details) {
  send(StandardMethodCodec::encode_error(MethodError{code, message, details}));
}

void MethodResponder::not_implemented() {
  send(StandardMethodCodec::encode_not_implemented());
}

MethodChannel::MethodChannel(BinaryMessenger::Endpoint& endpoint, std::string name)
    : endpoint_(endpoint), name_(std::move(name)) {}

MethodChannel::~MethodChannel() {
  // The endpoint is held by reference and must outlive the channel.
  endpoint_.set_handler(name_, {});
}

void MethodChannel::invoke_method(const std::string& method, const EncodableValue& arguments,
                                  ResultCallback on_result) {
  BinaryMessenger::ReplyCallback on_reply;
  if (on_result) {
    on_reply = [on_result = std::move(on_result), channel = name_](ByteBuffer bytes) {
      MethodResult result;
      try {
        result = StandardMethodCodec::decode_reply(bytes);
      } catch (const CodecError& e) {
        g_warning("malformed reply on channel %s: %s", channel.c_str(), e.what());
        result = MethodResult::failure(MethodError{"malformed_reply", std::string(e.what()), {}});
      }
      on_result(std::move(result));
    };
  }
  endpoint_.send(name_, StandardMethodCodec::encode_call(MethodCall{method, arguments}), std::move(on_reply));
}

void MethodChannel::set_method_call_handler(CallHandler handler) {
  if (!handler) {
    endpoint_.set_handler(name_, {});
    return;
  }
  endpoint_.set_handler(name_, [handler = std::move(handler), channel = name_](ByteBuffer message,
                                                                               BinaryMessenger::Reply reply) {
    // Made before decoding, so that a malformed call can still be answered.
    auto responder = std::make_unique<MethodResponder>(std::move(reply));
    MethodCall call;
    try {
      call = StandardMethodCodec::decode_call(message);
    } catch (const CodecError& e) {
      g_warning("malformed call on channel %s: %s", channel.c_str(), e.what());
      responder->error("malformed_call", e.what());
      return;
    }
    // The call is a local of this lambda: a handler that answers later keeps the responder but
    // must copy what it needs from the call.
    handler(call, std::move(responder));
  });
}

}  // namespace quenlo::embedding
