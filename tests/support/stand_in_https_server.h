// A stand-in for the service's plain HTTPS endpoints: a libsoup server on
// 127.0.0.1 with an ephemeral port and TLS from TestCertificate, answering
// (method, path) from a script with JSON and recording every request. It
// runs on the thread-default main context: tests pump it with run_until.
#pragma once

#include <libsoup/soup.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace test {

struct ScriptedHttpReply {
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
};

struct CapturedHttpRequest {
  std::string method;
  std::string path;
  std::string query;
  std::multimap<std::string, std::string> headers;  // names in lower case
  std::string body;

  std::optional<std::string> header(const std::string& lower_name) const;
  std::optional<std::string> authorization() const { return header("authorization"); }
};

class StandInHttpsServer {
 public:
  StandInHttpsServer();
  ~StandInHttpsServer();
  StandInHttpsServer(const StandInHttpsServer&) = delete;
  StandInHttpsServer& operator=(const StandInHttpsServer&) = delete;

  int port() const noexcept { return port_; }
  // "127.0.0.1:<port>", the form QUENLO_API_ENDPOINT takes.
  std::string endpoint() const { return "127.0.0.1:" + std::to_string(port_); }
  // "https://127.0.0.1:<port>".
  std::string origin() const { return "https://" + endpoint(); }

  // A fixed reply, or one made for each request as it comes (a list that
  // shows the changes the server was asked for; a held request is answered
  // by its fixed reply); the latest set for (method, path) stands.
  void reply(std::string method, std::string path, ScriptedHttpReply reply);
  void reply_json(std::string method, std::string path, int status, const nlohmann::json& body);
  using Responder = std::function<ScriptedHttpReply(const CapturedHttpRequest&)>;
  void respond(std::string method, std::string path, Responder responder);

  const std::vector<CapturedHttpRequest>& requests() const noexcept { return requests_; }
  std::size_t requests_to(const std::string& method, const std::string& path) const;

  // Holds the requests to (method, path) unanswered until release() (a
  // request whose client goes meanwhile is simply dropped).
  void hold(std::string method, std::string path);
  // The requests to (method, path) held now.
  std::size_t held(const std::string& method, const std::string& path) const;
  // Stops holding and answers each held request with `answer`, or else with
  // what is scripted for it.
  void release(const std::string& method, const std::string& path,
               std::optional<ScriptedHttpReply> answer = std::nullopt);

 private:
  static void on_request(SoupServer* server, SoupServerMessage* message, const char* path, GHashTable* query,
                         gpointer self);
  void handle(SoupServerMessage* message, const char* path);
  void answer(SoupServerMessage* message, const std::pair<std::string, std::string>& key,
              const std::optional<ScriptedHttpReply>& reply);
  static void on_disconnected(SoupServerMessage* message, gpointer self);

  SoupServer* server_ = nullptr;
  int port_ = 0;
  std::map<std::pair<std::string, std::string>, ScriptedHttpReply> scripts_;
  std::map<std::pair<std::string, std::string>, Responder> responders_;
  std::vector<CapturedHttpRequest> requests_;
  std::set<std::pair<std::string, std::string>> holding_;
  // Paused requests, each with a reference of its own.
  std::vector<std::pair<std::pair<std::string, std::string>, SoupServerMessage*>> held_;
};

}  // namespace test
