/*
 * Turns value trees into bytes and back. A Writer appends to a buffer its caller owns, and a
 * Reader moves a cursor over a buffer it borrows; both recurse through their value() methods for
 * lists and maps. The public codecs create one of them per message. The method codec sends several
 * parts through the same Writer or Reader, with no separators, so each decoder must read the parts
 * in the order its encoder wrote them. Malformed input surfaces as CodecError, and the decoders
 * also refuse bytes left over at the end.
 */
#include "embedding/standard_codec.h"

#include <cstring>
#include <limits>

namespace quenlo::embedding {
namespace {

// These numbers are the wire format, so changing one breaks every peer. The gaps, 5 and 9 to 11,
// land in the default case of Reader::value and are refused.
enum Kind : std::uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kFloat64 = 6,
  kString = 7,
  kBytes = 8,
  kList = 12,
  kMap = 13,
};

// Deeper nesting than this is refused rather than risking the stack.
constexpr int kMaxDepth = 128;

class Writer {
 public:
  explicit Writer(ByteBuffer& out) : out_(out) {}

  void byte(std::uint8_t b) { out_.push_back(b); }
  template <typename T>
  void little(T v) {
    std::uint8_t raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));  // the build targets little-endian machines only
    out_.insert(out_.end(), raw, raw + sizeof(T));
  }
  // 254 and 255 are markers for the wider fields, so 253 is the largest length that fits one byte.
  // In hex, 253 gives FD, 254 gives FE FE 00 and 65536 gives FF 00 00 01 00.
  void size(std::size_t n) {
    if (n < 254) {
      byte(static_cast<std::uint8_t>(n));
    } else if (n <= 0xffff) {
      byte(254);
      little(static_cast<std::uint16_t>(n));
    } else {
      // The kind byte is already in the buffer when this throws. The encoders below build into a
      // local buffer, so the partial output is dropped with it.
      if (n > std::numeric_limits<std::uint32_t>::max()) throw CodecError("value too large to encode");
      byte(255);
      little(static_cast<std::uint32_t>(n));
    }
  }
  void value(const EncodableValue& v) {
    // The alternative held by the variant selects the write overload; the list and map overloads
    // call back into value().
    std::visit([this](const auto& x) { write(x); }, v.variant());
  }

 private:
  void write(std::monostate) { byte(kNull); }
  void write(bool b) { byte(b ? kTrue : kFalse); }
  void write(std::int64_t i) {
    // The narrower form is used whenever the number fits: 5 becomes 03 05 00 00 00, while
    // 2147483648 needs kInt64 and eight bytes.
    if (i >= std::numeric_limits<std::int32_t>::min() && i <= std::numeric_limits<std::int32_t>::max()) {
      byte(kInt32);
      little(static_cast<std::int32_t>(i));
    } else {
      byte(kInt64);
      little(i);
    }
  }
  void write(double d) {
    byte(kFloat64);
    little(d);
  }
  void write(const std::string& s) {
    byte(kString);
    size(s.size());
    out_.insert(out_.end(), s.begin(), s.end());
  }
  void write(const ByteBuffer& b) {
    byte(kBytes);
    size(b.size());
    out_.insert(out_.end(), b.begin(), b.end());
  }
  void write(const EncodableList& l) {
    byte(kList);
    size(l.size());
    for (const auto& v : l) value(v);
  }
  void write(const EncodableMap& m) {
    byte(kMap);
    // The size counts pairs, not values, so the reader must read twice as many values as this
    // says.
    size(m.size());
    for (const auto& [k, v] : m) {
      value(k);
      value(v);
    }
  }

  ByteBuffer& out_;
};

// Keeps pos_ at or below in_.size(): every read calls need() before it touches the buffer or
// advances. The buffer is held by reference and must outlive the Reader.
class Reader {
 public:
  explicit Reader(const ByteBuffer& in) : in_(in) {}

  bool at_end() const { return pos_ == in_.size(); }
  std::uint8_t byte() {
    need(1);
    return in_[pos_++];
  }
  template <typename T>
  T little() {
    need(sizeof(T));
    T v;
    // Copying, rather than casting the pointer, allows a number to start at any offset, as nothing
    // in the format is aligned.
    std::memcpy(&v, in_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return v;
  }
  std::size_t size() {
    std::uint8_t b = byte();
    if (b < 254) return b;
    if (b == 254) return little<std::uint16_t>();
    return little<std::uint32_t>();
  }
  EncodableValue value(int depth = 0) {
    // The outermost value has depth 0, so a value inside 128 containers is accepted and one inside
    // 129 is refused.
    if (depth > kMaxDepth) throw CodecError("values nested too deeply");
    const std::uint8_t kind = byte();
    switch (kind) {
      case kNull:
        return {};
      case kTrue:
        return EncodableValue(true);
      case kFalse:
        return EncodableValue(false);
      case kInt32:
        // Both integer kinds come back as int64, so callers can't tell which width was sent.
        return EncodableValue(static_cast<std::int64_t>(little<std::int32_t>()));
      case kInt64:
        return EncodableValue(little<std::int64_t>());
      case kFloat64:
        return EncodableValue(little<double>());
      case kString: {
        std::size_t n = size();
        need(n);
        std::string s(reinterpret_cast<const char*>(in_.data() + pos_), n);
        pos_ += n;
        return EncodableValue(std::move(s));
      }
      case kBytes: {
        std::size_t n = size();
        need(n);
        ByteBuffer b(in_.begin() + static_cast<std::ptrdiff_t>(pos_),
                     in_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return EncodableValue(std::move(b));
      }
      case kList: {
        std::size_t n = size();
        need(n);  // every element takes at least one byte
        EncodableList l;
        // The check above limits n to the bytes left, so a huge count in a short message throws
        // before any memory is reserved for it.
        l.reserve(n);
        for (std::size_t i = 0; i < n; ++i) l.push_back(value(depth + 1));
        return EncodableValue(std::move(l));
      }
      case kMap: {
        std::size_t n = size();
        // The key and the value of a pair each take at least their kind byte.
        need(n * 2);
        EncodableMap m;
        for (std::size_t i = 0; i < n; ++i) {
          // Separate statements fix the order, key first; as arguments of one call, the two reads
          // could run in either order.
          EncodableValue k = value(depth + 1);
          EncodableValue v = value(depth + 1);
          // A repeated key keeps its last value, so the map can end up with fewer than n entries.
          m.insert_or_assign(std::move(k), std::move(v));
        }
        return EncodableValue(std::move(m));
      }
      default:
        throw CodecError("unknown value kind " + std::to_string(kind));
    }
  }

 private:
  void need(std::size_t n) const {
    // Subtracting can't wrap because pos_ never passes the end, whereas pos_ + n could overflow.
    if (n > in_.size() - pos_) throw CodecError("message ends early");
  }

  const ByteBuffer& in_;
  std::size_t pos_ = 0;
};

void expect_end(const Reader& r) {
  if (!r.at_end()) throw CodecError("unexpected bytes after the message");
}

}  // namespace

ByteBuffer StandardMessageCodec::encode(const EncodableValue& value) {
  ByteBuffer out;
  Writer(out).value(value);
  return out;
}

EncodableValue StandardMessageCodec::decode(const ByteBuffer& bytes) {
  Reader r(bytes);
  EncodableValue v = r.value();
  expect_end(r);
  return v;
}

ByteBuffer StandardMethodCodec::encode_call(const MethodCall& call) {
  ByteBuffer out;
  Writer w(out);
  w.value(EncodableValue(call.method));
  w.value(call.arguments);
  return out;
}

MethodCall StandardMethodCodec::decode_call(const ByteBuffer& bytes) {
  Reader r(bytes);
  EncodableValue name = r.value();
  const auto* method = name.get_if<std::string>();
  if (!method) throw CodecError("method name is not a string");
  // The name is already consumed, so this read starts at the arguments.
  MethodCall call{*method, r.value()};
  expect_end(r);
  return call;
}

ByteBuffer StandardMethodCodec::encode_success(const EncodableValue& value) {
  ByteBuffer out;
  Writer w(out);
  w.byte(0);
  w.value(value);
  return out;
}

ByteBuffer StandardMethodCodec::encode_error(const MethodError& error) {
  ByteBuffer out;
  Writer w(out);
  w.byte(1);
  w.value(EncodableValue(error.code));
  // A missing message is written as null so that details remains the third value; decode_reply
  // turns the null back into an empty optional.
  w.value(error.message ? EncodableValue(*error.message) : EncodableValue());
  w.value(error.details);
  return out;
}

MethodResult StandardMethodCodec::decode_reply(const ByteBuffer& bytes) {
  // This must come before the tag is read, since byte() throws on an empty buffer.
  if (bytes.empty()) return MethodResult::not_implemented();
  Reader r(bytes);
  const std::uint8_t tag = r.byte();
  if (tag == 0) {
    EncodableValue v = r.value();
    expect_end(r);
    return MethodResult::success(std::move(v));
  }
  if (tag != 1) throw CodecError("unknown reply envelope");
  EncodableValue code = r.value();
  EncodableValue message = r.value();
  EncodableValue details = r.value();
  expect_end(r);
  const auto* code_text = code.get_if<std::string>();
  if (!code_text) throw CodecError("error code is not a string");
  MethodError error{*code_text, std::nullopt, std::move(details)};
  if (const auto* m = message.get_if<std::string>()) {
    error.message = *m;
  } else if (!message.is_null()) {
    throw CodecError("error message is not a string");
  }
  return MethodResult::failure(std::move(error));
}

}  // namespace quenlo::embedding
