// The documents views against the stand-in server: a window with the root
// overlay, the documents and conversion use cases over "authorizedClient",
// a server that keeps documents and conversions in memory, and pictures of
// the window under this build directory.
#pragma once

#include <gtkmm/button.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/logs/network_log.h"
#include "app/core/tokens/token_storage.h"
#include "app/data/refreshing/refreshing_api_client.h"
#include "app/data/refreshing/token_callbacks.h"
#include "app/data/repositories/documents_repository_impl.h"
#include "app/data/repositories/ombrel_repository_impl.h"
#include "app/data/tokens/auth_token_manager.h"
#include "app/domain/usecases/documents_use_cases.h"
#include "app/helpers/services/localizations/localization_extension.h"
#include "app/helpers/services/localizations/translator.h"
#include "app/helpers/services/storage/secret_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/server_test_client.h"
#include "tests/support/stand_in_grpc_server.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/widgets/dialog_test_fixture.h"

namespace test {

class NullLogSink final : public app::NetworkLogSink {
 public:
  void append(std::string) override {}
};

// Documents as the server keeps them; the responders run on gRPC threads.
struct ServerDocuments {
  struct Stored {
    std::string filename;
    std::string data;
    std::string note;
    std::vector<std::pair<std::string, std::string>> links;  // type, id
  };
  std::mutex mutex;
  std::map<std::string, Stored> documents;
  int next = 1;
};

class DocumentsViewsTest : public DialogWindowTest {
 protected:
  DocumentsViewsTest();
  ~DocumentsViewsTest() override;

  // Serves the documents service from `store`.
  void serve_documents();
  // A document put on the server directly, linked to `links`.
  std::string put_document(const std::string& filename, const std::string& data,
                           std::vector<std::pair<std::string, std::string>> links);
  std::size_t calls_to(const std::string& path) const;
  // A picture of the window (PNG under the build directory).
  std::filesystem::path screenshot(const std::string& name);
  // Clicks a kit button as the pointer would.
  void press(Gtk::Widget* widget);

  FakeClock clock;
  StandInGrpcServer server;
  ServerTestClient api{server.endpoint()};
  NullLogSink sink;
  app::NetworkDebugLogStore log{sink, clock};
  app::InMemorySecretStore secrets;
  app::IoTokenStorage storage{secrets};
  app::AuthTokenManager tokens{storage};
  app::WsTokenManager ws_tokens{tokens};
  app::RefreshingApiClient authorized{api.client(), log, app::token_callbacks(tokens, &ws_tokens), clock};
  app::DocumentsRepositoryImpl documents_repo{authorized, tokens};
  app::OmbrelRepositoryImpl ombrel_repo{authorized, tokens};
  app::DocumentsUseCases documents{documents_repo};
  std::shared_ptr<ServerDocuments> store = std::make_shared<ServerDocuments>();
  TempDir dir;
  // The English texts, for the pictures.
  app::Translator translator{source_dir() / "assets" / "lang"};
  std::unique_ptr<app::CurrentTranslator> current_translator;
};

}  // namespace test
