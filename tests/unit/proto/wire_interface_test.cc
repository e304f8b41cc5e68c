// The generated descriptor pool against the hand-written table of the wire
// interface (wire_interface.txt): every protocol file, service, method path,
// request and reply type, and the schema rules all files share.
#include <google/protobuf/descriptor.h>
#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "quenlo/check.grpc.pb.h"

namespace {

using google::protobuf::DescriptorPool;
using google::protobuf::FieldDescriptor;
using google::protobuf::FileDescriptor;

// Built from one path line of the table and the indented lines under it. The method strings have
// the same form as those the first test builds from the descriptors, so the two compare as plain
// text.
struct ProtocolFile {
  std::string path;
  std::string service;               // empty for a file without a service
  std::vector<std::string> methods;  // "/quenlo.S/M quenlo.Request quenlo.Reply"
};

// The two totals come from the family line itself, not from adding up its files, so they check the
// counts taken from the descriptors independently.
struct Family {
  std::string name;
  int methods = 0;
  int messages = 0;
  std::vector<ProtocolFile> files;
};

// Tells three kinds of line apart by how they start: "family " opens a family, other unindented
// text a file, and a leading space marks a method. Order matters, because back() needs a family
// above each path line and a path above each method line. An unreadable table records a failure
// and yields an empty list.
std::vector<Family> read_table() {
  std::ifstream in(QUENLO_WIRE_INTERFACE_TABLE);
  EXPECT_TRUE(in) << "cannot read " << QUENLO_WIRE_INTERFACE_TABLE;
  std::vector<Family> families;
  std::string line;
  while (std::getline(in, line)) {
    // Dropping empty lines first also makes the later look at line[0] valid.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    if (line.rfind("family ", 0) == 0) {
      Family f;
      std::string keyword;
      words >> keyword >> f.name >> f.methods >> f.messages;
      families.push_back(f);
    } else if (line[0] != ' ') {
      ProtocolFile file;
      // With only a path on the line the second extraction fails and the service stays empty,
      // which is how a file without a service is recognised.
      words >> file.path >> file.service;
      families.back().files.push_back(file);
    } else {
      std::string method, request, reply;
      words >> method >> request >> reply;
      ProtocolFile& file = families.back().files.back();
      // Under CheckService, "  Health HealthRequest HealthResponse" becomes
      // "/quenlo.CheckService/Health quenlo.HealthRequest quenlo.HealthResponse".
      file.methods.push_back("/quenlo." + file.service + "/" + method + " quenlo." + request + " quenlo." +
                             reply);
    }
  }
  return families;
}

// Gives null for a path the generated pool does not know, so both tests assert on the result
// before using it. The pool owns the descriptor.
const FileDescriptor* find_file(const std::string& path) {
  return DescriptorPool::generated_pool()->FindFileByName(path);
}

TEST(WireInterface, EveryServiceAndMethodIsTheTabledOne) {
  const std::vector<Family> families = read_table();
  ASSERT_EQ(families.size(), 2u);
  int services = 0;
  int methods = 0;
  for (const Family& family : families) {
    SCOPED_TRACE(family.name);
    int family_methods = 0;
    int family_messages = 0;
    for (const ProtocolFile& expected : family.files) {
      SCOPED_TRACE(expected.path);
      const FileDescriptor* file = find_file(expected.path);
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(file->package(), "quenlo");
      EXPECT_EQ(file->syntax(), FileDescriptor::SYNTAX_PROTO3);
      // Counts top-level messages only, and does so before the skip below, so files without a
      // service still add to the family total.
      family_messages += file->message_type_count();
      // Fatal rather than EXPECT, since service(0) below is valid only when the count is one.
      ASSERT_EQ(file->service_count(), expected.service.empty() ? 0 : 1);
      if (expected.service.empty()) continue;

      const auto* service = file->service(0);
      EXPECT_EQ(service->name(), expected.service);
      std::vector<std::string> actual;
      for (int i = 0; i < service->method_count(); ++i) {
        const auto* m = service->method(i);
        EXPECT_FALSE(m->client_streaming() || m->server_streaming()) << m->full_name();
        actual.push_back("/" + service->full_name() + "/" + m->name() + " " + m->input_type()->full_name() +
                         " " + m->output_type()->full_name());
      }
      // Sets make the comparison independent of declaration order and let each difference be named
      // in both directions.
      const std::set<std::string> generated(actual.begin(), actual.end());
      const std::set<std::string> tabled(expected.methods.begin(), expected.methods.end());
      for (const std::string& m : generated) EXPECT_TRUE(tabled.count(m)) << "not in the table: " << m;
      for (const std::string& m : tabled) EXPECT_TRUE(generated.count(m)) << "not generated: " << m;
      // Catches what the sets hide: a method tabled twice collapses to one entry there, but still
      // makes the sizes differ.
      EXPECT_EQ(actual.size(), expected.methods.size());
      ++services;
      family_methods += service->method_count();
    }
    EXPECT_EQ(family_methods, family.methods);
    EXPECT_EQ(family_messages, family.messages);
    methods += family_methods;
  }
  // Fixed totals over both families: a method added to the protocol and the table alike passes the
  // checks above, yet fails here until the number is changed.
  EXPECT_EQ(services, 21);
  EXPECT_EQ(methods, 284);
}

// The rules every protocol file keeps: snake_case names (so the JSON names are
// the lowerCamelCase ones the logs and mappers use), no enum, no real oneof, no
// floating-point, unsigned, zigzag or fixed-width field. Over the catalogue
// and workspace files the field kinds add up to the published tally.
TEST(WireInterface, FieldsKeepTheSharedSchemaRules) {
  std::map<std::string, int> catalogue_kinds;
  for (const Family& family : read_table()) {
    for (const ProtocolFile& expected : family.files) {
      const FileDescriptor* file = find_file(expected.path);
      ASSERT_NE(file, nullptr) << expected.path;
      EXPECT_EQ(file->enum_type_count(), 0) << expected.path;
      std::vector<const google::protobuf::Descriptor*> messages;
      for (int i = 0; i < file->message_type_count(); ++i) messages.push_back(file->message_type(i));
      for (const auto* message : messages) {
        EXPECT_EQ(message->enum_type_count(), 0) << message->full_name();
        // Proto3 "optional" fields create synthetic oneofs, which this count leaves out, so they
        // remain allowed.
        EXPECT_EQ(message->real_oneof_decl_count(), 0) << message->full_name();
        for (int i = 0; i < message->field_count(); ++i) {
          const FieldDescriptor* f = message->field(i);
          SCOPED_TRACE(f->full_name());
          EXPECT_TRUE(std::all_of(f->name().begin(), f->name().end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
          }));
          switch (f->type()) {
            case FieldDescriptor::TYPE_STRING:
            case FieldDescriptor::TYPE_BYTES:
            case FieldDescriptor::TYPE_INT32:
            case FieldDescriptor::TYPE_INT64:
            case FieldDescriptor::TYPE_BOOL:
            case FieldDescriptor::TYPE_MESSAGE:
              break;
            default:
              ADD_FAILURE() << "kind " << f->type_name();
          }
          // The rules above hold for both families; only the tally below is limited to one.
          if (family.name != "catalogue") continue;
          std::string kind;
          // Must come before the repeated test, because a map field is also a repeated message
          // field and would be counted as one.
          if (f->is_map()) {
            kind = "map";
          } else if (f->is_repeated()) {
            // Strings, bytes and messages cannot be packed, so they fall through to the later
            // branches.
            kind = f->is_packed()                               ? "packed int32"
                   : f->type() == FieldDescriptor::TYPE_MESSAGE ? "repeated message"
                                                                : std::string("repeated ") + f->type_name();
          } else {
            kind = f->type() == FieldDescriptor::TYPE_MESSAGE ? "message" : f->type_name();
          }
          ++catalogue_kinds[kind];
        }
      }
    }
  }
  const std::map<std::string, int> published = {
      {"string", 580},
      {"int32", 128},
      {"message", 101},
      {"repeated message", 48},
      {"repeated string", 41},
      {"bool", 30},
      {"int64", 26},
      {"packed int32", 6},
      {"bytes", 5},
      {"map", 1},
  };
  // Map equality compares keys as well as counts, so a kind that newly appears or vanishes fails
  // too. The published counts add up to 966 fields.
  EXPECT_EQ(catalogue_kinds, published);
}

// Answers with constants, so the values the client checks can only have come through this handler.
class FixedHealth : public quenlo::CheckService::Service {
 public:
  grpc::Status Health(grpc::ServerContext*, const quenlo::HealthRequest*,
                      quenlo::HealthResponse* reply) override {
    reply->set_version("1.12.0");
    (*reply->mutable_checks())["db"] = "ok";
    return grpc::Status::OK;
  }
};

// Generated stub and service base meet on the method path over a real channel.
TEST(WireInterface, StubReachesServiceOverAChannel) {
  // Declared before the server so that it is destroyed after it; the builder keeps only the
  // pointer.
  FixedHealth service;
  grpc::ServerBuilder builder;
  builder.RegisterService(&service);
  std::unique_ptr<grpc::Server> server = builder.BuildAndStart();
  ASSERT_NE(server, nullptr);
  // The in-process channel needs no listening port, which is why the builder is given none.
  auto stub = quenlo::CheckService::NewStub(server->InProcessChannel(grpc::ChannelArguments()));

  grpc::ClientContext context;
  // Bounds the blocking call: a request that is never answered ends in an error status after ten
  // seconds instead of hanging the test.
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
  quenlo::HealthResponse reply;
  grpc::Status status = stub->Health(&context, quenlo::HealthRequest(), &reply);
  ASSERT_TRUE(status.ok()) << status.error_message();
  EXPECT_EQ(reply.version(), "1.12.0");
  EXPECT_EQ(reply.checks().at("db"), "ok");
  server->Shutdown();
}

}  // namespace
