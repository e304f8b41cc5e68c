// A small HTTP server on 127.0.0.1 for the web-view tests: fixed pages and
// redirects per path, and a count of the requests each path received.
#pragma once

#include <map>
#include <string>

typedef struct _SoupServer SoupServer;

namespace test {

class LoopbackHttp {
 public:
  LoopbackHttp();
  ~LoopbackHttp();
  LoopbackHttp(const LoopbackHttp&) = delete;
  LoopbackHttp& operator=(const LoopbackHttp&) = delete;

  // "http://127.0.0.1:<port>" (no trailing slash).
  const std::string& base() const { return base_; }

  // `path` answers 200 with `html`.
  void page(const std::string& path, const std::string& html);
  // `path` answers 302 to `location`.
  void redirect(const std::string& path, const std::string& location);
  // How many requests reached `path` (registered or not).
  int hits(const std::string& path) const;

 private:
  struct Route {
    int status = 404;
    std::string body;
    std::string location;
  };
  static void handle(SoupServer* server, void* message, const char* path, void* query, void* self);

  SoupServer* server_;
  std::string base_;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> hits_;
};

}  // namespace test
