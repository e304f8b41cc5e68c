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

// Saves legal files through the file selector plug-in's save dialog (found
// when asked); fails when there is none or the file cannot be written.
LegalFileSaver plugin_file_saver(PluginSource plugins);

// Picks one image through the file selector plug-in's open dialog and reads
// it; fails when there is none or the file cannot be read.
ImagePicker plugin_image_picker(PluginSource plugins);

// Picks any files through the file selector plug-in's open dialog and reads
// them, in the dialog's order; nothing when cancelled. Fails when there is
// no file selector or a file cannot be read.
IssueFilePicker plugin_issue_file_picker(PluginSource plugins);

// Saves and opens the units' JSON files through the file selector plug-in's
// dialogs (found when asked); fails when there is none.
UnitsFileAccess plugin_units_file_access(PluginSource plugins);

}  // namespace app
