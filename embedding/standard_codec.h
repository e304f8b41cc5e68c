// The standard codec: a compact binary form of EncodableValue, and on top of
// it the method-call and reply envelopes of method channels.
//
// Value layout: one kind byte, then the payload, integers little-endian.
//   0 null | 1 true | 2 false | 3 int32 | 4 int64 | 6 float64 | 7 string (size, UTF-8)
//   8 bytes (size, raw) | 12 list (size, values) | 13 map (size, key/value pairs)
// Sizes: one byte below 254; 254 then u16; 255 then u32.
// Method call: method name (string value) then arguments (value).
// Reply: 0 then the result value (success) | 1 then code, message, details (error);
// an empty reply means the method is not implemented.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "embedding/encodable_value.h"
#include "embedding/export.h"

namespace quenlo::embedding {

class QUENLO_EMBEDDING_EXPORT CodecError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MethodCall {
  std::string method;
  EncodableValue arguments;
};

struct MethodError {
  std::string code;
  std::optional<std::string> message;
  EncodableValue details;
};

// What a method call came back with.
struct MethodResult {
  enum class Kind { kSuccess, kError, kNotImplemented };
  Kind kind = Kind::kNotImplemented;
  EncodableValue value;  // the success value
  MethodError error;     // the error, when kind is kError

  static MethodResult success(EncodableValue v) { return {Kind::kSuccess, std::move(v), {}}; }
  static MethodResult failure(MethodError e) { return {Kind::kError, {}, std::move(e)}; }
  static MethodResult not_implemented() { return {}; }
};

class QUENLO_EMBEDDING_EXPORT StandardMessageCodec {
 public:
  static ByteBuffer encode(const EncodableValue& value);
  // Throws CodecError on malformed or trailing bytes.
  static EncodableValue decode(const ByteBuffer& bytes);
};

class QUENLO_EMBEDDING_EXPORT StandardMethodCodec {
 public:
  static ByteBuffer encode_call(const MethodCall& call);
  static MethodCall decode_call(const ByteBuffer& bytes);

  static ByteBuffer encode_success(const EncodableValue& value);
  static ByteBuffer encode_error(const MethodError& error);
  static ByteBuffer encode_not_implemented() { return {}; }
  static MethodResult decode_reply(const ByteBuffer& bytes);
};

}  // namespace quenlo::embedding
