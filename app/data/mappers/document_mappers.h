// Documents and conversion-tool wire models to entities. The models that
// carry file bytes are taken by value, so a caller can move them in.
#pragma once

#include "app/data/mappers/common_mappers.h"
#include "app/data/models/document_model.h"
#include "app/data/models/ombrel_models.h"
#include "app/domain/entities/document.h"
#include "app/domain/entities/ombrel_conversion.h"

namespace app {

// Every field; the links keep their entity type and id.
Document to_domain(const DocumentModel& model);
DocumentLink to_domain(const DocumentLinkModel& model);
// The bytes only; the document record of the reply is not carried over.
DocumentContent to_domain(DocumentContentDto dto);

// Keeps the id, the name, both file names and the creation time.
OmbrelConversion to_domain(const OmbrelConversionModel& model);
// The conversions and the total.
PaginatedOmbrelConversions to_domain(const OmbrelConversionsListDto& dto);
// The spreadsheet and its file name; the conversion record is dropped.
OmbrelConvertResult to_domain(OmbrelConvertResultModel model);
// The bytes and the file name; the content type is dropped.
OmbrelFileData to_domain(OmbrelFileDataModel model);

}  // namespace app
