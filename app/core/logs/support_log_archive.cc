/*
 * Builds the support ZIP in memory from the current log files and a short client description.
 * build_support_log_archive() reads the files, puts the format marker in front of those that lack
 * it and packs everything under one dated name. SupportLogWriter calls it from a job on its writer
 * thread, so no append runs at the same time.
 */
#include "app/core/logs/support_log_archive.h"

#include <fmt/format.h>

#include <ctime>

#include "app/core/logs/quenlo_log_format.h"
#include "quenlo/config.h"

namespace app {
namespace {

// The result is a view into `s` and lives no longer than its text. Once a first non-blank is found
// a last one exists too, so only `first` needs the npos check.
std::string_view trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(first, last - first + 1);
}

// A value of blanks alone, such as " \n", trims to nothing and also becomes "unknown".
std::string value_or_unknown(std::string_view value) {
  const auto v = trim(value);
  return v.empty() ? std::string("unknown") : std::string(v);
}

bool ends_with_log(std::string_view name) {
  if (name.size() < 4) return false;
  const auto tail = name.substr(name.size() - 4);
  // Setting bit 0x20 turns an ASCII capital into its small letter: 'L' is 0x4C and becomes 0x6C,
  // 'l'. So ".LOG" matches, whatever the locale.
  return tail[0] == '.' && (tail[1] | 0x20) == 'l' && (tail[2] | 0x20) == 'o' && (tail[3] | 0x20) == 'g';
}

Bytes utf8_bytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

}  // namespace

std::string support_log_archive_name(Clock::TimePoint time) {
  const std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&t, &local);
  return fmt::format("quenlo-logs-{}{:02}{:02}.zip", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string build_client_info_text(std::string_view app_version, std::string_view app_type,
                                   std::string_view server_version) {
  return "app_version: " + value_or_unknown(app_version) + "\napp_type: " + value_or_unknown(app_type) +
         "\nserver_version: " + value_or_unknown(server_version) + "\n";
}

std::string build_client_info_text(std::string_view server_version) {
  return build_client_info_text(quenlo::config::kAppVersion, quenlo::config::kPlatform, server_version);
}

std::vector<NamedBytes> prefix_quenlo_log_entries(const std::vector<NamedBytes>& entries) {
  const Bytes marker = utf8_bytes(kQuenloLogMarkerLine);
  std::vector<NamedBytes> out;
  out.reserve(entries.size());
  for (const auto& entry : entries) {
    // A view over the entry's bytes, so looking for a marker copies nothing.
    const std::string_view text(reinterpret_cast<const char*>(entry.bytes.data()), entry.bytes.size());
    if (!ends_with_log(entry.name) || parse_quenlo_log_marker(text)) {
      out.push_back(entry);
      continue;
    }
    // Starts from a copy, as the marker is needed again for the next file.
    Bytes marked = marker;
    marked.insert(marked.end(), entry.bytes.begin(), entry.bytes.end());
    out.push_back(NamedBytes{std::move(marked), entry.name});
  }
  return out;
}

SupportLogArchive build_support_log_archive(const std::filesystem::path& directory, Clock::TimePoint now,
                                            std::string_view server_version) {
  // The same `now` decides which files are pruned and which date the archive name carries.
  std::vector<NamedBytes> files = read_support_log_files(directory, now);
  std::vector<NamedBytes> entries;
  entries.push_back({utf8_bytes(build_client_info_text(server_version)), "client-info.txt"});
  if (files.empty()) {
    entries.push_back({utf8_bytes(kSupportArchiveReadme), "README.txt"});
  } else {
    // The returned vector is a temporary that lives until the loop ends, so its elements can be
    // moved out.
    for (auto& file : prefix_quenlo_log_entries(files)) entries.push_back(std::move(file));
  }
  return {support_log_archive_name(now), zip_named_files(entries)};
}

}  // namespace app
