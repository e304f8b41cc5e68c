// The notices a catalogue controller shows, recorded as texts and fallback
// keys.
#pragma once

#include <string>
#include <vector>

#include "app/controller/apps/admin/catalog_notices.h"

namespace test {

struct RecordedNotices {
  std::vector<std::string> infos;
  std::vector<std::string> warnings;
  std::vector<std::string> error_texts;
  std::vector<std::string> fallbacks;
  // What was told with a failure, in the same notice.
  std::vector<std::string> told_with_failures;
  app::CatalogNotices bind() {
    app::CatalogNotices n;
    n.info = [this](std::string t) { infos.push_back(std::move(t)); };
    n.warning = [this](std::string t) { warnings.push_back(std::move(t)); };
    n.error_text = [this](std::string t) { error_texts.push_back(std::move(t)); };
    n.error = [this](std::exception_ptr, std::string key) { fallbacks.push_back(std::move(key)); };
    n.error_after = [this](std::exception_ptr, std::string key, std::string done) {
      fallbacks.push_back(std::move(key));
      told_with_failures.push_back(std::move(done));
    };
    return n;
  }
};

}  // namespace test
