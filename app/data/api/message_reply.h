// Reply readers many operations share: the text of the common message
// reply, and a repeated field of a reply as a list. Included by the files
// that implement operations.
#pragma once

#include <string>
#include <vector>

#include "quenlo/common.pb.h"

namespace app {

// The server's text, which the operation answers.
inline std::string message_text(quenlo::MessageResponse reply) {
  return std::move(*reply.mutable_message());
}

// The elements in reply order.
template <typename T, typename Repeated>
std::vector<T> list_of(const Repeated& values) {
  return std::vector<T>(values.begin(), values.end());
}

}  // namespace app
