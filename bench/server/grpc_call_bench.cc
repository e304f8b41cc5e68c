// N unary calls to the stand-in server through GrpcApiClient (request and
// reply logged to support files, completion handed to the main loop) and
// the same N through a bare generated stub, one after another. Prints the
// time per call and the ratio; the call path should cost at most 1.15 times
// the bare call for small replies.
#include <fmt/format.h>
#include <glib.h>
#include <grpcpp/grpcpp.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "app/core/async/ui_scope.h"
#include "app/core/threading/main_context_post.h"
#include "app/data/api/grpc_channel.h"
#include "app/data/api/grpc_completion_queue.h"
#include "quenlo/check.grpc.pb.h"
#include "tests/support/server_test_client.h"
#include "tests/support/stand_in_grpc_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Turns the main loop until `done`; a wait past a minute fails the
// benchmark with `what` (a turn wakes every 10 ms to see the time).
void turn_until(const bool& done, const char* what) {
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (!done) {
    if (Clock::now() > deadline) {
      fmt::print(stderr, "gave up after 60 s: {}\n", what);
      std::exit(2);
    }
    const guint wake = g_timeout_add(
        10, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    if (GSource* source = g_main_context_find_source_by_id(nullptr, wake)) g_source_destroy(source);
  }
}

app::Task<void> call_n(app::GrpcApiClient& client, int n, bool* done) {
  try {
    for (int i = 0; i < n; ++i) co_await client.health();
  } catch (const std::exception& e) {
    fmt::print(stderr, "a call failed: {}\n", e.what());
    std::exit(2);
  }
  *done = true;
}

double through_client(app::GrpcApiClient& client, int n) {
  bool done = false;
  const auto start = Clock::now();
  app::UiScope scope;
  scope.spawn(call_n(client, n, &done));
  turn_until(done, "the calls through the client to end");
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / n;
}

double through_bare_stub(quenlo::CheckService::Stub& stub, int n) {
  const auto start = Clock::now();
  for (int i = 0; i < n; ++i) {
    grpc::ClientContext context;
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(20));
    quenlo::HealthResponse reply;
    if (!stub.Health(&context, quenlo::HealthRequest{}, &reply).ok()) std::abort();
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / n;
}

// The layers under GrpcApiClient, one at a time: the stub's asynchronous
// call finished on the client's kind of completion queue (one thread of its
// own waits on it), with the caller waiting on a condition variable (that
// thread only), or with the completion handed to the main loop (one more
// thread hop).
class BenchCall final : public app::GrpcCompletion {
 public:
  explicit BenchCall(std::function<void()> done) : done_(std::move(done)) {}
  void finished() override { done_(); }
  void abandon() override {}
  grpc::ClientContext& context() override { return context_; }

 private:
  std::function<void()> done_;
  grpc::ClientContext context_;
};

double through_queue(quenlo::CheckService::Stub& stub, app::GrpcCompletionQueue& queue, int n,
                     bool to_main_loop) {
  const auto start = Clock::now();
  GMainContext* ui = g_main_context_default();
  for (int i = 0; i < n; ++i) {
    quenlo::HealthResponse reply;
    grpc::Status status;
    std::mutex mutex;
    std::condition_variable cv;
    bool finished = false;
    auto call = std::make_shared<BenchCall>([&] {
      if (!status.ok()) std::abort();
      if (to_main_loop) {
        app::post_to_main_context(ui, [&finished] { finished = true; });
        return;
      }
      std::lock_guard lock(mutex);
      finished = true;
      cv.notify_one();
    });
    call->context().set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(20));
    auto reader = stub.PrepareAsyncHealth(&call->context(), quenlo::HealthRequest{}, queue.queue());
    reader->StartCall();
    // Never delivered: the call leaves the queue when it goes, at the end of
    // the iteration.
    reader->Finish(&reply, &status, queue.track(call));
    if (to_main_loop) {
      turn_until(finished, "a call's completion to reach the main loop");
    } else {
      std::unique_lock lock(mutex);
      cv.wait(lock, [&] { return finished; });
    }
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / n;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 5000;
  test::StandInGrpcServer server;
  quenlo::HealthResponse reply;
  reply.set_status("ok");
  reply.set_version("2.4.0");
  (*reply.mutable_checks())["db"] = "up";
  server.reply("/quenlo.CheckService/Health", reply);

  test::ServerTestClient api(server.endpoint());
  auto bare = quenlo::CheckService::NewStub(app::create_api_channel(api.config()));

  through_client(api.client(), 200);  // connect and warm up both
  through_bare_stub(*bare, 200);
  // Short rounds, the four paths in turn, and medians over the rounds: the
  // machine's drift (other processes, frequency) hits every path alike.
  constexpr int kRounds = 15;
  const int per_round = std::max(1, n / kRounds);
  app::GrpcCompletionQueue queue;
  std::vector<double> client, bare_stub, on_queue, main_loop, ratios;
  for (int round = 0; round < kRounds; ++round) {
    client.push_back(through_client(api.client(), per_round));
    bare_stub.push_back(through_bare_stub(*bare, per_round));
    on_queue.push_back(through_queue(*bare, queue, per_round, false));
    main_loop.push_back(through_queue(*bare, queue, per_round, true));
    ratios.push_back(client.back() / bare_stub.back());
  }
  api.log_writer().flush();
  fmt::print("{} small unary calls a path, medians of {} rounds\n", per_round * kRounds, kRounds);
  fmt::print("GrpcApiClient (logged):   {:8.1f} us per call\n", median(client));
  fmt::print("bare generated stub:      {:8.1f} us per call\n", median(bare_stub));
  fmt::print("  on a completion queue:  {:8.1f} us per call\n", median(on_queue));
  fmt::print("  that, to the main loop: {:8.1f} us per call\n", median(main_loop));
  fmt::print("ratio: {:.2f} (target <= 1.15)\n", median(ratios));
  return 0;
}
