// The window channel's standard codec on any bytes: decoding reads only the
// buffer (AddressSanitizer sees every byte past it) and fails with
// CodecError or gives a value whose encoding decodes and encodes to the same
// bytes again; the same for method calls and replies. (The input itself
// comes back only when it was in the writer's form: a peer may send a small
// size in a wide field, an int32 as an int64 or map keys in any order.)
// The first byte picks what is decoded.
#include <cstddef>
#include <cstdint>

#include "embedding/standard_codec.h"
#include "fuzz/fuzz_check.h"

using quenlo::embedding::ByteBuffer;
using quenlo::embedding::CodecError;
using quenlo::embedding::MethodResult;
using quenlo::embedding::StandardMessageCodec;
using quenlo::embedding::StandardMethodCodec;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // A buffer of exactly the input's size, so a read past it is caught.
  const ByteBuffer bytes(data + 1, data + size);
  try {
    switch (data[0] % 3) {
      case 0: {
        const auto once = StandardMessageCodec::encode(StandardMessageCodec::decode(bytes));
        FUZZ_CHECK(StandardMessageCodec::encode(StandardMessageCodec::decode(once)) == once);
        break;
      }
      case 1: {
        const auto once = StandardMethodCodec::encode_call(StandardMethodCodec::decode_call(bytes));
        FUZZ_CHECK(StandardMethodCodec::encode_call(StandardMethodCodec::decode_call(once)) == once);
        break;
      }
      default: {
        const auto reencode = [](const MethodResult& reply) {
          switch (reply.kind) {
            case MethodResult::Kind::kSuccess:
              return StandardMethodCodec::encode_success(reply.value);
            case MethodResult::Kind::kError:
              return StandardMethodCodec::encode_error(reply.error);
            case MethodResult::Kind::kNotImplemented:
              break;
          }
          return StandardMethodCodec::encode_not_implemented();
        };
        const auto reply = StandardMethodCodec::decode_reply(bytes);
        if (reply.kind == MethodResult::Kind::kNotImplemented) FUZZ_CHECK(bytes.empty());
        const auto once = reencode(reply);
        FUZZ_CHECK(reencode(StandardMethodCodec::decode_reply(once)) == once);
      }
    }
  } catch (const CodecError&) {
  }
  return 0;
}
