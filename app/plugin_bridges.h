// The application's side of the runner's plug-ins it needs at start-up: the
// web-view window check of the entry and the URL launcher behind UrlService.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/controller/apps/admin/units_file_access.h"
#include "app/controller/apps/support/issues/issue_attachments.h"
#include "app/controller/profile/image_picker.h"
#include "app/helpers/services/legal/legal_files.h"
#include "app/helpers/services/url/url_service.h"
#include "app/helpers/utils/files/platform_file_bytes.h"
#include "app/helpers/widgets/documents/document_preview_dialog.h"
#include "embedding/plugin_registry.h"

namespace app {

// True when the entry-point arguments start this process as one of the
// web-view plug-in's secondary windows; the plug-in has then started that
// window and the application starts nothing else.
bool consume_desktop_webview_title_bar(const std::vector<std::string>& arguments,
                                       const quenlo::embedding::PluginRegistry* plugins);

// The runner's plug-ins while its view lives; null afterwards.
using PluginSource = std::function<const quenlo::embedding::PluginRegistry*()>;

// Opens addresses through the URL launcher plug-in (found when asked);
// false when there is none or it refused.
UrlLauncher plugin_url_launcher(PluginSource plugins);

// The file selector plug-in's open and save dialogs and the reading of
// picked files (found when asked); the pick fails when there is none. Every
// save proposes only a safe base name.
PlatformFiles plugin_platform_files(PluginSource plugins, AppLifecycle* lifecycle);

// The PDF viewer plug-in's views (found when asked); null when there is none.
PdfViewFactory plugin_pdf_views(PluginSource plugins);

// Picks one picture through the platform files and re-encodes it as a JPEG
// of at most 1024 pixels on its longer side.
ImagePicker platform_image_picker(PlatformFiles& files);

// Picks any files through the platform files and reads them, in the
// dialog's order; nothing when cancelled. Fails when a file cannot be read.
IssueFilePicker platform_issue_file_picker(PlatformFiles& files);

// Saves legal files through the platform files' save dialog.
LegalFileSaver platform_file_saver(PlatformFiles& files);

// Saves and opens the units' JSON files through the file selector plug-in's
// dialogs (found when asked); fails when there is none.
UnitsFileAccess plugin_units_file_access(PluginSource plugins);

}  // namespace app
