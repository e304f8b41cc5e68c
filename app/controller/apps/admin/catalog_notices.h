// How the catalogue controllers report: success as an info notice of a
// translated text, refused input as an error text, server failures as an
// error notice with the operation's fallback key. Tests record them.
#pragma once

#include <cstddef>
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
  // Work done in part: a warning text. Empty: told as an error text.
  std::function<void(std::string text)> warning;
  // A failure told in the same notice as what was done before it. Empty:
  // the failure alone.
  std::function<void(std::exception_ptr error, std::string fallback_key, std::string done)> error_after;
};

// Through the pop-up notifier of the service locator (nothing before it is
// registered).
CatalogNotices catalog_notices();

// The per-item error texts of a batch, one per line.
std::string join_lines(const std::vector<std::string>& lines);

// The batch's error texts that say something: a service may answer a blank
// text for each item it did.
std::vector<std::string> batch_failures(const BatchResult& result);

// What a batch did, whole: "<done>: <count>." and, when the server refused
// items, "Refused: <n>." and each refusal's text on a line of its own.
std::string batch_outcome_text(const std::string& done, const BatchResult& result);

// What a batch says when the server refused nothing.
enum class BatchDoneNotice {
  keys_sent,     // the done text and the number of keys sent
  server_count,  // the done text and the server's count (left out when it counted nothing)
  plain,         // the done text alone
  none,          // nothing
};

// How the items a batch refused are told.
enum class BatchRefusalNotice {
  counted,  // one notice: what was done and what was refused (batch_outcome_text)
  joined,   // the refusals joined by ", " as an error text, then the done notice
  first,    // only the first refusal's text
};

struct BatchTelling {
  BatchDoneNotice done = BatchDoneNotice::server_count;
  BatchRefusalNotice refusals = BatchRefusalNotice::counted;
};

// A batch of `sent` keys told as `how` says, with the done text of
// `done_key`. A counted refusal is a warning when the server did some of
// the work, an error when it did none.
void report_catalog_batch(const CatalogNotices& notices, const BatchResult& result,
                          const std::string& done_key, std::size_t sent, BatchTelling how);

}  // namespace app
