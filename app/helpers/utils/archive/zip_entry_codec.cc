#include "app/helpers/utils/archive/zip_entry_codec.h"

#include "app/helpers/utils/archive/codecs.h"

namespace app::zip {
namespace {

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflate = 8;
constexpr std::uint16_t kBzip2 = 12;

// Runs a capped decoder: the cap is the declared size when there is one and
// the budget allows it, else the budget.
template <typename Decode>
std::optional<Bytes> decode_capped(std::uint64_t expected, DecodeBudget& budget, Decode decode) {
  const bool declared_within_budget = expected >= 1 && expected <= budget.remaining();
  DecodeResult r = decode(declared_within_budget ? expected : budget.remaining());
  if (r.status == DecodeStatus::over_cap) {
    if (declared_within_budget) return std::nullopt;
    throw ArchiveLimitExceeded();
  }
  if (r.status != DecodeStatus::ok) return std::nullopt;
  return std::move(r.bytes);
}

}  // namespace

std::optional<Bytes> inflate_or_store(ByteView data, std::uint16_t method, std::uint64_t expected,
                                      DecodeBudget& budget) {
  budget.take_work(data.size());
  switch (method) {
    case kStored:
      if (expected >= 1 && expected != data.size()) return std::nullopt;
      if (data.size() > budget.remaining()) throw ArchiveLimitExceeded();
      return Bytes(data.begin(), data.end());
    case kDeflate: {
      auto out = decode_capped(expected, budget, [&](std::uint64_t cap) { return inflate_raw(data, cap); });
      if (out && expected >= 1 && out->size() != expected) return std::nullopt;
      return out;
    }
    case kBzip2:
      return decode_capped(expected, budget, [&](std::uint64_t cap) {
        return decompress_stream(data, StreamFilter::bzip2, cap);
      });
    default:
      return std::nullopt;
  }
}

}  // namespace app::zip
