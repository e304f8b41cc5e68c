/*
 * Finds, reads and parses the JSON files behind the error and event texts and keeps one text per
 * key for the chosen language. change_language lists and reads the files inside a run_blocking
 * job, then hands their contents to load, which rebuilds the two maps after the job is done. The
 * lookups read those maps, so they find nothing until a load has run. Problems with single files
 * are logged here and do not stop the rest.
 */
#include "app/helpers/services/messages/app_message_catalog.h"

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "app/helpers/services/io/atomic_file.h"
#include "app/helpers/services/io/background_io.h"
#include "app/helpers/services/io/diagnostics.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// These lists are used only when the directory scan finds no matching file, and only the paths
// that exist on disk are taken.
const std::vector<std::string> kErrorFallback = {
    "assets/errors/common_err.json", "assets/errors/auth_err.json",      "assets/errors/user_err.json",
    "assets/errors/root_err.json",   "assets/errors/documents_err.json", "assets/errors/issues_err.json"};
const std::vector<std::string> kEventFallback = {"assets/event/auth_event.json",
                                                 "assets/event/issues_event.json"};

// Tries the language's own code, then "en", then gives the key itself, so the text is never
// missing. A null counts as absent, while a value that is not a string is shown as its JSON: for
// "ru", {"ru": null, "en": 5} gives "5".
std::string text_for(const std::string& key, const Json& entry, const Language& language) {
  for (const std::string& code : {language.code, std::string("en")}) {
    auto it = entry.find(code);
    if (it == entry.end() || it->is_null()) continue;
    return it->is_string() ? it->get<std::string>() : it->dump();
  }
  return key;
}

// The parsed object of a file, or nothing (logged) when it is not one.
std::optional<Json> parse_file(const AppMessageCatalog::File& file) {
  // With exceptions off a syntax error yields a discarded value, which is not an object either, so
  // the one check below covers both cases.
  Json doc = Json::parse(file.text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) {
    log_problem("AppMessageCatalog", "catalogue file " + file.path + " is not a JSON object; skipped");
    return std::nullopt;
  }
  return doc;
}

// Keeps the order of the paths, on which load depends for duplicate keys. A file that gives no
// text is left out silently; one that throws is logged and left out.
std::vector<AppMessageCatalog::File> read_files(const fs::path& assets_dir,
                                                const std::vector<std::string>& paths) {
  std::vector<AppMessageCatalog::File> out;
  for (const auto& path : paths) {
    try {
      // Asset paths begin with "assets/"; the bundle's directory is that.
      const fs::path on_disk = assets_dir.parent_path() / path;
      if (auto text = read_file(on_disk)) out.push_back({path, std::move(*text)});
    } catch (const std::exception& e) {
      log_problem("AppMessageCatalog", "cannot read " + path + ": " + e.what());
    }
  }
  return out;
}

}  // namespace

// A trailing slash leaves the path without a filename, and parent_path() then only strips the
// slash: "x/assets/" becomes "x/assets". Later code takes the parent once more to reach "x", which
// would be one level short with the slash kept.
AppMessageCatalog::AppMessageCatalog(fs::path assets_dir)
    : assets_dir_(assets_dir.has_filename() ? std::move(assets_dir) : assets_dir.parent_path()) {}

std::vector<std::string> AppMessageCatalog::find_files(const fs::path& assets_dir, const std::string& subdir,
                                                       const std::string& suffix,
                                                       const std::vector<std::string>& fallback) {
  // The set sorts the paths, and this becomes the load order: auth_err.json comes before
  // common_err.json, whatever order the directory or the fallback list has.
  std::set<std::string> found;
  std::error_code ec;
  // The error_code overloads keep a missing or unreadable directory from throwing. An error ends
  // the loop, and the names found so far are kept.
  for (fs::directory_iterator it(assets_dir / subdir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      found.insert("assets/" + subdir + "/" + name);
    }
  }
  if (ec) {
    log_problem("AppMessageCatalog",
                "Failed to read asset manifest for assets/" + subdir + "/, " + suffix + ": " + ec.message());
  }
  if (found.empty()) {
    for (const auto& path : fallback) {
      if (fs::exists(assets_dir.parent_path() / path, ec)) found.insert(path);
    }
  }
  return {found.begin(), found.end()};
}

// The answer tells whether at least one file was read, not whether it parsed. With no file read,
// load still runs and leaves both maps empty.
Task<bool> AppMessageCatalog::change_language(Language language) {
  struct Read {
    std::vector<File> errors;
    std::vector<File> events;
  };
  // The job captures a copy of the path instead of `this`, so it shares no state with the
  // catalogue while it reads.
  const fs::path dir = assets_dir_;
  std::function<Read()> job = [dir] {
    Read out;
    out.errors = read_files(dir, find_files(dir, "errors", "_err.json", kErrorFallback));
    out.events = read_files(dir, find_files(dir, "event", "_event.json", kEventFallback));
    return out;
  };
  Read read = co_await run_blocking<Read>(std::move(job));
  load(language, read.errors, read.events);
  co_return !read.errors.empty() || !read.events.empty();
}

// Each map is built aside and moved in when complete. Replacing the events invalidates pointers
// that event_by_key gave out earlier.
void AppMessageCatalog::load(const Language& language, const std::vector<File>& error_files,
                             const std::vector<File>& event_files) {
  std::unordered_map<std::string, AppErrorMessage> errors;
  for (const auto& file : error_files) {
    auto doc = parse_file(file);
    if (!doc) continue;
    for (const auto& [key, entry] : doc->items()) {
      if (!entry.is_object()) continue;
      // Assignment lets a later file override an earlier one that has the same key.
      errors[key] = AppErrorMessage{key, text_for(key, entry, language)};
    }
  }
  errors_ = std::move(errors);

  std::unordered_map<std::string, AppEventMessage> events;
  for (const auto& file : event_files) {
    auto doc = parse_file(file);
    if (!doc) continue;
    for (const auto& [key, entry] : doc->items()) {
      if (!entry.is_object()) continue;
      AppEventMessage event{key, text_for(key, entry, language)};
      auto view = entry.find("view");
      // Only a JSON true makes an event visible; a missing flag or the string "true" leaves it
      // hidden.
      event.view = view != entry.end() && view->is_boolean() && view->get<bool>();
      auto stat = entry.find("stat");
      std::optional<std::string> stat_text;
      // A missing or null "stat" stays empty and ends as info, as does a value of another type
      // once dumped, such as 1 as "1".
      if (stat != entry.end() && !stat->is_null())
        stat_text = stat->is_string() ? stat->get<std::string>() : stat->dump();
      event.status = app_message_status_from_string(stat_text);
      events[key] = std::move(event);
    }
  }
  events_ = std::move(events);
}

std::optional<std::string> AppMessageCatalog::text_by_error_key(const std::string& key) const {
  auto it = errors_.find(key);
  if (it == errors_.end()) return std::nullopt;
  return it->second.text;
}

// The pointer refers into the map and holds only until the next load, so callers should copy what
// they need and not store it.
const AppEventMessage* AppMessageCatalog::event_by_key(const std::string& key) const {
  auto it = events_.find(key);
  return it == events_.end() ? nullptr : &it->second;
}

}  // namespace app
