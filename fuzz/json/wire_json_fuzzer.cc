// The JSON replies of the HTTPS side channel: promo codes and their pages
// (the administrators' lists), plan revisions, batch results, legal
// documents and anonymous cookie consents. Each reader gives its value or
// WireFormatError, never anything else; dates stay in range and read back
// from their own text; batch results read back from their own JSON.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/data/mappers/billing_json.h"
#include "app/data/mappers/json_numbers.h"
#include "app/data/mappers/legal_json.h"
#include "app/data/models/batch_result_dto.h"
#include "fuzz/fuzz_check.h"

namespace {

void check_date(const app::DateTime& date) {
  FUZZ_CHECK(date.micros <= app::kMaxDateMicros && date.micros >= -app::kMaxDateMicros);
  const auto again = app::parse_iso_date_time(app::date_to_json_text(date));
  FUZZ_CHECK(again && again->micros == date.micros);
}

void check_date(const std::optional<app::DateTime>& date) {
  if (date) check_date(*date);
}

template <typename F>
void read_or_format_error(F&& read) {
  try {
    read();
  } catch (const app::WireFormatError&) {
  }
}

void check_value(const app::WireJson& value) {
  const std::string text = app::json_text_form(value);
  if (value.is_string()) FUZZ_CHECK(text == value.get<std::string>());
  if (value.is_number()) {
    // A number's text reads back as the same number.
    const auto again = app::WireJson::parse(text, nullptr, false);
    FUZZ_CHECK(again.is_number());
    FUZZ_CHECK(again.get<double>() == value.get<double>() || value.get<double>() != value.get<double>());
  }
  if (const auto n = app::json_truncated_int(value); n && value.is_number_integer()) {
    FUZZ_CHECK(*n == value.get<std::int64_t>());
  }
  (void)app::parse_legal_bool(value);
  if (value.is_string()) check_date(app::parse_legal_time(value.get<std::string>()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto json = app::WireJson::parse(data, data + size, nullptr, false);
  if (json.is_discarded()) return 0;

  check_value(json);
  if (json.is_object()) {
    for (const auto& [key, value] : json.items()) check_value(value);
    read_or_format_error([&] {
      const auto promo = app::promo_code_from_json(json);
      check_date(promo.valid_from);
      check_date(promo.valid_until);
    });
    read_or_format_error([&] {
      const auto page = app::promo_page_from_json(json);
      for (const auto& promo : page.items) check_date(promo.valid_from);
    });
  }
  for (const auto& revision : app::plan_revisions_from_payload(json)) {
    FUZZ_CHECK(!revision.id.empty());
    check_date(revision.effective_at);
    check_date(revision.created_at);
  }
  read_or_format_error([&] {
    const auto batch = app::BatchResultDto::from_json(json);
    FUZZ_CHECK(app::BatchResultDto::from_json(batch.to_json()) == batch);
  });
  for (const auto& document : app::legal_documents_from_payload(json)) {
    check_date(document.document_date);
    check_date(document.valid_from);
  }
  for (const auto& consent : app::anonymous_cookie_consents_from_payload(json)) {
    FUZZ_CHECK(!consent.consent_id.empty());
    for (const auto* text : {&consent.ip, &consent.user_agent, &consent.page_url}) {
      FUZZ_CHECK(!text->has_value() || !(*text)->empty());
    }
    check_date(consent.created_at);
  }
  return 0;
}
