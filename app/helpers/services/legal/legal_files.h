// Downloading a legal document's file or archive and letting the user save
// it. Each helper completes without failing: a failure of the download or
// the save becomes an error notice (fallback "legal.download.failed").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/domain/entities/legal_status.h"
#include "app/utils/bytes/shared_bytes.h"

namespace app {

// Offers the desktop's save dialog with the proposed name and writes the
// bytes where the user chose; false when the user cancelled. Fails when
// the file cannot be written or no save dialog is available.
struct LegalFileSaver {
  std::function<Task<bool>(std::string suggested_name, SharedBytes bytes)> save;
};

inline constexpr const char* kLegalDownloadFailedKey = "legal.download.failed";

// Through the LegalFileSaver of the service locator, the file's name as a
// safe base name (no folders, no control characters).
Task<void> save_legal_file(LegalFile file);
Task<void> download_and_save_legal_archive(std::string document_id);
Task<void> download_and_save_historical_legal(std::string document_id, bool signature = false);

}  // namespace app
