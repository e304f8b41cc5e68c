/*
 * Reads avatar replies into models and writes the record's JSON form. Empty texts become absent
 * values, whereas the size is judged by its presence, so a size of 0 that was sent is kept.
 */
#include "app/data/models/avatar_model.h"

#include "quenlo/user.pb.h"

namespace app {

AvatarModel AvatarModel::from_proto(const quenlo::AvatarResponse& reply) {
  AvatarModel m;
  m.id = reply.id();
  if (!reply.content_type().empty()) m.content_type = reply.content_type();
  if (reply.has_size()) m.size = reply.size();
  if (!reply.filename().empty()) m.filename = reply.filename();
  return m;
}

WireJson AvatarModel::to_json() const {
  WireJson j = {{"id", id}};
  put_optional(j, "content_type", content_type);
  put_optional(j, "size", size);
  put_optional(j, "filename", filename);
  return j;
}

AvatarContentDto AvatarContentDto::from_proto(const quenlo::AvatarContentResponse& reply) {
  const std::string& bytes = reply.data();
  // Copies byte by byte out of the text buffer; a char holding -1 becomes 255.
  return {std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

}  // namespace app
