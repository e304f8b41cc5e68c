// Images for documents: any picture the platform decoder reads becomes a
// JPEG (first frame only, no alpha, no metadata), optionally scaled down, and
// preview images in the four common web formats pass through untouched.
// Decoding runs on a worker thread; the UI thread only awaits the result.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/async/task.h"

namespace app {

// A picture that cannot be decoded or encoded. The message is the decoder's
// own, or kImageNoPixelsMessage when decoding gave no pixels.
class ImageConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kImageNoPixelsMessage = "Failed to decode image for PDF";
inline constexpr const char* kImageTooLargeMessage = "Image is too large to decode";
// Declared sizes past this many pixels are refused before any pixel memory
// is allocated (8192 x 8192, about 256 MiB of RGBA).
inline constexpr std::int64_t kMaxDecodedImagePixels = std::int64_t{8192} * 8192;

inline constexpr int kGalleryImageLongestSide = 1024;
inline constexpr int kDefaultJpegQuality = 85;
inline constexpr int kPreviewJpegQuality = 92;

// JPEG bytes of the picture's first frame; when `longest_side` is given and
// the picture is larger, it is decoded at that size on its longer side
// (never enlarged). Throws ImageConversionError; std::invalid_argument for a
// quality outside 1..100 or a longest side below 1.
Task<std::vector<std::uint8_t>> normalize_image_bytes_for_pdf(std::vector<std::uint8_t> bytes,
                                                              std::optional<int> longest_side,
                                                              int quality = kDefaultJpegQuality);

// Bytes a preview can show: JPEG, PNG, GIF and WebP as they came, anything
// else converted to JPEG at quality 92; nothing when it cannot be decoded.
Task<std::optional<std::vector<std::uint8_t>>> prepare_document_preview_image(
    std::vector<std::uint8_t> bytes);

// Whether the leading bytes are those of a JPEG, PNG, GIF or WebP file.
bool looks_like_allowed_document_image(std::span<const std::uint8_t> bytes);

// The same work on the calling thread (for worker threads and tools).
std::vector<std::uint8_t> normalize_image_bytes_for_pdf_sync(std::span<const std::uint8_t> bytes,
                                                             std::optional<int> longest_side,
                                                             int quality = kDefaultJpegQuality);
std::optional<std::vector<std::uint8_t>> prepare_document_preview_image_sync(
    std::span<const std::uint8_t> bytes);

}  // namespace app
