/*
 * Checks the message path between the native and app ends of one BinaryMessenger, through
 * MethodChannel and as raw bytes. Two channels meet when they share a name and sit on opposite
 * ends. Delivery and replies wait for the main loop, so each test sends first and then turns the
 * loop until the answers are in.
 */
#include <gtest/gtest.h>

#include <optional>

#include "embedding/binary_messenger.h"
#include "embedding/method_channel.h"
#include "tests/support/main_loop.h"

namespace {

using namespace quenlo::embedding;

TEST(MethodChannel, CallReachesTheOtherSideAndIsAnswered) {
  BinaryMessenger messenger;
  MethodChannel native(messenger.native(), "quenlo/window");
  MethodChannel app(messenger.app(), "quenlo/window");
  // The three branches give the three kinds of result a caller can receive: success, error and not
  // implemented.
  native.set_method_call_handler([](const MethodCall& call, std::unique_ptr<MethodResponder> r) {
    if (call.method == "echo") {
      r->success(call.arguments);
    } else if (call.method == "fail") {
      r->error("bad_args", "Expected map");
    }
    // anything else: the responder dies unanswered
  });

  std::vector<MethodResult> results;
  app.invoke_method("echo", EncodableValue("hi"), [&](MethodResult r) { results.push_back(std::move(r)); });
  app.invoke_method("fail", {}, [&](MethodResult r) { results.push_back(std::move(r)); });
  app.invoke_method("unknown", {}, [&](MethodResult r) { results.push_back(std::move(r)); });
  EXPECT_TRUE(results.empty());  // delivery never happens inside the sender's call
  // The results are then read by index, so replies must arrive in the order of the calls.
  ASSERT_TRUE(test::run_until([&] { return results.size() == 3; }));
  EXPECT_EQ(results[0].kind, MethodResult::Kind::kSuccess);
  EXPECT_EQ(results[0].value, EncodableValue("hi"));
  EXPECT_EQ(results[1].kind, MethodResult::Kind::kError);
  EXPECT_EQ(results[1].error.code, "bad_args");
  EXPECT_EQ(results[2].kind, MethodResult::Kind::kNotImplemented);
}

TEST(MethodChannel, UnhandledChannelAnswersNotImplemented) {
  BinaryMessenger messenger;
  MethodChannel app(messenger.app(), "nobody/listens");
  std::optional<MethodResult> result;
  app.invoke_method("anything", {}, [&](MethodResult r) { result = std::move(r); });
  ASSERT_TRUE(test::run_until([&] { return result.has_value(); }));
  EXPECT_EQ(result->kind, MethodResult::Kind::kNotImplemented);
}

TEST(MethodChannel, EventsWithoutAnswerAndMalformedCalls) {
  BinaryMessenger messenger;
  MethodChannel native(messenger.native(), "quenlo/window");
  int iconified = 0;
  MethodChannel app(messenger.app(), "quenlo/window");
  // The responder is dropped unused, which is harmless as the sender passed no reply callback.
  app.set_method_call_handler([&](const MethodCall& call, std::unique_ptr<MethodResponder>) {
    if (call.method == "iconified") ++iconified;
  });
  native.invoke_method("iconified");

  std::optional<ByteBuffer> reply;
  // Sent past the channel's codec, as bytes that do not form a method call. The sender must still
  // get a reply, an encoded error, and not be left waiting.
  messenger.native().send("quenlo/window", ByteBuffer{42, 1}, [&](ByteBuffer b) { reply = std::move(b); });
  ASSERT_TRUE(test::run_until([&] { return iconified == 1 && reply.has_value(); }));
  MethodResult r = StandardMethodCodec::decode_reply(*reply);
  EXPECT_EQ(r.kind, MethodResult::Kind::kError);
  EXPECT_EQ(r.error.code, "malformed_call");
}

TEST(BinaryMessenger, RepliesAfterTheMessengerIsGoneAreDropped) {
  BinaryMessenger::Reply kept;
  bool replied = false;
  {
    BinaryMessenger messenger;
    // Moving the reply out leaves the message unanswered; kept is declared outside the block so
    // that it outlives the messenger.
    messenger.native().set_handler("c", [&](ByteBuffer, BinaryMessenger::Reply r) { kept = std::move(r); });
    messenger.app().send("c", {1}, [&](ByteBuffer) { replied = true; });
    ASSERT_TRUE(test::run_until([&] { return static_cast<bool>(kept); }));
  }
  // Calling the reply now must do nothing: neither reach the destroyed messenger nor run the
  // sender's callback.
  kept({1});
  EXPECT_FALSE(replied);
}

}  // namespace
