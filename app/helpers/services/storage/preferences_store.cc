/*
 * Holds preferences in a JSON object in memory and mirrors it to one file. Opening loads and
 * parses on a worker, and falls back to an empty object when the file is missing, unreadable or
 * malformed. Getters read only memory. Setters edit doc_ first and then call changed(), which
 * numbers the change and starts a write; commit() repeats until a finished write covers that
 * number. The counter changes_ links the two sides, because each snapshot records the highest
 * number it contains.
 */
#include "app/helpers/services/storage/preferences_store.h"

#include <functional>
#include <system_error>
#include <utility>

#include "app/helpers/services/io/atomic_file.h"
#include "app/helpers/services/io/background_io.h"
#include "app/helpers/services/io/diagnostics.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Three outcomes: text set means the file was read, read_error set means reading threw, and
// neither set means there was no file.
struct LoadResult {
  std::optional<std::string> text;
  std::string read_error;
};

// Runs on a worker. A read failure comes back as a value so that open() can log it and still
// return a store; only read_file is inside the try.
LoadResult load_blocking(const fs::path& file) {
  LoadResult out;
  remove_stale_temporaries(file);
  try {
    out.text = read_file(file);
  } catch (const std::exception& e) {
    out.read_error = e.what();
  }
  return out;
}

// Keeps an unreadable file for whoever wants to look at it, instead of
// overwriting the user's settings with the next write.
bool set_aside_blocking(const fs::path& file) {
  std::error_code ec;
  fs::rename(file, fs::path(file.string() + ".corrupt"), ec);
  return !ec;
}

}  // namespace

PreferencesStore::PreferencesStore(fs::path file) : file_(std::move(file)) {}

Task<std::unique_ptr<PreferencesStore>> PreferencesStore::open(fs::path file) {
  auto store = std::make_unique<PreferencesStore>(file);
  // The job captures its own copy of the path, since it runs on another thread.
  std::function<LoadResult()> load = [file] { return load_blocking(file); };
  LoadResult loaded = co_await run_blocking<LoadResult>(std::move(load));
  if (!loaded.read_error.empty()) {
    log_problem("LocalStorage",
                "cannot read " + file.string() + ": " + loaded.read_error + "; using defaults");
    co_return store;
  }
  if (!loaded.text) co_return store;
  // With exceptions off, a syntax error yields a discarded value, for which is_object() is false.
  // Broken text and valid JSON such as [1] therefore share the branch below.
  Json doc = Json::parse(*loaded.text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) {
    log_problem("LocalStorage", "preferences file " + file.string() +
                                    " is not a JSON object; using defaults, the file is kept as .corrupt");
    std::function<bool()> set_aside = [file] { return set_aside_blocking(file); };
    co_await run_blocking<bool>(std::move(set_aside));
    co_return store;
  }
  // doc_ is replaced only by an object; the setters index it by key, which nlohmann::json rejects
  // on an array or a scalar.
  store->doc_ = std::move(doc);
  co_return store;
}

bool PreferencesStore::contains(const std::string& key) const {
  return doc_.contains(key);
}

std::optional<bool> PreferencesStore::get_bool(const std::string& key) const {
  auto it = doc_.find(key);
  // The kind is checked first because get<bool>() throws on a mismatch.
  if (it == doc_.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

std::optional<std::string> PreferencesStore::get_string(const std::string& key) const {
  auto it = doc_.find(key);
  if (it == doc_.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// All or nothing: ["a", 1] gives nothing rather than a shortened list, while [] gives an empty
// list, which differs from absent.
std::optional<std::vector<std::string>> PreferencesStore::get_string_list(const std::string& key) const {
  auto it = doc_.find(key);
  if (it == doc_.end() || !it->is_array()) return std::nullopt;
  std::vector<std::string> out;
  for (const auto& item : *it) {
    if (!item.is_string()) return std::nullopt;
    out.push_back(item.get<std::string>());
  }
  return out;
}

std::vector<std::string> PreferencesStore::keys() const {
  std::vector<std::string> out;
  // ordered_json keeps insertion order, so keys come in file order with new ones last.
  for (const auto& [key, value] : doc_.items()) out.push_back(key);
  return out;
}

// The edit must come before changed(), which counts it. Setting an equal value still counts as a
// change and causes a write.
Work<bool> PreferencesStore::set_bool(std::string key, bool value) {
  doc_[key] = value;
  auto write = changed();
  co_return co_await std::move(write);
}

Work<bool> PreferencesStore::set_string(std::string key, std::string value) {
  doc_[key] = std::move(value);
  auto write = changed();
  co_return co_await std::move(write);
}

Work<bool> PreferencesStore::set_string_list(std::string key, std::vector<std::string> value) {
  doc_[key] = std::move(value);
  auto write = changed();
  co_return co_await std::move(write);
}

Work<bool> PreferencesStore::remove(std::string key) {
  doc_.erase(key);
  auto write = changed();
  co_return co_await std::move(write);
}

std::string PreferencesStore::serialized() const {
  // Invalid UTF-8 in a value must not make the write throw; it is replaced.
  return doc_.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Call only after doc_ is edited: a snapshot claims every number up to changes_. The same number
// is awaited twice, once by the task in scope_ and once by the returned one, so dropping the
// latter does not cancel the write.
Task<bool> PreferencesStore::changed() {
  const std::uint64_t wanted = ++changes_;
  // The write starts now, whether or not the caller awaits the result.
  scope_.spawn(write_through(wanted));
  return commit(wanted);
}

Task<void> PreferencesStore::write_through(std::uint64_t wanted) {
  co_await commit(wanted);
}

// Example: change 6 arrives while a write covering 5 runs. That outcome has covered 5 < 6, so the
// loop asks for another write, whose snapshot includes 6. A failed write that covers the number
// ends the loop with false; it is not retried.
Task<bool> PreferencesStore::commit(std::uint64_t wanted) {
  for (;;) {
    // A write already running may have taken its snapshot before this change;
    // then a further write carries it.
    InFlight<WriteOutcome>::Factory start = [this] { return write_snapshot(); };
    WriteOutcome outcome = co_await writer_.run(std::move(start));
    if (outcome.covered >= wanted) co_return outcome.ok;
  }
}

// Always suspends (the write runs on the worker pool), as InFlight needs.
Task<PreferencesStore::WriteOutcome> PreferencesStore::write_snapshot() {
  // The number and the bytes are taken with no suspension between them, so covered matches exactly
  // what is written.
  WriteOutcome outcome{changes_, false};
  const fs::path file = file_;
  const std::string bytes = serialized();
  try {
    // The job gets copies and never touches doc_, which setters may alter while the worker writes.
    std::function<bool()> job = [file, bytes] {
      write_file_atomically(file, bytes);
      return true;
    };
    outcome.ok = co_await run_blocking<bool>(std::move(job));
  } catch (const std::exception& e) {
    log_problem("LocalStorage", std::string("cannot write preferences: ") + e.what());
  }
  co_return outcome;
}

}  // namespace app
