// LegalApiClient operations of RefreshingApiClient.
#include "app/data/refreshing/refreshing_api_client.h"

namespace app {

// Readable by everyone: direct, no token, no refresh.
Task<LegalCurrentSet> RefreshingApiClient::get_current_legal_documents() {
  return inner_.get_current_legal_documents();
}

}  // namespace app
