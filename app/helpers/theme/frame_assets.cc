/*
 * Loads the frame's pictures on a thread of its own and serves them decoded. FrameAssetsLoad
 * starts the reading in its constructor, and take() hands over the finished FrameAssets. From then
 * on image() decodes on demand and caches by path and size, while the not-found background is kept
 * as a surface made for a window. set() replaces bytes and drops whatever was derived from the old
 * ones.
 */
#include "app/helpers/theme/frame_assets.h"

#include <gdkmm/general.h>
#include <gdkmm/pixbufloader.h>

#include <cmath>

#include "app/helpers/services/io/atomic_file.h"
#include "app/helpers/services/io/diagnostics.h"
#include "app/helpers/services/localizations/language.h"

namespace app {

std::string FrameAssets::flag_path(const std::string& language_code) {
  return "assets/lang/" + language_code + ".svg";
}

std::vector<std::string> FrameAssets::known_paths() {
  std::vector<std::string> paths = {kLogo, kLogoFallback, kNotFoundBackground, kYandexIdMark, kVkIdMark};
  for (const auto& language : Language::languages()) paths.push_back(flag_path(language.code));
  return paths;
}

// The background is decoded after the loop because set() discards background_picture_. If decoding
// fails the pointer stays empty, and background() tries again from the bytes.
std::shared_ptr<FrameAssets> FrameAssets::read(const std::filesystem::path& data_dir) {
  auto assets = std::make_shared<FrameAssets>();
  for (const auto& path : known_paths()) {
    try {
      if (auto bytes = read_file(data_dir / path)) assets->set(path, std::move(*bytes));
    } catch (const std::exception&) {
      // Unreadable counts as missing: the view draws its fallback.
    }
  }
  // The largest picture, decoded here rather than at the first screen.
  if (auto bytes = assets->bytes_.find(kNotFoundBackground); bytes != assets->bytes_.end())
    assets->background_picture_ = decode_image(bytes->second, 0, 0);
  return assets;
}

FrameAssetsLoad::FrameAssetsLoad(std::filesystem::path data_dir) {
  auto [awaiter, complete] = Result::make();
  result_.emplace(std::move(awaiter));
  // Everything the thread uses is moved into it, so it never touches the FrameAssetsLoad object.
  // Exceptions travel through complete to whoever awaits take().
  worker_ = std::thread([complete = std::move(complete), data_dir = std::move(data_dir)] {
    try {
      complete.set_value(FrameAssets::read(data_dir));
    } catch (...) {
      complete.set_error(std::current_exception());
    }
  });
}

FrameAssetsLoad::~FrameAssetsLoad() {
  // Destroying a joinable std::thread ends the program, so destruction waits for the reading to
  // finish.
  if (worker_.joinable()) worker_.join();
}

// Works once: the awaiter is moved out and result_ cleared before suspending, so a second call,
// even during the wait, gets an empty set.
Task<std::shared_ptr<FrameAssets>> FrameAssetsLoad::take() {
  if (!result_) co_return std::make_shared<FrameAssets>();
  Result::Awaiter awaiter = std::move(*result_);
  result_.reset();
  co_return co_await awaiter;
}

void FrameAssets::set(const std::string& path, std::string bytes) {
  if (path == kNotFoundBackground) {
    background_picture_.reset();
    background_ = {};
  }
  bytes_[path] = std::move(bytes);
  for (auto it = decoded_.begin(); it != decoded_.end();) {
    // The path is the first part of the key, so all cached sizes of it go. erase() returns the
    // next iterator, which keeps the loop valid.
    it = std::get<0>(it->first) == path ? decoded_.erase(it) : std::next(it);
  }
}

Glib::RefPtr<Gdk::Pixbuf> FrameAssets::image(const std::string& path, int width, int height) {
  auto key = std::make_tuple(path, width, height);
  if (auto it = decoded_.find(key); it != decoded_.end()) return it->second;
  auto bytes = bytes_.find(path);
  if (bytes == bytes_.end()) return {};
  auto pixbuf = decode_image(bytes->second, width, height);
  if (!pixbuf) log_problem("FrameAssets", path + " cannot be decoded");
  // A failed decode is cached as null too, so it is logged once per size and not on every draw. A
  // missing path is neither cached nor logged.
  decoded_[key] = pixbuf;
  return pixbuf;
}

FrameAssets::Background FrameAssets::background(const Glib::RefPtr<Gdk::Window>& window) {
  if (background_.surface || !window) return background_;
  // Moving the picture out releases its pixels once they are painted on the surface, which is kept
  // instead.
  Glib::RefPtr<Gdk::Pixbuf> picture = std::move(background_picture_);
  if (!picture) {
    auto bytes = bytes_.find(kNotFoundBackground);
    if (bytes == bytes_.end()) return {};
    picture = decode_image(bytes->second, 0, 0);
  }
  if (!picture || picture->get_width() <= 0 || picture->get_height() <= 0) {
    log_problem("FrameAssets", std::string(kNotFoundBackground) + " cannot be decoded");
    bytes_.erase(kNotFoundBackground);  // asked once, reported once
    return {};
  }
  auto surface =
      window->create_similar_surface(Cairo::CONTENT_COLOR, picture->get_width(), picture->get_height());
  auto cr = Cairo::Context::create(surface);
  Gdk::Cairo::set_source_pixbuf(cr, picture, 0, 0);
  cr->paint();
  background_ = {surface, picture->get_width(), picture->get_height()};
  return background_;
}

// With both sizes zero or less the picture keeps its own size; with one, the other follows the
// proportions. A 400x200 picture asked for width 100 and height 0 gets 200 * 100 / 400 = 50. If
// both are given they are used as they are, even if that distorts it.
Glib::RefPtr<Gdk::Pixbuf> decode_image(const std::string& bytes, int width, int height) {
  if (bytes.empty()) return {};
  try {
    auto loader = Gdk::PixbufLoader::create();
    // The handler runs inside write(), while loader is alive. Capturing the RefPtr by value would
    // make the loader hold itself and never be freed.
    loader->signal_size_prepared().connect([&loader, width, height](int w, int h) {
      if (w <= 0 || h <= 0 || (width <= 0 && height <= 0)) return;
      int tw = width;
      int th = height;
      if (tw <= 0) tw = std::max(1, static_cast<int>(std::lround(static_cast<double>(w) * th / h)));
      // The minimum of 1 matters for very flat pictures: 1000x1 at width 100 would round to height
      // 0.
      if (th <= 0) th = std::max(1, static_cast<int>(std::lround(static_cast<double>(h) * tw / w)));
      loader->set_size(tw, th);
    });
    loader->write(reinterpret_cast<const guint8*>(bytes.data()), bytes.size());
    // Closing ends the data and throws if the picture is incomplete, so it comes before the pixbuf
    // is taken.
    loader->close();
    return loader->get_pixbuf();
  } catch (const Glib::Error&) {
    return {};
  }
}

}  // namespace app
