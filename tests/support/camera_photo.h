// A photo as a camera makes one, for the tests and benchmarks of picked
// pictures: smooth light over fine grain, saved as a JPEG at quality 100, so
// it is about as large as a real photo of its size (a byte a pixel).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace test {

std::vector<std::uint8_t> camera_photo_jpeg(int width, int height);
// The same written to `path`; gives what was written.
std::vector<std::uint8_t> write_camera_photo(const std::filesystem::path& path, int width, int height);

}  // namespace test
