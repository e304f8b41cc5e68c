/*
 * Converts the conversion tool's protobuf replies into structs, and writes a history record or a
 * page of them as JSON. The list and the convert reply build their records through the same code,
 * so one out-of-range time fails a whole page and not just its row. File contents are copied from
 * protobuf strings into byte vectors.
 */
#include "app/data/models/ombrel_models.h"

#include "quenlo/ombrel.pb.h"

namespace app {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& data) {
  // Each char is converted to an unsigned byte, so one held as -1 comes out as 255.
  return std::vector<std::uint8_t>(data.begin(), data.end());
}

}  // namespace

OmbrelConversionModel OmbrelConversionModel::from_proto(const quenlo::OmbrelConversion& c) {
  OmbrelConversionModel m;
  m.id = c.id();
  m.name = c.name();
  m.source_filename = c.source_filename();
  m.result_filename = c.result_filename();
  m.source_key = c.source_key();
  m.result_key = c.result_key();
  m.source_size = c.source_size();
  m.result_size = c.result_size();
  m.user_id = c.user_id();
  // These times are texts on the wire, hence parse_iso_date and not the ts_to_date of the issue
  // and notification models.
  m.created_at = parse_iso_date(c.created_at());
  m.updated_at = parse_iso_date(c.updated_at());
  return m;
}

WireJson OmbrelConversionModel::to_json() const {
  WireJson j = {{"id", id},
                {"name", name},
                {"source_filename", source_filename},
                {"result_filename", result_filename},
                {"source_key", source_key},
                {"result_key", result_key},
                {"source_size", source_size},
                {"result_size", result_size},
                {"user_id", user_id}};
  put_optional(j, "created_at", created_at);
  put_optional(j, "updated_at", updated_at);
  return j;
}

OmbrelConversionsListDto OmbrelConversionsListDto::from_proto(
    const quenlo::OmbrelConversionsListResponse& reply) {
  OmbrelConversionsListDto dto;
  dto.conversions.reserve(static_cast<std::size_t>(reply.conversions_size()));
  for (const auto& c : reply.conversions()) dto.conversions.push_back(OmbrelConversionModel::from_proto(c));
  dto.total = reply.total();
  dto.page = reply.page();
  dto.limit = reply.limit();
  dto.total_pages = reply.total_pages();
  return dto;
}

WireJson OmbrelConversionsListDto::to_json() const {
  // An explicit array, so that an empty page gives [] under "conversions".
  WireJson list = WireJson::array();
  for (const auto& c : conversions) list.push_back(c.to_json());
  return {{"conversions", std::move(list)},
          {"total", total},
          {"page", page},
          {"limit", limit},
          {"total_pages", total_pages}};
}

OmbrelConvertResultModel OmbrelConvertResultModel::from_proto(const quenlo::OmbrelConvertResponse& reply) {
  OmbrelConvertResultModel m;
  // Without this test conversion() would return protobuf's default message, and the optional would
  // be set even for a reply that has no record.
  if (reply.has_conversion()) {
    m.conversion = OmbrelConversionModel::from_proto(reply.conversion());
    m.result_filename = m.conversion->result_filename;
  }
  // Outside the branch, so the bytes are kept even when the reply has no record.
  m.xlsx_data = bytes_of(reply.xlsx_data());
  return m;
}

OmbrelFileDataModel OmbrelFileDataModel::from_proto(const quenlo::OmbrelFileResponse& reply) {
  return {bytes_of(reply.data()), reply.filename(), reply.content_type()};
}

}  // namespace app
