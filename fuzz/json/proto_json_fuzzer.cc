// Protocol messages in the network log's JSON form. The input is a message
// in the wire format of a probe type that has a field of every kind (scalars,
// enums, bytes, nested and repeated messages, maps, the well-known types and
// the OAuth state, a secret by its place). The JSON always serialises, every
// bytes value is only its size and the OAuth state never shows.
#include <google/protobuf/any.pb.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/duration.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/empty.pb.h>
#include <google/protobuf/struct.pb.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/timestamp.pb.h>
#include <google/protobuf/wrappers.pb.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/data/api/proto_json.h"
#include "fuzz/fuzz_check.h"

namespace {

using google::protobuf::Descriptor;
using google::protobuf::DescriptorPool;
using google::protobuf::DynamicMessageFactory;
using google::protobuf::FileDescriptorProto;
using google::protobuf::Message;

// A file descriptor in protobuf text format, parsed at run time, so a mistake here shows up when
// the target starts and not when it is built. check_probe_json finds fields by their json_name, so
// renaming data, blob, rData, files, child, children, byId or oauth here alone would silently
// switch off its check. Maps are spelled out as the wire format has them: a repeated field of a
// nested entry type marked map_entry, named after the field, such as ByIdEntry for by_id.
constexpr const char* kProbeFile = R"pb(
  name: "probe.proto"
  package: "quenlo"
  syntax: "proto3"
  dependency: "google/protobuf/timestamp.proto"
  dependency: "google/protobuf/duration.proto"
  dependency: "google/protobuf/any.proto"
  dependency: "google/protobuf/struct.proto"
  dependency: "google/protobuf/wrappers.proto"
  dependency: "google/protobuf/empty.proto"
  message_type {
    name: "OAuthStartResponse"
    field { name: "state" number: 1 type: TYPE_STRING label: LABEL_OPTIONAL json_name: "state" }
    field { name: "url" number: 2 type: TYPE_STRING label: LABEL_OPTIONAL json_name: "url" }
  }
  message_type {
    name: "Probe"
    field { name: "i32" number: 1 type: TYPE_INT32 label: LABEL_OPTIONAL json_name: "i32" }
    field { name: "u32" number: 2 type: TYPE_UINT32 label: LABEL_OPTIONAL json_name: "u32" }
    field { name: "i64" number: 3 type: TYPE_SINT64 label: LABEL_OPTIONAL json_name: "i64" }
    field { name: "u64" number: 4 type: TYPE_FIXED64 label: LABEL_OPTIONAL json_name: "u64" }
    field { name: "d" number: 5 type: TYPE_DOUBLE label: LABEL_OPTIONAL json_name: "d" }
    field { name: "f" number: 6 type: TYPE_FLOAT label: LABEL_OPTIONAL json_name: "f" }
    field { name: "b" number: 7 type: TYPE_BOOL label: LABEL_OPTIONAL json_name: "b" }
    field {
      name: "kind"
      number: 8
      type: TYPE_ENUM
      type_name: ".quenlo.Probe.Kind"
      label: LABEL_OPTIONAL
      json_name: "kind"
    }
    field { name: "s" number: 9 type: TYPE_STRING label: LABEL_OPTIONAL json_name: "s" }
    field { name: "data" number: 10 type: TYPE_BYTES label: LABEL_OPTIONAL json_name: "data" }
    field {
      name: "child"
      number: 11
      type: TYPE_MESSAGE
      type_name: ".quenlo.Probe"
      label: LABEL_OPTIONAL
      json_name: "child"
    }
    field { name: "r_i64" number: 12 type: TYPE_INT64 label: LABEL_REPEATED json_name: "rI64" }
    field { name: "r_d" number: 13 type: TYPE_DOUBLE label: LABEL_REPEATED json_name: "rD" }
    field {
      name: "r_kind"
      number: 14
      type: TYPE_ENUM
      type_name: ".quenlo.Probe.Kind"
      label: LABEL_REPEATED
      json_name: "rKind"
    }
    field { name: "r_s" number: 15 type: TYPE_STRING label: LABEL_REPEATED json_name: "rS" }
    field { name: "r_data" number: 16 type: TYPE_BYTES label: LABEL_REPEATED json_name: "rData" }
    field {
      name: "children"
      number: 17
      type: TYPE_MESSAGE
      type_name: ".quenlo.Probe"
      label: LABEL_REPEATED
      json_name: "children"
    }
    field {
      name: "files"
      number: 18
      type: TYPE_MESSAGE
      type_name: ".quenlo.Probe.FilesEntry"
      label: LABEL_REPEATED
      json_name: "files"
    }
    field {
      name: "by_id"
      number: 19
      type: TYPE_MESSAGE
      type_name: ".quenlo.Probe.ByIdEntry"
      label: LABEL_REPEATED
      json_name: "byId"
    }
    field {
      name: "at"
      number: 20
      type: TYPE_MESSAGE
      type_name: ".google.protobuf.Timestamp"
      label: LABEL_OPTIONAL
      json_name: "at"
    }
    field {
      name: "took"
      number: 21
      type: TYPE_MESSAGE
      type_name: ".google.protobuf.Duration"
      label: LABEL_OPTIONAL
      json_name: "took"
    }
    field {
      name: "any"
      number: 22
      type: TYPE_MESSAGE
      type_name: ".google.protobuf.Any"
      label: LABEL_REPEATED
      json_name: "any"
    }
    field {
      name: "meta"
      number: 23
      type: TYPE_MESSAGE
      type_name: ".google.protobuf.Struct"
      label: LABEL_OPTIONAL
      json_name: "meta"
    }
    field {
      name: "note"
      number: 24
      type: TYPE_MESSAGE
      type_name: ".google.protobuf.StringValue"
      label: LABEL_OPTIONAL
      json_name: "note"
    }
    field {
      name: "big"
      number: 25
      type: TYPE_MESSAGE
      type_name: ".google.protobuf.Int64Value"
      label: LABEL_OPTIONAL
      json_name: "big"
    }
    field {
      name: "blob"
      number: 26
      type: TYPE_MESSAGE
      type_name: ".google.protobuf.BytesValue"
      label: LABEL_OPTIONAL
      json_name: "blob"
    }
    field {
      name: "none"
      number: 27
      type: TYPE_MESSAGE
      type_name: ".google.protobuf.Empty"
      label: LABEL_OPTIONAL
      json_name: "none"
    }
    field {
      name: "oauth"
      number: 28
      type: TYPE_MESSAGE
      type_name: ".quenlo.OAuthStartResponse"
      label: LABEL_OPTIONAL
      json_name: "oauth"
    }
    field { name: "u64_text" number: 29 type: TYPE_UINT64 label: LABEL_OPTIONAL json_name: "u64Text" }
    nested_type {
      name: "FilesEntry"
      field { name: "key" number: 1 type: TYPE_STRING label: LABEL_OPTIONAL json_name: "key" }
      field { name: "value" number: 2 type: TYPE_BYTES label: LABEL_OPTIONAL json_name: "value" }
      options { map_entry: true }
    }
    nested_type {
      name: "ByIdEntry"
      field { name: "key" number: 1 type: TYPE_INT64 label: LABEL_OPTIONAL json_name: "key" }
      field {
        name: "value"
        number: 2
        type: TYPE_MESSAGE
        type_name: ".quenlo.Probe"
        label: LABEL_OPTIONAL
        json_name: "value"
      }
      options { map_entry: true }
    }
    enum_type {
      name: "Kind"
      value { name: "KIND_UNSPECIFIED" number: 0 }
      value { name: "KIND_A" number: 1 }
      value { name: "KIND_B" number: 2 }
    }
  }
)pb";

// Builds the probe type once and keeps what its messages depend on. The prototype belongs to the
// factory and the descriptors to the pool, so this object must outlive every message made from it.
struct Probe {
  Probe() {
    // The well-known types' files must be in the generated pool first.
    google::protobuf::Timestamp::descriptor();
    google::protobuf::Duration::descriptor();
    google::protobuf::Any::descriptor();
    google::protobuf::Struct::descriptor();
    // StringValue, Int64Value and BytesValue share wrappers.proto, so this one call covers all
    // three.
    google::protobuf::StringValue::descriptor();
    google::protobuf::Empty::descriptor();
    FileDescriptorProto file;
    // A broken probe definition is a fault of the target and not of the input, so it traps instead
    // of returning.
    if (!google::protobuf::TextFormat::ParseFromString(kProbeFile, &file)) __builtin_trap();
    // Null means the definition was rejected, for instance because an imported file is not in the
    // pool. The type lookup below relies on this having succeeded.
    const auto* built = pool.BuildFile(file);
    if (!built) __builtin_trap();
    type = pool.FindMessageTypeByName("quenlo.Probe");
    // Types from the generated pool, such as Timestamp, then use their compiled classes, while
    // Probe itself stays dynamic. It has to be set before the prototype is created, because that
    // is when the classes of the nested fields are settled.
    factory.SetDelegateToGeneratedFactory(true);
    prototype = factory.GetPrototype(type);
  }
  // The generated pool lies underneath: names not found here are looked up there, which is how the
  // probe's imports resolve.
  DescriptorPool pool{DescriptorPool::generated_pool()};
  // Declared after the pool so that it is destroyed first, while the descriptors it uses still
  // exist.
  DynamicMessageFactory factory{&pool};
  const Descriptor* type = nullptr;
  const Message* prototype = nullptr;
};

// Compares the prefix only, not the size that follows. A value that is not a string fails, so a
// bytes field rendered as an object or array is caught too.
bool is_bytes_summary(const app::LogValue& value) {
  return value.is_string() && value.get<std::string>().starts_with("<bytes: ");
}

// Walks the JSON of a probe: bytes members are their sizes, the OAuth state
// is masked.
void check_probe_json(const app::LogValue& value) {
  // Repeated children arrive as an array, and each element is walked as a probe of its own.
  if (value.is_array()) {
    for (const auto& element : value) check_probe_json(element);
    return;
  }
  if (!value.is_object()) return;
  // Only members that are present are visited, so an unset field passes without a check.
  for (const auto& [key, member] : value.items()) {
    // data is a plain bytes field and blob a BytesValue wrapper; the wrapper must come out as the
    // same summary string and not as an object around it.
    if (key == "data" || key == "blob") FUZZ_CHECK(is_bytes_summary(member));
    // rData is a list and files a map with bytes values, so the summaries sit one level down.
    if (key == "rData" || key == "files") {
      for (const auto& element : member) FUZZ_CHECK(is_bytes_summary(element));
    }
    // An OAuth message without a state has nothing to mask, so the key is tested first.
    if (key == "oauth" && member.contains("state")) {
      FUZZ_CHECK(member["state"] == app::LogRedaction::kTokenMask);
    }
    // Only members holding probes are followed. meta is left out because a Struct may have any
    // keys, and a "data" key of its own would be mistaken for the bytes field.
    if (key == "child" || key == "children" || key == "byId") check_probe_json(member);
    // The keys of this map are ids and not field names, so the walk has to step into each member
    // to reach the probes. With byId {"7": {"data": ...}}, the data check runs only once the
    // member "7" is walked.
    if (key == "byId") {
      for (const auto& [id, child] : member.items()) check_probe_json(child);
    }
  }
}

}  // namespace

// Parses the input as a probe, converts it to log JSON and checks the result. No exception is
// caught here, so one thrown by the conversion or by the text form ends the run as a failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input and reused for the rest, as parsing the definition each time would
  // slow every run.
  static const Probe probe;
  std::unique_ptr<Message> message(probe.prototype->New());
  // Bytes that are not a valid message are skipped. Parsing also refuses messages nested beyond
  // protobuf's recursion limit, which bounds the depth check_probe_json has to recurse to.
  if (!message->ParseFromArray(data, static_cast<int>(size))) return 0;

  const app::LogValue json = app::proto_to_log_json(*message);
  FUZZ_CHECK(json.is_object());
  // Turning the JSON into text is a step of its own that can fail even when the conversion
  // succeeded, so it is exercised as well.
  const std::string text = app::LogRedaction::to_text(json);
  FUZZ_CHECK(!text.empty());

  check_probe_json(json);
  return 0;
}
