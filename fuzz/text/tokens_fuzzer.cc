// The access token helpers: Base64url decoding gives three bytes for every
// four characters (none for anything outside the alphabets), and the expiry
// of any token is a date in range or none; whether it has expired follows
// from it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/data/tokens/jwt_access.h"
#include "fuzz/fuzz_check.h"

namespace {

class FixedClock : public app::Clock {
 public:
  TimePoint now() const override { return TimePoint(std::chrono::seconds(1'750'000'000)); }
  std::unique_ptr<app::TimerHandle> start_timer(Duration, std::function<void()>) override { return nullptr; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view token(reinterpret_cast<const char*>(data), size);

  std::string_view unpadded = token;
  while (!unpadded.empty() && unpadded.back() == '=') unpadded.remove_suffix(1);
  if (const auto bytes = app::decode_base64url(token)) {
    FUZZ_CHECK(unpadded.size() % 4 != 1);
    FUZZ_CHECK(bytes->size() == unpadded.size() * 6 / 8);
  }

  const auto expiry = app::JwtAccess::expiry_utc(token);
  if (expiry) FUZZ_CHECK(expiry->micros <= app::kMaxDateMicros && expiry->micros >= -app::kMaxDateMicros);
  const FixedClock clock;
  const bool expired = app::JwtAccess::is_expired(token, clock);
  if (!expiry) FUZZ_CHECK(!expired);
  if (expiry && expiry->micros > (1'750'000'000LL + 5) * 1'000'000) FUZZ_CHECK(!expired);
  if (expiry && expiry->micros <= 1'750'000'000LL * 1'000'000) FUZZ_CHECK(expired);
  return 0;
}
