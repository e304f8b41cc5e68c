/*
 * Maps documents and conversion records to entities, with nested lists going through
 * to_domain_list. Records are copied from const references, while models holding file bytes arrive
 * by value and are moved out, so a caller that moves its model in avoids copying the bytes.
 */
#include "app/data/mappers/document_mappers.h"

#include <utility>

namespace app {

// Filled by position, so the order must follow Document's declaration; the links come last, each
// mapped by the overload below.
Document to_domain(const DocumentModel& m) {
  return {m.id,     m.workspace_id, m.filename,    m.content_type, m.size,
          m.sha256, m.note,         m.uploaded_by, m.created_at,   to_domain_list(m.links)};
}

DocumentLink to_domain(const DocumentLinkModel& m) {
  return {m.entity_type, m.entity_id};
}

DocumentContent to_domain(DocumentContentDto dto) {
  return {std::move(dto.data)};
}

OmbrelConversion to_domain(const OmbrelConversionModel& m) {
  return {m.id, m.name, m.source_filename, m.result_filename, m.created_at};
}

// The total is the server's figure and may differ from the number of conversions listed.
PaginatedOmbrelConversions to_domain(const OmbrelConversionsListDto& dto) {
  return {to_domain_list(dto.conversions), dto.total};
}

OmbrelConvertResult to_domain(OmbrelConvertResultModel m) {
  return {std::move(m.xlsx_data), std::move(m.result_filename)};
}

OmbrelFileData to_domain(OmbrelFileDataModel m) {
  return {std::move(m.data), std::move(m.filename)};
}

}  // namespace app
