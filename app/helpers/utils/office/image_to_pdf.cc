/*
 * Decodes a picture with gdk-pixbuf, shrinks it if asked and re-encodes it as JPEG. The
 * size-prepared callback sees the dimensions before the pixels are decoded, so it can refuse a
 * format or size early and leaves the reason in a LoadRequest for decode_first_frame to report.
 * The asynchronous functions pack their arguments into an ImageJob, run the synchronous ones on a
 * GIO worker thread and read the outcome from the same job. HandOff::pass marks each point where
 * the job changes threads.
 */
#include "app/helpers/utils/office/image_to_pdf.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#include "app/core/async/gio_async.h"
#include "app/core/threading/hand_off.h"

namespace app {
namespace {

// std::unique_ptr does not call its deleter for a null pointer, so this one and the two below need
// no null check.
struct GObjectUnref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};

// Raster formats a document picture may come in; vector and icon-theme
// formats that gdk-pixbuf also reads are not pictures here.
constexpr std::array<std::string_view, 9> kRasterFormats{"png",  "jpeg", "gif", "webp", "bmp",
                                                         "tiff", "ico",  "tga", "pnm"};

// Shared between decode_first_frame and the callback: `longest_side` goes in, the other fields
// come out. It lives on the caller's stack, so the loader must be closed before that function
// returns.
struct LoadRequest {
  std::optional<int> longest_side;
  bool refused_format = false;
  bool too_large = false;
  int target_width = 0;
  int target_height = 0;
};

// Scaled size for a longest side: the longer dimension becomes the limit,
// the other follows the aspect ratio.
std::pair<int, int> fit_within(int width, int height, int longest) {
  // 4000 x 3000 with a limit of 1000 gives 1000 x 750. The lower bound of 1 matters for thin
  // pictures: 5000 x 2 with a limit of 100 would round to a height of 0. Both dimensions must be
  // positive because the longer one is the divisor.
  if (width >= height) {
    const auto h = static_cast<int>(std::lround(double(height) * longest / width));
    return {longest, std::max(1, h)};
  }
  const auto w = static_cast<int>(std::lround(double(width) * longest / height));
  return {std::max(1, w), longest};
}

void on_size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer user_data) {
  auto* req = static_cast<LoadRequest*>(user_data);
  GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
  std::unique_ptr<char, GFree> name(format ? gdk_pixbuf_format_get_name(format) : nullptr);
  const bool raster = name && std::find(kRasterFormats.begin(), kRasterFormats.end(),
                                        std::string_view(name.get())) != kRasterFormats.end();
  // A size of 0 x 0 makes the loaders stop before they allocate pixels.
  if (!raster) {
    req->refused_format = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
    return;
  }
  // The product is 64-bit, since 50000 x 50000 already overflows a 32-bit int.
  if (width <= 0 || height <= 0 || std::int64_t{width} * height > kMaxDecodedImagePixels) {
    req->too_large = true;
    gdk_pixbuf_loader_set_size(loader, 0, 0);
    return;
  }
  req->target_width = width;
  req->target_height = height;
  // Pictures are never enlarged: 800 x 600 with a limit of 1000 keeps its size.
  if (req->longest_side && (width > *req->longest_side || height > *req->longest_side)) {
    std::tie(req->target_width, req->target_height) = fit_within(width, height, *req->longest_side);
    gdk_pixbuf_loader_set_size(loader, req->target_width, req->target_height);
  }
}

// The first frame, at the requested size.
GObjectPtr<GdkPixbuf> decode_first_frame(std::span<const std::uint8_t> bytes,
                                         std::optional<int> longest_side) {
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  LoadRequest req{longest_side};
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(on_size_prepared), &req);
  GError* raw = nullptr;
  bool ok = !bytes.empty() && gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &raw);
  GErrorPtr write_error(raw);
  // GLib expects an error pointer to be null on entry, and the first error now belongs to
  // `write_error`.
  raw = nullptr;
  // Closing is due in every case; its error matters only after a good write.
  ok = gdk_pixbuf_loader_close(loader.get(), ok ? &raw : nullptr) && ok;
  GErrorPtr close_error(raw);

  // The callback's verdicts come before the loader's own error, because stopping at size 0 x 0 can
  // itself make the loader fail with a less useful message.
  if (req.too_large) throw ImageConversionError(kImageTooLargeMessage);
  if (req.refused_format || bytes.empty()) throw ImageConversionError("Unrecognized image file format");
  if (!ok) {
    const GError* e = write_error ? write_error.get() : close_error.get();
    throw ImageConversionError(e && e->message ? e->message : "Image cannot be decoded");
  }
  GdkPixbuf* frame = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (!frame || gdk_pixbuf_get_width(frame) <= 0 || gdk_pixbuf_get_height(frame) <= 0)
    throw ImageConversionError(kImageNoPixelsMessage);
  // The loader owns `frame` and goes away at the end of this function, so the result takes its own
  // reference.
  GObjectPtr<GdkPixbuf> result(GDK_PIXBUF(g_object_ref(frame)));
  // Loaders that cannot scale while decoding leave it to us.
  if (req.longest_side && (gdk_pixbuf_get_width(frame) != req.target_width ||
                           gdk_pixbuf_get_height(frame) != req.target_height)) {
    GdkPixbuf* scaled =
        gdk_pixbuf_scale_simple(frame, req.target_width, req.target_height, GDK_INTERP_BILINEAR);
    if (!scaled) throw ImageConversionError(kImageNoPixelsMessage);
    result.reset(scaled);
  }
  return result;
}

// JPEG of the frame's red, green and blue channels; alpha is dropped as is,
// without blending onto a background.
std::vector<std::uint8_t> encode_jpeg(GdkPixbuf* frame, int quality) {
  const int width = gdk_pixbuf_get_width(frame);
  const int height = gdk_pixbuf_get_height(frame);
  const int channels = gdk_pixbuf_get_n_channels(frame);
  if (gdk_pixbuf_get_bits_per_sample(frame) != 8 || channels < 3)
    throw ImageConversionError(kImageNoPixelsMessage);
  // A three-channel copy gives the encoder the plain colour values, whatever the source's channel
  // count.
  GObjectPtr<GdkPixbuf> rgb(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height));
  if (!rgb) throw ImageConversionError(kImageTooLargeMessage);
  const guint8* src = gdk_pixbuf_read_pixels(frame);
  guint8* dst = gdk_pixbuf_get_pixels(rgb.get());
  const int src_stride = gdk_pixbuf_get_rowstride(frame);
  const int dst_stride = gdk_pixbuf_get_rowstride(rgb.get());
  for (int y = 0; y < height; ++y) {
    // Rows are found by stride because they may be padded, and the offset is computed as size_t so
    // that a large picture does not overflow int.
    const guint8* s = src + std::size_t(y) * src_stride;
    guint8* d = dst + std::size_t(y) * dst_stride;
    for (int x = 0; x < width; ++x, s += channels, d += 3) std::memcpy(d, s, 3);
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* raw = nullptr;
  const std::string q = std::to_string(quality);
  const bool ok =
      gdk_pixbuf_save_to_buffer(rgb.get(), &buffer, &size, "jpeg", &raw, "quality", q.c_str(), nullptr);
  GErrorPtr error(raw);
  // Taken over before the check below, so the buffer is freed on the error path too. The returned
  // vector is a copy.
  std::unique_ptr<gchar, GFree> owned(buffer);
  if (!ok) throw ImageConversionError(error && error->message ? error->message : "JPEG encoding failed");
  const auto* p = reinterpret_cast<const std::uint8_t*>(buffer);
  return {p, p + size};
}

// Work handed to a worker thread and its outcome.
struct ImageJob {
  std::vector<std::uint8_t> input;
  std::optional<int> longest_side;
  int quality = kDefaultJpegQuality;
  bool preview = false;
  // Stays unset when a preview picture cannot be converted, which is not reported as an error.
  std::optional<std::vector<std::uint8_t>> output;
  std::string error;  // set when normalising failed
};

void run_image_job(GTask* task, gpointer, gpointer task_data, GCancellable*) {
  auto* job = static_cast<ImageJob*>(task_data);
  HandOff::pass(job);  // to the worker and back, through GIO's pool
  // No exception may escape into GLib's C code, so failures travel back as text in the job and the
  // task itself reports success.
  try {
    if (job->preview) {
      job->output = prepare_document_preview_image_sync(job->input);
    } else {
      job->output = normalize_image_bytes_for_pdf_sync(job->input, job->longest_side, job->quality);
    }
  } catch (const std::exception& e) {
    job->error = e.what();
  } catch (...) {
    job->error = "Image cannot be decoded";
  }
  // Has to come before the task returns, as the awaiting side may read the job right after that.
  HandOff::pass(job);
  g_task_return_boolean(task, TRUE);
}

void free_image_job(gpointer data) {
  HandOff::pass(data);  // the task may go on this thread with its result never taken
  std::unique_ptr<ImageJob> owned(static_cast<ImageJob*>(data));
}

Task<std::unique_ptr<ImageJob>> run_on_worker(std::unique_ptr<ImageJob> job) {
  // The job's ownership moves to the GTask, which outlives this frame when
  // the awaiting task is dropped while the worker still runs.
  HandOff::pass(job.get());
  ImageJob* raw = job.release();
  auto start = [raw](GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
    GTask* task = g_task_new(nullptr, cancellable, callback, data);
    g_task_set_task_data(task, raw, free_image_job);
    // Cancelling does not replace the task's result; the outcome is read from the job, and a
    // conversion that has started runs to its end.
    g_task_set_check_cancellable(task, FALSE);
    g_task_run_in_thread(task, run_image_job);
    // g_task_run_in_thread holds its own reference while the work runs.
    g_object_unref(task);
  };
  auto run = gio_async(start);
  GioResult result = co_await std::move(run);
  auto* done = static_cast<ImageJob*>(g_task_get_task_data(G_TASK(result.get())));
  HandOff::pass(done);
  // The contents are moved, not the pointer: the GTask still owns the job object and frees it
  // through free_image_job.
  auto out = std::make_unique<ImageJob>(std::move(*done));
  HandOff::pass(done);  // the worker may drop the task last, and free the job there
  co_return out;
}

void check_arguments(std::optional<int> longest_side, int quality) {
  if (quality < 1 || quality > 100) throw std::invalid_argument("JPEG quality must be from 1 to 100");
  if (longest_side && *longest_side < 1)
    throw std::invalid_argument("The longest side must be at least 1 pixel");
}

}  // namespace

bool looks_like_allowed_document_image(std::span<const std::uint8_t> b) {
  // The length test comes first, so short input simply does not match. WebP needs two tests
  // because the four bytes between "RIFF" and "WEBP" hold a size that varies.
  const auto at = [&](std::size_t i, std::string_view s) {
    return b.size() >= i + s.size() && std::memcmp(b.data() + i, s.data(), s.size()) == 0;
  };
  return at(0, "\xFF\xD8\xFF") || at(0, "\x89PNG") || at(0, "GIF") || (at(0, "RIFF") && at(8, "WEBP"));
}

std::vector<std::uint8_t> normalize_image_bytes_for_pdf_sync(std::span<const std::uint8_t> bytes,
                                                             std::optional<int> longest_side, int quality) {
  check_arguments(longest_side, quality);
  const GObjectPtr<GdkPixbuf> frame = decode_first_frame(bytes, longest_side);
  return encode_jpeg(frame.get(), quality);
}

std::optional<std::vector<std::uint8_t>> prepare_document_preview_image_sync(
    std::span<const std::uint8_t> bytes) {
  // Recognised by signature alone and returned byte for byte, so a damaged file of these formats
  // is not noticed here.
  if (looks_like_allowed_document_image(bytes)) return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  try {
    return normalize_image_bytes_for_pdf_sync(bytes, std::nullopt, kPreviewJpegQuality);
  } catch (const ImageConversionError&) {
    return std::nullopt;
  }
}

Task<std::vector<std::uint8_t>> normalize_image_bytes_for_pdf(std::vector<std::uint8_t> bytes,
                                                              std::optional<int> longest_side, int quality) {
  // Checked before the job is built, so that a bad argument surfaces as std::invalid_argument;
  // from the worker it would come back as an ImageConversionError.
  check_arguments(longest_side, quality);
  auto job = std::make_unique<ImageJob>();
  job->input = std::move(bytes);
  job->longest_side = longest_side;
  job->quality = quality;
  auto done = co_await run_on_worker(std::move(job));
  // The worker keeps the message alone, so whatever it caught is thrown here as this one type.
  if (!done->error.empty()) throw ImageConversionError(done->error);
  co_return std::move(*done->output);
}

Task<std::optional<std::vector<std::uint8_t>>> prepare_document_preview_image(
    std::vector<std::uint8_t> bytes) {
  // The four common formats pass through without a thread hop.
  if (looks_like_allowed_document_image(bytes)) co_return std::move(bytes);
  auto job = std::make_unique<ImageJob>();
  job->input = std::move(bytes);
  job->preview = true;
  auto done = co_await run_on_worker(std::move(job));
  // `error` is not consulted: when the worker caught an exception the output is still unset, and
  // the caller gets no picture.
  co_return std::move(done->output);
}

}  // namespace app
