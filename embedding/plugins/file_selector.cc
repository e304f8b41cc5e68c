/*
 * Shows native open and save dialogs and reads or writes the chosen files through GIO. Each
 * operation creates a pending result, installs an abort on it and completes it from a dialog
 * response or a GIO callback. A dialog lives in a session that owns itself until it is answered or
 * closed; a save then goes on to an asynchronous write under the same pending result. Whole reads
 * fill one buffer on a worker thread, while chunked reads queue one asynchronous read after
 * another. Failures travel as FileError values inside the results.
 */
#include "embedding/plugins/file_selector.h"

#include <gtkmm/widget.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <new>

#include "embedding/plugins/gobject_ptr.h"
#include "embedding/view.h"

namespace quenlo::embedding {
namespace {

// The most one read asks for; a chunk can be shorter.
constexpr gsize kChunkSize = 64 * 1024;

// GIO errors carry the nickname of their code, other domains its number: a missing file gives
// "g-io-error-quark:not-found". `error` must not be null.
FileError file_error(const GError* error) {
  std::string type = g_quark_to_string(error->domain);
  if (error->domain == G_IO_ERROR) {
    GEnumClass* codes = static_cast<GEnumClass*>(g_type_class_ref(G_TYPE_IO_ERROR_ENUM));
    const GEnumValue* value = g_enum_get_value(codes, error->code);
    // The temporary string lives to the end of the statement, so its c_str() is still valid when
    // appended.
    type += std::string(":") + (value ? value->value_nick : std::to_string(error->code).c_str());
    g_type_class_unref(codes);
  } else {
    type += ":" + std::to_string(error->code);
  }
  return FileError{std::move(type), error->message ? error->message : ""};
}

// The address wins over the path because it can also name a file that is not local. With neither
// the result is null, which callers must check before using it.
GObjectPtr<GFile> gfile_of(const PickedFile& file) {
  if (!file.uri.empty()) return GObjectPtr<GFile>(g_file_new_for_uri(file.uri.c_str()));
  if (!file.path.empty()) return GObjectPtr<GFile>(g_file_new_for_path(file.path.c_str()));
  return nullptr;
}

FileError no_file_error() {
  return FileError{"no-file", "the picked file has neither an address nor a path"};
}

// One shown native dialog. It keeps itself alive while shown and hands the
// response over once; `close` (the operation's cancel) hides it without one.
class ChooserSession {
 public:
  using Response = std::function<void(GtkFileChooser* chooser, gint response)>;

  // Takes over the caller's reference to `chooser`, which close() releases. The result is weak, so
  // a holder can close the dialog but does not prolong the session.
  static std::weak_ptr<ChooserSession> show(GtkFileChooserNative* chooser, Response on_response) {
    auto session = std::make_shared<ChooserSession>();
    session->chooser_ = chooser;
    session->on_response_ = std::move(on_response);
    // This deliberate cycle keeps the session alive while the dialog is shown; close() breaks it.
    session->self_ = session;
    session->handler_ = g_signal_connect(chooser, "response", G_CALLBACK(on_response_cb), session.get());
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    return session;
  }

  ~ChooserSession() { close(); }

  // Swapping the pointer out first makes a second call, such as the destructor's, return at once.
  // The handler is disconnected before hiding, so no response can reach a session that is closing.
  void close() {
    GtkFileChooserNative* chooser = std::exchange(chooser_, nullptr);
    if (!chooser) return;
    g_signal_handler_disconnect(chooser, handler_);
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(chooser));
    g_object_unref(chooser);
    auto self = std::move(self_);  // may be the last reference: released on return
  }

 private:
  static void on_response_cb(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* session = static_cast<ChooserSession*>(data);
    // The callback may run code that closes this session; the extra reference keeps it valid until
    // the close() below.
    auto keep = session->self_;
    try {
      // Emptying the member first means a repeated response finds nothing to call.
      if (auto respond = std::exchange(session->on_response_, {}))
        respond(GTK_FILE_CHOOSER(dialog), response);
    } catch (const std::exception& e) {
      g_warning("a file dialog callback failed: %s", e.what());
    } catch (...) {
      g_warning("a file dialog callback failed");
    }
    session->close();
  }

  GtkFileChooserNative* chooser_ = nullptr;
  gulong handler_ = 0;
  Response on_response_;
  std::shared_ptr<ChooserSession> self_;
};

// A filter without a name is labelled by its patterns: "png" and "jpg" give "*.png, *.jpg". One
// without extensions is skipped, as it would match nothing.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& f : filters) {
    if (f.extensions.empty()) continue;
    // Starts with a floating reference, which the chooser takes over when the filter is added.
    GtkFileFilter* filter = gtk_file_filter_new();
    std::string label = f.name;
    for (const std::string& ext : f.extensions) {
      gtk_file_filter_add_pattern(filter, any_case_extension_glob(ext).c_str());
      if (f.name.empty()) label += (label.empty() ? "*." : ", *.") + ext;
    }
    gtk_file_filter_set_name(filter, label.c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

std::shared_ptr<GCancellable> new_cancellable() {
  return share_gobject(g_cancellable_new());
}

template <typename Result>
void cancel_with(const std::shared_ptr<PendingResult<Result>>& pending, std::shared_ptr<GCancellable> c) {
  // The closure holds its own reference, so the cancellable is still there whenever the abort
  // runs.
  pending->set_abort([c = std::move(c)] { g_cancellable_cancel(c.get()); });
}

// Reads the stream chunk by chunk until its end, an error or cancellation.
struct ChunkRead {
  // The queued read callback owns this struct, so the stream stays open from one chunk to the next
  // and is released with the last callback.
  GObjectPtr<GInputStream> stream;
  std::shared_ptr<GCancellable> cancellable;
  std::shared_ptr<PendingResult<std::optional<FileError>>> pending;
  std::function<void(const ByteBuffer&)> on_chunk;
};

// The bytes stay alive, shared, for as long as GIO holds them.
GBytes* shared_gbytes(const SharedByteBuffer& bytes) {
  // A null buffer is written as empty content.
  static const ByteBuffer kEmpty;
  if (!bytes) return g_bytes_new_static(kEmpty.data(), 0);
  // A heap copy of the shared pointer serves as the free function's data; deleting it when the
  // last GBytes reference goes releases the caller's buffer.
  auto holder = std::make_unique<SharedByteBuffer>(bytes);
  return g_bytes_new_with_free_func(
      bytes->data(), bytes->size(),
      [](gpointer data) { std::unique_ptr<SharedByteBuffer> owned(static_cast<SharedByteBuffer*>(data)); },
      holder.release());
}

// Replaces the file's content; GIO writes it on its worker threads.
void write_to_file(std::shared_ptr<GFile> file, const SharedByteBuffer& bytes,
                   const std::shared_ptr<GCancellable>& cancellable,
                   std::shared_ptr<PendingResult<SaveResult>> pending) {
  GBytes* content = shared_gbytes(bytes);
  GFile* target = file.get();
  // No etag and no backup: the file is replaced even if it changed meanwhile, and a symbolic link
  // at the target is itself replaced, not followed. The captured `file` keeps the target alive
  // until the write finishes.
  g_file_replace_contents_bytes_async(
      target, content, nullptr, FALSE, G_FILE_CREATE_REPLACE_DESTINATION, cancellable.get(), gio_ready,
      gio_finish_data([pending, file](GObject* source, GAsyncResult* result) {
        GError* raw = nullptr;
        g_file_replace_contents_finish(G_FILE(source), result, nullptr, &raw);
        GErrorPtr error(raw);
        if (error) {
          pending->complete(SaveResult{std::nullopt, file_error(error.get())});
          return;
        }
        // For a file that is not local the path is set but empty, which still differs from the
        // unset path of a cancelled save.
        pending->complete(SaveResult{picked_file_from_gfile(file.get()).path, std::nullopt});
      }));
  g_bytes_unref(content);
}

// A file read from its start on a worker thread, at most `most` bytes, for
// the main loop to take over.
struct WholeRead {
  GObjectPtr<GFile> file;
  // One more than the caller's limit, so that a file over the limit can be told from one that just
  // fits.
  std::size_t most = 0;
  ReadResult result;
};

// Appends to the result's bytes; a failure to open or read is left in `error`, possibly after some
// bytes have arrived.
void read_up_to(WholeRead& read, GCancellable* cancellable, GError** error) {
  GFileInputStream* opened = g_file_read(read.file.get(), cancellable, error);
  if (!opened) return;
  GObjectPtr<GInputStream> stream(G_INPUT_STREAM(opened));
  ByteBuffer& bytes = read.result.bytes;
  // The size a file reports only sizes the buffer: a device or a pipe
  // reports 0 and a file may grow, so the reading stops at `most` whatever
  // it said.
  if (GFileInfo* info =
          g_file_input_stream_query_info(opened, G_FILE_ATTRIBUTE_STANDARD_SIZE, cancellable, nullptr)) {
    // A negative size would turn into a huge number in the unsigned cast below.
    const goffset size = std::max<goffset>(0, g_file_info_get_size(info));
    g_object_unref(info);
    bytes.reserve(std::min<std::size_t>(static_cast<std::size_t>(size), read.most));
  }
  constexpr gsize kStep = 1024 * 1024;
  while (bytes.size() < read.most) {
    const std::size_t at = bytes.size();
    const std::size_t step = std::min<std::size_t>(kStep, read.most - at);
    // Grows the buffer, reads straight into it, then cuts it back to what came. With a large
    // enough limit a 1.5 MiB file takes two passes: the first fills its 1 MiB step, the second
    // gets half a step. read_all falls short only at the end or on an error, so a short step ends
    // the loop.
    bytes.resize(at + step);
    gsize got = 0;
    const bool ok = g_input_stream_read_all(stream.get(), bytes.data() + at, step, &got, cancellable, error);
    bytes.resize(at + got);
    if (!ok || got < step) break;
  }
}

// Runs on GIO's worker: nothing thrown may leave it (a buffer that cannot
// be had is a failed read).
void read_whole_in_thread(GTask* task, gpointer, gpointer data, GCancellable* cancellable) {
  // The task owns this struct. The worker alone fills it, and the main loop reads it after the
  // task has returned.
  auto* read = static_cast<WholeRead*>(data);
  GError* raw = nullptr;
  try {
    read_up_to(*read, cancellable, &raw);
    if (raw) {
      GErrorPtr error(raw);
      read->result.error = file_error(error.get());
    }
  } catch (const std::bad_alloc&) {
    read->result.error = FileError{"out_of_memory", "the file does not fit in memory"};
  } catch (const std::exception& e) {
    read->result.error = FileError{"error", e.what()};
  } catch (...) {
    read->result.error = FileError{"error", "the file cannot be read"};
  }
  // A failed read hands over no partial content. The swap gives the memory back at once, where
  // clear() would keep the capacity.
  if (read->result.error) ByteBuffer().swap(read->result.bytes);
  // True even after a failure, because the error travels in the result and not in the task.
  g_task_return_boolean(task, TRUE);
}

// Only one read is outstanding at a time: the next is queued after on_chunk has returned, so a
// slow consumer holds the reading back. Each call returns before its callback runs, so the stack
// does not grow with the file.
void read_next_chunk(std::shared_ptr<ChunkRead> read) {
  // Both pointers are taken before the call because `read` is moved into the closure, and the
  // order in which arguments are evaluated is not fixed.
  GInputStream* stream = read->stream.get();
  GCancellable* cancellable = read->cancellable.get();
  g_input_stream_read_bytes_async(
      stream, kChunkSize, G_PRIORITY_DEFAULT, cancellable, gio_ready,
      gio_finish_data([read = std::move(read)](GObject* source, GAsyncResult* result) {
        GError* raw = nullptr;
        GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &raw);
        GErrorPtr error(raw);
        if (error) {
          read->pending->complete(file_error(error.get()));
          return;
        }
        std::unique_ptr<GBytes, decltype(&g_bytes_unref)> owned(bytes, g_bytes_unref);
        // The operation may have ended while the read was under way; the chunk is then dropped and
        // the chain stops.
        if (!read->pending->active()) return;
        gsize size = 0;
        const auto* data = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes, &size));
        // An empty chunk without an error is the end of the stream.
        if (size == 0) {
          read->pending->complete(std::nullopt);
          return;
        }
        // A chunk that cannot be taken (no memory left for it) ends the
        // read with a failure: the awaiting side always hears back.
        try {
          ByteBuffer chunk(data, data + size);
          // Frees GIO's copy before the consumer runs, so the chunk is not held twice meanwhile.
          owned.reset();
          read->on_chunk(chunk);
        } catch (...) {
          read->pending->complete(FileError{"out_of_memory", "the file does not fit in memory"});
          return;
        }
        // on_chunk may itself have cancelled the operation, so this is checked again.
        if (read->pending->active()) read_next_chunk(read);
      }));
}

}  // namespace

// Characters special in globs are bracketed to stand for themselves, and others pass unchanged:
// "7z" gives "*.7[zZ]" and "a*" gives "*.[aA][*]". Only ASCII letters get both cases, whatever the
// locale.
std::string any_case_extension_glob(const std::string& extension) {
  std::string glob = "*.";
  for (char c : extension) {
    if (g_ascii_isalpha(c)) {
      glob += '[';
      glob += g_ascii_tolower(c);
      glob += g_ascii_toupper(c);
      glob += ']';
    } else if (c == '[' || c == ']' || c == '*' || c == '?' || c == '\\') {
      glob += '[';
      glob += c;
      glob += ']';
    } else {
      glob += c;
    }
  }
  return glob;
}

// GIO returns null for what a file lacks, and that field then stays empty.
PickedFile picked_file_from_gfile(GFile* file) {
  PickedFile picked;
  if (char* base = g_file_get_basename(file)) {
    // File names need not be UTF-8. The display name is, but it may differ from the real one, so
    // files are opened by address or path.
    char* display = g_filename_display_name(base);
    picked.name = display;
    g_free(display);
    g_free(base);
  }
  if (char* uri = g_file_get_uri(file)) {
    picked.uri = uri;
    g_free(uri);
  }
  if (char* path = g_file_get_path(file)) {
    picked.path = path;
    g_free(path);
  }
  return picked;
}

// Only a reference is kept, so the anchor must outlive the selector.
GtkFileSelector::GtkFileSelector(Gtk::Widget& anchor) : anchor_(anchor) {}

// For a widget not yet placed in a window GTK returns its topmost ancestor, hence the checks. Null
// leaves the dialog without a parent.
GtkWindow* GtkFileSelector::parent_window() const {
  GtkWidget* top = gtk_widget_get_toplevel(const_cast<GtkWidget*>(anchor_.gobj()));
  return (top && GTK_IS_WINDOW(top) && gtk_widget_is_toplevel(top)) ? GTK_WINDOW(top) : nullptr;
}

Operation GtkFileSelector::open_files(const OpenFilesOptions& options,
                                      std::function<void(std::vector<PickedFile>)> done) {
  auto op = make_pending<std::vector<PickedFile>>(std::move(done));
  auto pending = op.pending;
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(options.title.empty() ? nullptr : options.title.c_str(), parent_window(),
                                  GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), options.multiple);
  // Lets the user pick remote files, which may have an address but no path.
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), FALSE);
  add_filters(GTK_FILE_CHOOSER(chooser), options.filters);
  auto session = ChooserSession::show(chooser, [pending](GtkFileChooser* c, gint response) {
    std::vector<PickedFile> files;
    if (response == GTK_RESPONSE_ACCEPT) {
      GSList* list = gtk_file_chooser_get_files(c);
      for (GSList* it = list; it; it = it->next) files.push_back(picked_file_from_gfile(G_FILE(it->data)));
      // The list and the file references in it belong to the caller.
      g_slist_free_full(list, g_object_unref);
    }
    pending->complete(std::move(files));
  });
  // The weak session avoids a cycle, as the session's callback holds `pending`. Once the dialog
  // has been answered the lock fails and the abort does nothing.
  pending->set_abort([session] {
    if (auto s = session.lock()) s->close();
  });
  return std::move(op.handle);
}

Operation write_bytes_to_path(const std::string& path, SharedByteBuffer bytes,
                              std::function<void(SaveResult)> done) {
  auto op = make_pending<SaveResult>(std::move(done));
  auto cancellable = new_cancellable();
  cancel_with(op.pending, cancellable);
  write_to_file(share_gobject(g_file_new_for_path(path.c_str())), bytes, cancellable, op.pending);
  return std::move(op.handle);
}

// One cancellable and one pending result span both the dialog and the write, so the returned
// handle covers the whole save. The closure holds the bytes while the user chooses.
Operation GtkFileSelector::save_bytes(const SaveFileOptions& options, SharedByteBuffer bytes,
                                      std::function<void(SaveResult)> done) {
  auto op = make_pending<SaveResult>(std::move(done));
  auto pending = op.pending;
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(options.title.empty() ? nullptr : options.title.c_str(), parent_window(),
                                  GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  // The question has to come from the dialog, because the write replaces an existing file without
  // asking.
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
  if (!options.suggested_name.empty())
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), options.suggested_name.c_str());
  add_filters(GTK_FILE_CHOOSER(chooser), options.filters);
  auto cancellable = new_cancellable();
  auto session = ChooserSession::show(
      chooser, [pending, cancellable, bytes = std::move(bytes)](GtkFileChooser* c, gint response) mutable {
        std::shared_ptr<GFile> file;
        if (response == GTK_RESPONSE_ACCEPT) {
          if (GFile* chosen = gtk_file_chooser_get_file(c)) file = share_gobject(chosen);
        }
        if (!file) {
          pending->complete(SaveResult{});
          return;
        }
        write_to_file(std::move(file), bytes, cancellable, pending);
      });
  // During the dialog, closing it keeps the write from starting; during the write, the session is
  // gone and the cancellable stops GIO.
  pending->set_abort([session, cancellable] {
    g_cancellable_cancel(cancellable.get());
    if (auto s = session.lock()) s->close();
  });
  return std::move(op.handle);
}

Operation GtkFileSelector::read_bytes(const PickedFile& file, std::size_t limit,
                                      std::function<void(ReadResult)> done) {
  auto op = make_pending<ReadResult>(std::move(done));
  auto pending = op.pending;
  GObjectPtr<GFile> gfile = gfile_of(file);
  if (!gfile) {
    complete_later(pending, ReadResult{{}, no_file_error()});
    return std::move(op.handle);
  }
  auto cancellable = new_cancellable();
  cancel_with(pending, cancellable);
  // Read into its buffer on a worker: the main loop only takes the buffer
  // over, without a copy.
  auto job = std::make_unique<WholeRead>(
      WholeRead{std::move(gfile), limit == std::numeric_limits<std::size_t>::max() ? limit : limit + 1, {}});
  GTask* task = g_task_new(nullptr, cancellable.get(), gio_ready,
                           gio_finish_data([pending](GObject*, GAsyncResult* result) {
                             // The task still owns the struct here, so the result is moved out and
                             // the emptied struct is freed with the task.
                             auto* read = static_cast<WholeRead*>(g_task_get_task_data(G_TASK(result)));
                             pending->complete(std::move(read->result));
                           }));
  g_task_set_task_data(task, job.release(), [](gpointer data) {
    std::unique_ptr<WholeRead> owned(static_cast<WholeRead*>(data));
  });
  // The task leaves cancellation to the worker, whose GIO calls take the same cancellable and
  // record the error in the result, the one place the callback looks.
  g_task_set_check_cancellable(task, FALSE);
  g_task_run_in_thread(task, read_whole_in_thread);
  // GIO holds its own reference while the worker runs.
  g_object_unref(task);
  return std::move(op.handle);
}

// Opens the file asynchronously, then hands the stream, both callbacks and the cancellable to
// read_next_chunk. The same cancellable serves the opening and every chunk.
Operation GtkFileSelector::read_chunks(const PickedFile& file,
                                       std::function<void(const ByteBuffer&)> on_chunk,
                                       std::function<void(std::optional<FileError>)> done) {
  auto op = make_pending<std::optional<FileError>>(std::move(done));
  auto pending = op.pending;
  GObjectPtr<GFile> gfile = gfile_of(file);
  if (!gfile) {
    complete_later(pending, std::optional<FileError>(no_file_error()));
    return std::move(op.handle);
  }
  auto cancellable = new_cancellable();
  cancel_with(pending, cancellable);
  g_file_read_async(
      gfile.get(), G_PRIORITY_DEFAULT, cancellable.get(), gio_ready,
      gio_finish_data([pending, cancellable, on_chunk = std::move(on_chunk)](GObject* source,
                                                                             GAsyncResult* result) mutable {
        GError* raw = nullptr;
        GFileInputStream* stream = g_file_read_finish(G_FILE(source), result, &raw);
        GErrorPtr error(raw);
        if (error) {
          pending->complete(file_error(error.get()));
          return;
        }
        auto read = std::make_shared<ChunkRead>(ChunkRead{GObjectPtr<GInputStream>(G_INPUT_STREAM(stream)),
                                                          cancellable, pending, std::move(on_chunk)});
        read_next_chunk(std::move(read));
      }));
  return std::move(op.handle);
}

void register_file_selector(PluginRegistrar& registrar) {
  registrar.add_plugin(std::make_shared<GtkFileSelector>(registrar.view()));
}

}  // namespace quenlo::embedding
