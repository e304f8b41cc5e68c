/*
 * Draws slow colour gradients with noise over them, encodes the picture as a JPEG in memory and,
 * for callers that need a file, writes the same bytes to disk. The noise starts from a fixed seed,
 * so a given size yields the same pixels on every run.
 */
#include "tests/support/camera_photo.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace test {

std::vector<std::uint8_t> camera_photo_jpeg(int width, int height) {
  std::unique_ptr<GdkPixbuf, void (*)(gpointer)> pixbuf(
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height), g_object_unref);
  if (!pixbuf) throw std::runtime_error("no room for the photo");
  guint8* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  std::uint32_t seed = 7;
  for (int y = 0; y < height; ++y) {
    // Rows may be padded, so each one starts at a multiple of the stride, not of width * 3.
    guint8* p = pixels + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; ++x, p += 3) {
      seed = seed * 1664525u + 1013904223u;
      // The top six bits give 0 to 63, so the grain runs from -32 to 31; at x = 0 red lies between
      // 28 and 91.
      const int grain = static_cast<int>(seed >> 26) - 32;
      p[0] = static_cast<guint8>(std::clamp(60 + x * 150 / width + grain, 0, 255));
      p[1] = static_cast<guint8>(std::clamp(90 + y * 120 / height + grain, 0, 255));
      p[2] = static_cast<guint8>(std::clamp(140 - (x + y) * 80 / (width + height) + grain, 0, 255));
    }
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, "jpeg", nullptr, "quality", "100", nullptr))
    throw std::runtime_error("the photo cannot be encoded");
  std::vector<std::uint8_t> out(reinterpret_cast<std::uint8_t*>(buffer),
                                reinterpret_cast<std::uint8_t*>(buffer) + size);
  // GLib allocated the buffer, so it is freed with g_free once copied.
  g_free(buffer);
  return out;
}

std::vector<std::uint8_t> write_camera_photo(const std::filesystem::path& path, int width, int height) {
  auto photo = camera_photo_jpeg(width, height);
  // The temporary stream closes when this statement ends, before the bytes are returned.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(photo.data()), static_cast<std::streamsize>(photo.size()));
  return photo;
}

}  // namespace test
