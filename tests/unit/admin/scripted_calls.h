// Scripted answers and a notice recorder for the catalogue controllers'
// tests.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/controller/apps/admin/catalog_notices.h"
#include "app/core/async/task.h"

namespace app::test_calls {

template <typename T>
Task<T> give(T value) {
  co_return value;
}
template <typename T>
Task<T> refuse() {
  throw std::runtime_error("refused");
  co_return T{};
}

struct Recorder {
  std::vector<std::string> calls;
  std::vector<std::string> error_texts;
  std::vector<std::string> fallbacks;
  std::vector<std::string> infos;
  CatalogNotices bind() {
    CatalogNotices n;
    n.info = [this](std::string t) { infos.push_back(std::move(t)); };
    n.error_text = [this](std::string t) { error_texts.push_back(std::move(t)); };
    n.error = [this](std::exception_ptr, std::string key) { fallbacks.push_back(std::move(key)); };
    return n;
  }
};

}  // namespace app::test_calls
