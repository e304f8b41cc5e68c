// The images the frame shows (language flags, the logo, the not-found
// background), read once off the UI thread and decoded at the size asked
// for, then kept. A missing or broken image gives nothing and the view
// draws its fallback; it never stops a screen.
#pragma once

#include <cairomm/surface.h>
#include <gdkmm/pixbuf.h>
#include <gdkmm/window.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/core/async/task.h"
#include "app/core/threading/main_context_post.h"

namespace app {

class FrameAssets {
 public:
  // Asset paths, relative to the bundle's data directory.
  static constexpr const char* kLogo = "assets/images/logo/Quenlo_logo.svg";
  static constexpr const char* kLogoFallback = "assets/images/logo/app_icon_source.png";
  // The full-window picture behind the sign-in screens and the not-found page.
  static constexpr const char* kNotFoundBackground = "assets/images/dummy/auth.jpg";
  // The marks of the two sign-in providers.
  static constexpr const char* kYandexIdMark = "assets/images/brand/yandex_id.svg";
  static constexpr const char* kVkIdMark = "assets/images/brand/vk_id.svg";
  // "assets/lang/" + code + ".svg".
  static std::string flag_path(const std::string& language_code);
  // Every path the frame may show.
  static std::vector<std::string> known_paths();

  // `data_dir` holds "assets/"; missing files are skipped. Blocks (any
  // thread): the start-up and the tests run it through FrameAssetsLoad.
  static std::shared_ptr<FrameAssets> read(const std::filesystem::path& data_dir);

  void set(const std::string& path, std::string bytes);
  bool has(const std::string& path) const { return bytes_.count(path) > 0; }

  // The image scaled to width x height; a size of 0 or less follows the
  // image's aspect from the other one. Nothing when missing or undecodable.
  Glib::RefPtr<Gdk::Pixbuf> image(const std::string& path, int width, int height);

  // The full-window picture at its own size, as a surface of `window`'s
  // kind (on X11 a pixmap the display server keeps), made at the first call
  // and kept. The picture is decoded by read(), off the UI thread, and let
  // go once it is on the surface: a draw then scales the surface on the
  // server instead of converting a million pixels here each time. Nothing
  // when the picture is missing or undecodable.
  struct Background {
    Cairo::RefPtr<Cairo::Surface> surface;
    int width = 0;
    int height = 0;
  };
  Background background(const Glib::RefPtr<Gdk::Window>& window);

 private:
  std::map<std::string, std::string> bytes_;
  std::map<std::tuple<std::string, int, int>, Glib::RefPtr<Gdk::Pixbuf>> decoded_;
  Glib::RefPtr<Gdk::Pixbuf> background_picture_;  // until it is on the surface
  Background background_;
};

// FrameAssets::read on a thread of its own from the moment this is made, so
// the start-up's earlier steps run beside it; take() awaits the result on the
// UI thread (once). The destructor waits for the thread.
class FrameAssetsLoad {
 public:
  explicit FrameAssetsLoad(std::filesystem::path data_dir);
  ~FrameAssetsLoad();
  FrameAssetsLoad(const FrameAssetsLoad&) = delete;
  FrameAssetsLoad& operator=(const FrameAssetsLoad&) = delete;

  Task<std::shared_ptr<FrameAssets>> take();

 private:
  using Result = CrossThreadResult<std::shared_ptr<FrameAssets>>;
  std::optional<Result::Awaiter> result_;
  std::thread worker_;
};

// Decodes image bytes at a size (see FrameAssets::image); nothing on failure.
Glib::RefPtr<Gdk::Pixbuf> decode_image(const std::string& bytes, int width, int height);

}  // namespace app
