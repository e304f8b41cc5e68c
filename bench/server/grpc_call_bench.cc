// N unary calls to the stand-in server through GrpcApiClient (request and
// reply logged to support files, completion handed to the main loop) and
// the same N through a bare generated stub, one after another. Prints the
// time per call and the ratio; the call path should cost at most 1.5 times
// the bare call for small replies.
#include <fmt/format.h>
#include <glib.h>
#include <grpcpp/grpcpp.h>

#include <chrono>
#include <cstdlib>

#include "app/core/async/ui_scope.h"
#include "app/data/api/grpc_channel.h"
#include "quenlo/check.grpc.pb.h"
#include "tests/support/server_test_client.h"
#include "tests/support/stand_in_grpc_server.h"

namespace {

using Clock = std::chrono::steady_clock;

app::Task<void> call_n(app::GrpcApiClient& client, int n, bool* done) {
  for (int i = 0; i < n; ++i) co_await client.health();
  *done = true;
}

double through_client(app::GrpcApiClient& client, int n) {
  bool done = false;
  const auto start = Clock::now();
  app::UiScope scope;
  scope.spawn(call_n(client, n, &done));
  while (!done) g_main_context_iteration(nullptr, TRUE);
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
  double client_us = 0;
  double bare_us = 0;
  for (int round = 0; round < 3; ++round) {  // interleaved, so drift hits both
    client_us += through_client(api.client(), n / 3);
    bare_us += through_bare_stub(*bare, n / 3);
  }
  api.log_writer().flush();
  fmt::print("{} small unary calls\n", n / 3 * 3);
  fmt::print("GrpcApiClient (logged): {:8.1f} us per call\n", client_us / 3);
  fmt::print("bare generated stub:    {:8.1f} us per call\n", bare_us / 3);
  fmt::print("ratio: {:.2f} (target <= 1.5)\n", client_us / bare_us);
  return 0;
}
