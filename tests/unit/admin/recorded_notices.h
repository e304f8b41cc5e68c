// The notices a catalogue controller shows, recorded as texts and fallback
// keys.
#pragma once

#include <string>
#include <vector>

#include "app/controller/apps/admin/catalog_notices.h"

namespace test {

struct RecordedNotices {
  std::vector<std::string> infos;
  std::vector<std::string> error_texts;
  std::vector<std::string> fallbacks;
  app::CatalogNotices bind() {
    app::CatalogNotices n;
    n.info = [this](std::string t) { infos.push_back(std::move(t)); };
    n.error_text = [this](std::string t) { error_texts.push_back(std::move(t)); };
    n.error = [this](std::exception_ptr, std::string key) { fallbacks.push_back(std::move(key)); };
    return n;
  }
};

}  // namespace test
