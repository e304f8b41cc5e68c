/*
 * Walks a protobuf message by reflection and builds the JSON value for the network log.
 * message_to_json first asks well_known_to_json for a special form; otherwise it goes through the
 * set fields and hands their values to single_value or repeated_value, which call it again for
 * nested messages. Redaction sits in those two readers, so nested messages, map values, wrappers
 * and unpacked Any contents all pass through it.
 */
#include "app/data/api/proto_json.h"

#include <fmt/format.h>
#include <google/protobuf/any.pb.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/reflection.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <string_view>

namespace app {
namespace {

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// Fields whose value is a secret although the name does not say so.
bool is_secret_field(const FieldDescriptor& field) {
  // Both the field name and the owner's full name must match, so a `state` in another message
  // keeps its text. Renaming the field or either message in the proto needs the same change here,
  // or the value is logged unmasked.
  if (field.name() != "state") return false;
  const std::string& owner = field.containing_type()->full_name();
  return owner == "quenlo.OAuthStartResponse" || owner == "quenlo.OAuthCompleteRequest";
}

LogValue message_to_json(const Message& message);

// JSON has no number for NaN or the infinities, so they become strings.
LogValue double_to_json(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  return v;
}

// Pads the fraction to 3, 6 or 9 digits, the shortest of these that loses nothing: 5,000,000 nanos
// give ".005", 5,000 give ".000005" and 5 give ".000000005". Zero nanos add no fraction.
std::string timestamp_text(std::int64_t seconds, std::int32_t nanos) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  std::string text = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", utc.tm_year + 1900, utc.tm_mon + 1,
                                 utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  if (nanos > 0) {
    if (nanos % 1'000'000 == 0) {
      text += fmt::format(".{:03}", nanos / 1'000'000);
    } else if (nanos % 1'000 == 0) {
      text += fmt::format(".{:06}", nanos / 1'000);
    } else {
      text += fmt::format(".{:09}", nanos);
    }
  }
  return text + "Z";
}

std::string duration_text(std::int64_t seconds, std::int32_t nanos) {
  // Zero seconds carry no sign, so the nanos can set the minus too: 0 and -5,000 give
  // "-0.000005s", while -1 and -500,000,000 give "-1.500s".
  std::string sign = (seconds < 0 || nanos < 0) ? "-" : "";
  // Magnitudes in unsigned arithmetic: the most negative values have no
  // positive counterpart of their own type.
  const std::uint64_t s =
      seconds < 0 ? 0 - static_cast<std::uint64_t>(seconds) : static_cast<std::uint64_t>(seconds);
  const std::uint32_t n =
      nanos < 0 ? 0 - static_cast<std::uint32_t>(nanos) : static_cast<std::uint32_t>(nanos);
  std::string text = sign + std::to_string(s);
  if (n > 0) {
    if (n % 1'000'000 == 0) {
      text += fmt::format(".{:03}", n / 1'000'000);
    } else if (n % 1'000 == 0) {
      text += fmt::format(".{:06}", n / 1'000);
    } else {
      text += fmt::format(".{:09}", n);
    }
  }
  return text + "s";
}

// Reads without asking whether the field is set, so an unset one gives its default. Map entries
// and wrapper types rely on this to show a zero; message_to_json passes only fields that
// ListFields returned.
LogValue single_value(const Message& m, const Reflection& r, const FieldDescriptor& f) {
  switch (f.cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return r.GetInt32(m, &f);
    case FieldDescriptor::CPPTYPE_UINT32:
      return r.GetUInt32(m, &f);
    case FieldDescriptor::CPPTYPE_INT64:
      return std::to_string(r.GetInt64(m, &f));
    case FieldDescriptor::CPPTYPE_UINT64:
      return std::to_string(r.GetUInt64(m, &f));
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return double_to_json(r.GetDouble(m, &f));
    case FieldDescriptor::CPPTYPE_FLOAT:
      return double_to_json(r.GetFloat(m, &f));
    case FieldDescriptor::CPPTYPE_BOOL:
      return r.GetBool(m, &f);
    case FieldDescriptor::CPPTYPE_ENUM: {
      const auto* value = r.GetEnum(m, &f);
      return value->name();
    }
    case FieldDescriptor::CPPTYPE_STRING: {
      std::string scratch;
      // The reference may point into the message or at scratch, so scratch has to live until s has
      // been copied into the result.
      const std::string& s = r.GetStringReference(m, &f, &scratch);
      if (f.type() == FieldDescriptor::TYPE_BYTES) return LogRedaction::binary_summary(s.size());
      if (is_secret_field(f)) return LogRedaction::kTokenMask;
      return s;
    }
    case FieldDescriptor::CPPTYPE_MESSAGE:
      return message_to_json(r.GetMessage(m, &f));
  }
  return nullptr;
}

// Reflection has separate getters for list elements, hence this twin of single_value. A change to
// masking or number form belongs in both, or lists and single fields would be logged differently.
// The index must be below FieldSize.
LogValue repeated_value(const Message& m, const Reflection& r, const FieldDescriptor& f, int i) {
  switch (f.cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32:
      return r.GetRepeatedInt32(m, &f, i);
    case FieldDescriptor::CPPTYPE_UINT32:
      return r.GetRepeatedUInt32(m, &f, i);
    case FieldDescriptor::CPPTYPE_INT64:
      return std::to_string(r.GetRepeatedInt64(m, &f, i));
    case FieldDescriptor::CPPTYPE_UINT64:
      return std::to_string(r.GetRepeatedUInt64(m, &f, i));
    case FieldDescriptor::CPPTYPE_DOUBLE:
      return double_to_json(r.GetRepeatedDouble(m, &f, i));
    case FieldDescriptor::CPPTYPE_FLOAT:
      return double_to_json(r.GetRepeatedFloat(m, &f, i));
    case FieldDescriptor::CPPTYPE_BOOL:
      return r.GetRepeatedBool(m, &f, i);
    case FieldDescriptor::CPPTYPE_ENUM:
      return r.GetRepeatedEnum(m, &f, i)->name();
    case FieldDescriptor::CPPTYPE_STRING: {
      std::string scratch;
      const std::string& s = r.GetRepeatedStringReference(m, &f, i, &scratch);
      if (f.type() == FieldDescriptor::TYPE_BYTES) return LogRedaction::binary_summary(s.size());
      if (is_secret_field(f)) return LogRedaction::kTokenMask;
      return s;
    }
    case FieldDescriptor::CPPTYPE_MESSAGE:
      return message_to_json(r.GetRepeatedMessage(m, &f, i));
  }
  return nullptr;
}

// Map keys are JSON member names: their text form.
std::string map_key_text(const Message& entry) {
  const FieldDescriptor* key = entry.GetDescriptor()->map_key();
  LogValue v = single_value(entry, *entry.GetReflection(), *key);
  // A string is taken as it is, since dump would wrap it in quotes; an int32 key 7 or a bool key
  // is dumped to "7" or "true".
  if (v.is_string()) return v.get<std::string>();
  return v.dump();
}

LogValue any_to_json(const Message& any) {
  const Reflection& r = *any.GetReflection();
  const Descriptor& d = *any.GetDescriptor();
  const std::string type_url = r.GetString(any, d.FindFieldByName("type_url"));
  const std::string value = r.GetString(any, d.FindFieldByName("value"));
  LogValue out = LogValue::object();
  out["@type"] = type_url;
  const auto slash = type_url.rfind('/');
  const std::string type_name = slash == std::string::npos ? type_url : type_url.substr(slash + 1);
  const Descriptor* type = any.GetDescriptor()->file()->pool()->FindMessageTypeByName(type_name);
  if (!type) type = google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(type_name);
  // The generated factory gives no prototype for a descriptor from another pool, so such a type,
  // like an unknown one, is logged as its type URL and a byte count.
  const Message* prototype =
      type ? google::protobuf::MessageFactory::generated_factory()->GetPrototype(type) : nullptr;
  if (!prototype) {
    out["value"] = LogRedaction::binary_summary(value.size());
    return out;
  }
  std::unique_ptr<Message> inner(prototype->New());
  if (!inner->ParseFromString(value)) {
    out["value"] = LogRedaction::binary_summary(value.size());
    return out;
  }
  // Going back through message_to_json applies the redaction inside the Any as well. An object's
  // members are placed beside "@type"; a packed Duration yields a string instead and goes under
  // "value".
  LogValue body = message_to_json(*inner);
  if (body.is_object()) {
    for (auto& [k, v] : body.items()) out[k] = v;
  } else {
    out["value"] = std::move(body);
  }
  return out;
}

// The well-known types with a JSON form of their own; none for the others.
std::optional<LogValue> well_known_to_json(const Message& message) {
  const Descriptor& d = *message.GetDescriptor();
  if (d.file()->package() != "google.protobuf") return std::nullopt;
  const std::string& name = d.name();
  const Reflection& r = *message.GetReflection();
  if (name == "Timestamp" || name == "Duration") {
    const auto seconds = r.GetInt64(message, d.FindFieldByName("seconds"));
    const auto nanos = r.GetInt32(message, d.FindFieldByName("nanos"));
    return name == "Timestamp" ? timestamp_text(seconds, nanos) : duration_text(seconds, nanos);
  }
  if (name == "Any") return any_to_json(message);
  if (name == "Empty") return LogValue::object();
  // Wrappers such as Int64Value collapse to their bare value. Value and ListValue share the suffix
  // without being wrappers, and the null check lets a type that has no `value` field fall through
  // to the general walk.
  if (name.ends_with("Value") && name != "Value" && name != "ListValue") {
    const FieldDescriptor* value = d.FindFieldByName("value");
    if (value) return single_value(message, r, *value);
  }
  return std::nullopt;
}

LogValue message_to_json(const Message& message) {
  if (auto wk = well_known_to_json(message)) return std::move(*wk);
  const Reflection& r = *message.GetReflection();
  std::vector<const FieldDescriptor*> fields;
  r.ListFields(message, &fields);  // set fields only, by field number
  LogValue out = LogValue::object();
  for (const FieldDescriptor* f : fields) {
    // A map field also counts as repeated, so this test has to come first; otherwise maps would be
    // logged as lists of entry objects.
    if (f->is_map()) {
      LogValue map = LogValue::object();
      const FieldDescriptor* value_field = f->message_type()->map_value();
      for (int i = 0; i < r.FieldSize(message, f); ++i) {
        const Message& entry = r.GetRepeatedMessage(message, f, i);
        map[map_key_text(entry)] = single_value(entry, *entry.GetReflection(), *value_field);
      }
      out[f->json_name()] = std::move(map);
    } else if (f->is_repeated()) {
      LogValue list = LogValue::array();
      const int n = r.FieldSize(message, f);
      for (int i = 0; i < n; ++i) list.push_back(repeated_value(message, r, *f, i));
      out[f->json_name()] = std::move(list);
    } else {
      out[f->json_name()] = single_value(message, r, *f);
    }
  }
  return out;
}

}  // namespace

// The result need not be an object: a Timestamp passed in directly gives a string.
LogValue proto_to_log_json(const google::protobuf::Message& message) {
  return message_to_json(message);
}

}  // namespace app
