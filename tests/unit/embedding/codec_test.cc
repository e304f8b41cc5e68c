/*
 * Checks the binary value codec and the method-call envelopes that carry its values, by round
 * trips and by bytes written out by hand. A value is encoded to a byte buffer, decoded again and
 * compared with the original; calls, success replies and error replies take the same path through
 * the method codec. Bytes that do not form exactly one well-formed message must end in CodecError.
 * An empty reply is the exception: it is a valid answer meaning that the method is not
 * implemented.
 */
#include <gtest/gtest.h>

#include <limits>

#include "embedding/standard_codec.h"

namespace {

using quenlo::embedding::ByteBuffer;
using quenlo::embedding::CodecError;
using quenlo::embedding::EncodableList;
using quenlo::embedding::EncodableMap;
using quenlo::embedding::EncodableValue;
using quenlo::embedding::MethodCall;
using quenlo::embedding::MethodError;
using quenlo::embedding::MethodResult;
using quenlo::embedding::StandardMessageCodec;
using quenlo::embedding::StandardMethodCodec;

// Mixes key kinds (string, 64-bit integer, bool) with a byte buffer and a list inside an inner
// map, so one value exercises the recursion. The 300-character string is too long for a size held
// in a single byte.
EncodableValue nested_map() {
  EncodableMap inner{{EncodableValue("payload"), EncodableValue(ByteBuffer{0, 1, 254, 255})},
                     {EncodableValue(std::int64_t{7}), EncodableValue(EncodableList{nullptr, true, 2.5})}};
  return EncodableValue(EncodableMap{{EncodableValue("id"), EncodableValue("inbox-1")},
                                     {EncodableValue("inner"), EncodableValue(inner)},
                                     {EncodableValue(false), EncodableValue(std::string(300, 'x'))}});
}

TEST(StandardMessageCodec, RoundTripsEveryKind) {
  // The integers sit on both sides of the 32-bit limit: 2147483647 still fits, and the next entry,
  // 2147483648, does not.
  const std::vector<EncodableValue> values = {
      EncodableValue(),
      EncodableValue(true),
      EncodableValue(false),
      EncodableValue(0),
      EncodableValue(-1),
      EncodableValue(std::numeric_limits<std::int32_t>::max()),
      EncodableValue(std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1),
      EncodableValue(std::numeric_limits<std::int64_t>::min()),
      EncodableValue(std::numeric_limits<std::int64_t>::max()),
      EncodableValue(3.25),
      EncodableValue(-0.0),
      EncodableValue(""),
      EncodableValue("Квенло"),
      EncodableValue(std::string(70000, 'a')),  // four-byte size
      EncodableValue(ByteBuffer(300, 9)),       // two-byte size
      EncodableValue(EncodableList{}),
      EncodableValue(EncodableList{1, "two", EncodableList{3.0}}),
      nested_map(),
  };
  for (const auto& v : values) {
    ByteBuffer bytes = StandardMessageCodec::encode(v);
    EXPECT_EQ(StandardMessageCodec::decode(bytes), v);
  }
}

TEST(StandardMessageCodec, SmallIntegersUseFourBytes) {
  // Kind byte 3, then the value 1 as four bytes, lowest byte first.
  EXPECT_EQ(StandardMessageCodec::encode(EncodableValue(1)), (ByteBuffer{3, 1, 0, 0, 0}));
  // 2^40 does not fit in 32 bits, so it takes one kind byte and eight value bytes, nine in all.
  EXPECT_EQ(StandardMessageCodec::encode(EncodableValue(std::int64_t{1} << 40)).size(), 9u);
}

TEST(StandardMessageCodec, MalformedBytesAreAnErrorNotACrash) {
  // A lone 0 is a complete null value. So {12, 3, 0} holds one null of the three elements it
  // promises, {13, 1, 0} has a null key and nothing after it, and {0, 0} has a byte left over.
  const std::vector<ByteBuffer> bad = {
      {},                                // nothing at all
      {99},                              // unknown kind
      {3, 1, 0},                         // short int32
      {7, 5, 'a', 'b'},                  // string longer than the message
      {7, 255, 0xff, 0xff, 0xff, 0xff},  // huge size
      {12, 3, 0},                        // list of three with one element
      {13, 1, 0},                        // map entry without a value
      {0, 0},                            // trailing byte
  };
  for (const auto& bytes : bad) {
    EXPECT_THROW(StandardMessageCodec::decode(bytes), CodecError);
  }
  ByteBuffer deep(5000, 12);  // lists nested far too deeply
  // Each pair 12, 1 opens a list of one element, which is the next pair: 5000 bytes make 2500
  // levels.
  for (std::size_t i = 1; i < deep.size(); i += 2) deep[i] = 1;
  EXPECT_THROW(StandardMessageCodec::decode(deep), CodecError);
}

TEST(StandardMethodCodec, CallsAndEnvelopesRoundTrip) {
  MethodCall call{"showNotification", nested_map()};
  MethodCall back = StandardMethodCodec::decode_call(StandardMethodCodec::encode_call(call));
  EXPECT_EQ(back.method, "showNotification");
  EXPECT_EQ(back.arguments, call.arguments);

  MethodResult ok =
      StandardMethodCodec::decode_reply(StandardMethodCodec::encode_success(EncodableValue(true)));
  EXPECT_EQ(ok.kind, MethodResult::Kind::kSuccess);
  EXPECT_EQ(ok.value, EncodableValue(true));

  MethodResult err = StandardMethodCodec::decode_reply(
      StandardMethodCodec::encode_error(MethodError{"bad_args", "Expected map", EncodableValue(1)}));
  // Stops the test here on a wrong kind, as the error fields below have meaning only in an error
  // reply.
  ASSERT_EQ(err.kind, MethodResult::Kind::kError);
  EXPECT_EQ(err.error.code, "bad_args");
  EXPECT_EQ(err.error.message, "Expected map");
  EXPECT_EQ(err.error.details, EncodableValue(1));

  // A message left out must come back as absent, not as an empty string.
  MethodResult no_message = StandardMethodCodec::decode_reply(
      StandardMethodCodec::encode_error(MethodError{"oauth_busy", std::nullopt, {}}));
  EXPECT_FALSE(no_message.error.message.has_value());

  EXPECT_EQ(StandardMethodCodec::decode_reply({}).kind, MethodResult::Kind::kNotImplemented);
}

TEST(StandardMethodCodec, MalformedEnvelopesAreErrors) {
  EXPECT_THROW(StandardMethodCodec::decode_call(StandardMessageCodec::encode(EncodableValue(5))), CodecError);
  // The first byte tells the kind of envelope, and 2 is none of them.
  EXPECT_THROW(StandardMethodCodec::decode_reply({2, 0}), CodecError);
  // Byte 1 marks an error, 3 1 0 0 0 is the integer 1 in the place of the code, and the two zeros
  // are a null message and null details, so only the type of the code is wrong.
  EXPECT_THROW(StandardMethodCodec::decode_reply({1, 3, 1, 0, 0, 0, 0, 0}), CodecError);  // code not a string
}

}  // namespace
