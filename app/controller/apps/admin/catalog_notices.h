// How the catalogue controllers report: success as an info notice of a
// translated text, refused input as an error text, server failures as an
// error notice with the operation's fallback key. Tests record them.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "app/domain/entities/page.h"

namespace app {

struct CatalogNotices {
  std::function<void(std::string text)> info;
  std::function<void(std::string text)> error_text;
  std::function<void(std::exception_ptr error, std::string fallback_key)> error;
  // A catalogued event by its key (may be empty).
  std::function<void(std::string key)> event;
};

// Through the pop-up notifier of the service locator (nothing before it is
// registered).
CatalogNotices catalog_notices();

// The per-item error texts of a batch, one per line.
std::string join_lines(const std::vector<std::string>& lines);

// The batch's error texts that say something: a service may answer a blank
// text for each item it did.
std::vector<std::string> batch_failures(const BatchResult& result);

// A batch the server answered with per-item errors, told whole: a line with
// the count it did, then every error, one per line.
std::string batch_failure_text(const BatchResult& result);

// What a batch did, for a notice: the done text and the count, which is left
// out when the service counted nothing.
std::string batch_done_text(const std::string& done, const BatchResult& result);

// A batch told: its failures as an error text when it has any, else what
// it did with the done text of `done_key`.
void report_catalog_batch(const CatalogNotices& notices, const BatchResult& result,
                          const std::string& done_key);

}  // namespace app
