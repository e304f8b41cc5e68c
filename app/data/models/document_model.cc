/*
 * Converts document messages, their links and downloaded content into models, and writes documents
 * and links as JSON. A document's links do not come from the document message itself, so they are
 * converted first and passed in beside it. Both the single reply and the content reply end in the
 * same DocumentModel::from_proto.
 */
#include "app/data/models/document_model.h"

#include "app/data/mappers/proto_date.h"
#include "quenlo/documents.pb.h"

namespace app {

DocumentLinkModel DocumentLinkModel::from_proto(const quenlo::DocumentLinkMessage& link) {
  DocumentLinkModel m;
  m.entity_type = link.entity_type();
  m.entity_id = link.entity_id();
  m.created_by = link.created_by();
  m.created_at = ts_to_date(link.created_at());
  return m;
}

WireJson DocumentLinkModel::to_json() const {
  WireJson j = {{"entity_type", entity_type}, {"entity_id", entity_id}, {"created_by", created_by}};
  put_optional(j, "created_at", created_at);
  return j;
}

DocumentModel DocumentModel::from_proto(const quenlo::DocumentMessage& message,
                                        std::vector<DocumentLinkModel> links) {
  DocumentModel m;
  m.id = message.id();
  m.workspace_id = message.workspace_id();
  m.filename = message.filename();
  m.content_type = message.content_type();
  m.size = message.size();
  m.sha256 = message.sha256();
  // A note that was sent but is empty counts as none, so has_note alone would not be enough.
  if (message.has_note() && !message.note().empty()) m.note = message.note();
  m.uploaded_by = message.uploaded_by();
  m.created_at = ts_to_date(message.created_at());
  // The list was taken by value, so moving it here spares a second copy of every link.
  m.links = std::move(links);
  return m;
}

DocumentModel DocumentModel::from_proto_response(const quenlo::DocumentResponse& reply) {
  std::vector<DocumentLinkModel> links;
  links.reserve(static_cast<std::size_t>(reply.links_size()));
  for (const auto& link : reply.links()) links.push_back(DocumentLinkModel::from_proto(link));
  return from_proto(reply.document(), std::move(links));
}

WireJson DocumentModel::to_json() const {
  WireJson j = {{"id", id},
                {"workspace_id", workspace_id},
                {"filename", filename},
                {"content_type", content_type},
                {"size", size},
                {"sha256", sha256}};
  put_optional(j, "note", note);
  j["uploaded_by"] = uploaded_by;
  put_optional(j, "created_at", created_at);
  // Starting from an explicit array makes a document without links write an empty list, not null.
  WireJson links_json = WireJson::array();
  for (const auto& link : links) links_json.push_back(link.to_json());
  j["links"] = std::move(links_json);
  return j;
}

DocumentContentDto DocumentContentDto::from_proto(const quenlo::DocumentContentResponse& reply) {
  const std::string& bytes = reply.data();
  // No links are passed for downloaded content, so the model's list does not reflect what the
  // document is linked to. The bytes are copied and outlive the reply.
  return {DocumentModel::from_proto(reply.document()), std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

}  // namespace app
