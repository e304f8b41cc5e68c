#include "app/data/models/wire_json.h"

#include <vector>

namespace app {
namespace {

// Builds the tree like nlohmann's own DOM parser, except for numbers with
// a fraction or an exponent (and whole numbers past 64 bits), which keep
// the characters the lexer read.
class ExactNumberSax {
 public:
  bool null() { return put(WireJson(nullptr)); }
  bool boolean(bool value) { return put(WireJson(value)); }
  bool number_integer(WireJson::number_integer_t value) { return put(WireJson(value)); }
  bool number_unsigned(WireJson::number_unsigned_t value) { return put(WireJson(value)); }
  bool number_float(WireJson::number_float_t, const WireJson::string_t& source) {
    return put(WireJson::binary(WireJson::binary_t::container_type(source.begin(), source.end()),
                                kWireNumberTextSubtype));
  }
  bool string(WireJson::string_t& value) { return put(WireJson(std::move(value))); }
  bool binary(WireJson::binary_t& value) { return put(WireJson::binary(std::move(value))); }
  bool start_object(std::size_t) { return open(WireJson::object()); }
  bool key(WireJson::string_t& name) {
    key_ = std::move(name);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(WireJson::array()); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    failed_ = true;
    return false;
  }

  WireJson result() && {
    if (failed_ || !open_.empty()) return WireJson(WireJson::value_t::discarded);
    return std::move(root_);
  }

 private:
  // The new value placed in the open container (or as the root); answers
  // where it went.
  WireJson* place(WireJson value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    WireJson& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    WireJson& slot = parent[key_];
    slot = std::move(value);
    return &slot;
  }
  bool put(WireJson value) {
    place(std::move(value));
    return true;
  }
  bool open(WireJson container) {
    open_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  WireJson root_;
  // The containers being filled, outermost first. A container's address
  // stays put while its own members are added: only its parent, already
  // complete up to it, could move it, and the parent gets nothing more
  // until it is closed.
  std::vector<WireJson*> open_;
  WireJson::string_t key_;
  bool failed_ = false;
};

}  // namespace

WireJson parse_wire_json(std::string_view text) {
  ExactNumberSax sax;
  const bool ok = WireJson::sax_parse(text.begin(), text.end(), &sax);
  if (!ok) return WireJson(WireJson::value_t::discarded);
  return std::move(sax).result();
}

std::optional<std::string> json_number_source(const WireJson& value) {
  if (!value.is_binary()) return std::nullopt;
  const auto& bytes = value.get_binary();
  if (!bytes.has_subtype() || bytes.subtype() != kWireNumberTextSubtype) return std::nullopt;
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace app
