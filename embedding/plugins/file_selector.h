// Native file dialogs (through the desktop portal where there is one) and the
// reading of picked files.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "embedding/encodable_value.h"
#include "embedding/export.h"
#include "embedding/plugin_registry.h"
#include "embedding/plugins/operation.h"

namespace Gtk {
class Widget;
}

namespace quenlo::embedding {

struct FileFilter {
  std::string name;                     // shown in the dialog's type list
  std::vector<std::string> extensions;  // without the dot; matched in any letter case
};

struct OpenFilesOptions {
  std::string title;
  std::vector<FileFilter> filters;  // none: any file
  bool multiple = false;
};

struct SaveFileOptions {
  std::string title;
  std::string suggested_name;
  std::vector<FileFilter> filters;
};

struct PickedFile {
  std::string name;  // the file's name as the user saw it
  std::string uri;   // its address
  std::string path;  // the local path, empty when the file is not local
};

struct FileError {
  std::string type;  // the kind of failure, e.g. "g-io-error-quark/1"
  std::string message;
};

struct ReadResult {
  ByteBuffer bytes;
  std::optional<FileError> error;
};

// File content shared with the caller, never copied: a save writes it as
// it is.
using SharedByteBuffer = std::shared_ptr<const ByteBuffer>;

// A save ends with the written file's path, with an error, or with neither
// when the user cancelled.
struct SaveResult {
  std::optional<std::string> path;
  std::optional<FileError> error;
};

class QUENLO_EMBEDDING_EXPORT FileSelector : public Plugin {
 public:
  static constexpr const char* kName = "file_selector";

  // The picked files in the dialog's order; empty when the user cancelled.
  virtual Operation open_files(const OpenFilesOptions& options,
                               std::function<void(std::vector<PickedFile>)> done) = 0;
  // Lets the user choose where to save and writes `bytes` there, off the
  // main loop.
  virtual Operation save_bytes(const SaveFileOptions& options, SharedByteBuffer bytes,
                               std::function<void(SaveResult)> done) = 0;
  // The content of a picked file from its start, read on a worker, ending
  // once more than `limit` bytes came: at most `limit` + 1 bytes, so a
  // longer result tells the file is over the limit without the rest being
  // read, whatever size the file reports (a device reports none).
  virtual Operation read_bytes(const PickedFile& file, std::size_t limit,
                               std::function<void(ReadResult)> done) = 0;
  // The content as a stream of chunks, then `done` with the error, if any.
  virtual Operation read_chunks(const PickedFile& file, std::function<void(const ByteBuffer&)> on_chunk,
                                std::function<void(std::optional<FileError>)> done) = 0;
};

// A glob that matches `extension` in any letter case: "csv" gives "*.[cC][sS][vV]".
QUENLO_EMBEDDING_EXPORT std::string any_case_extension_glob(const std::string& extension);

// The picked-file description of a GIO file.
QUENLO_EMBEDDING_EXPORT PickedFile picked_file_from_gfile(GFile* file);

// Writes `bytes` to the local file at `path` as a save does once its dialog
// has answered: replaced whole, the content written off the main loop
// without a copy.
QUENLO_EMBEDDING_EXPORT Operation write_bytes_to_path(const std::string& path, SharedByteBuffer bytes,
                                                      std::function<void(SaveResult)> done);

// GtkFileChooserNative dialogs, transient for the window of `anchor`; reading
// and writing through GIO, never blocking the main loop.
class QUENLO_EMBEDDING_EXPORT GtkFileSelector final : public FileSelector {
 public:
  explicit GtkFileSelector(Gtk::Widget& anchor);

  Operation open_files(const OpenFilesOptions& options,
                       std::function<void(std::vector<PickedFile>)> done) override;
  Operation save_bytes(const SaveFileOptions& options, SharedByteBuffer bytes,
                       std::function<void(SaveResult)> done) override;
  Operation read_bytes(const PickedFile& file, std::size_t limit,
                       std::function<void(ReadResult)> done) override;
  Operation read_chunks(const PickedFile& file, std::function<void(const ByteBuffer&)> on_chunk,
                        std::function<void(std::optional<FileError>)> done) override;

 private:
  GtkWindow* parent_window() const;
  Gtk::Widget& anchor_;
};

QUENLO_EMBEDDING_EXPORT void register_file_selector(PluginRegistrar& registrar);

}  // namespace quenlo::embedding
