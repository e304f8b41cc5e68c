// The support archive attached to an issue report: a short description of
// the client and every current support log file, each marked with the log
// format version so the viewer knows how to highlight it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/async/clock.h"
#include "app/core/logs/support_log.h"

namespace app {

inline constexpr std::string_view kSupportArchiveReadme =
    "No application logs were recorded in the last 24 hours.\n";

// "quenlo-logs-YYYYMMDD.zip" for the local date of `time`.
std::string support_log_archive_name(Clock::TimePoint time);

// "app_version: ...\napp_type: ...\nserver_version: ...\n"; each value
// trimmed, an empty one written as "unknown".
std::string build_client_info_text(std::string_view server_version);
std::string build_client_info_text(std::string_view app_version, std::string_view app_type,
                                   std::string_view server_version);

// Every entry whose name ends in ".log" (any case) and whose text does not
// already start with a marker gets the marker line in front.
std::vector<NamedBytes> prefix_quenlo_log_entries(const std::vector<NamedBytes>& entries);

// Prunes, reads and packs: client-info.txt, then the support files oldest
// hour first, or README.txt when there are none. Throws ZipWriteError.
SupportLogArchive build_support_log_archive(const std::filesystem::path& directory, Clock::TimePoint now,
                                            std::string_view server_version);

}  // namespace app
