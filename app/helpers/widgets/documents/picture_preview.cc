/*
 * Decodes encoded image bytes off the UI thread and draws the picture fitted, turned, zoomed and
 * panned. The constructor starts decode() in scope_, which ends by storing pixbuf_ or by calling
 * on_failed_; until a pixbuf is there, on_draw paints nothing. The setters and pointer handlers
 * only change the turn, zoom and pan, and on_draw works out the whole placement afresh from them.
 */
#include "app/helpers/widgets/documents/picture_preview.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdkmm/general.h>

#include <algorithm>
#include <cmath>

#include "app/helpers/services/io/background_io.h"

namespace app {
namespace {

struct PixbufUnref {
  void operator()(GdkPixbuf* p) const { g_object_unref(p); }
};
// Owned until wrapped on the UI thread; a result that comes after the view
// is gone is released with it.
struct Decoded {
  std::unique_ptr<GdkPixbuf, PixbufUnref> pixbuf;
};

// Connected to the loader's size-prepared signal, which comes once the dimensions are known. A
// picture of 8192 x 2048 gives f = 0.5 and is asked for at 4096 x 1024; the floor of 1 keeps a
// very thin picture from rounding to a side of 0.
void limit_size(GdkPixbufLoader* loader, int width, int height, gpointer) {
  const int longest = std::max(width, height);
  if (longest <= kPictureMaxSide) return;
  const double f = double(kPictureMaxSide) / longest;
  gdk_pixbuf_loader_set_size(loader, std::max(1, int(width * f)), std::max(1, int(height * f)));
}

// Runs on a worker thread.
Decoded decode_pixbuf(const std::vector<std::uint8_t>& bytes) {
  Decoded out;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  g_signal_connect(loader, "size-prepared", G_CALLBACK(limit_size), nullptr);
  const bool written = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr);
  const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
  if (written && closed) {
    // The loader owns its pixbuf, so a reference is taken before the loader is released below.
    if (GdkPixbuf* p = gdk_pixbuf_loader_get_pixbuf(loader)) out.pixbuf.reset(GDK_PIXBUF(g_object_ref(p)));
  }
  g_object_unref(loader);
  return out;
}

}  // namespace

PicturePreview::PicturePreview(std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                               std::function<void()> on_failed)
    : on_failed_(std::move(on_failed)) {
  add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK | Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK |
             Gdk::POINTER_MOTION_MASK);
  set_hexpand(true);
  set_vexpand(true);
  scope_.spawn(decode(std::move(bytes)));
}

PicturePreview::~PicturePreview() = default;

Task<void> PicturePreview::decode(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
  // The job holds its own share of the bytes, since the worker may still be reading them after the
  // view is gone.
  std::function<Decoded()> job = [bytes] { return decode_pixbuf(*bytes); };
  auto run = run_blocking<Decoded>(std::move(job));
  Decoded decoded = co_await std::move(run);
  if (!decoded.pixbuf) {
    if (on_failed_) on_failed_();
    co_return;
  }
  pixbuf_ = Glib::wrap(decoded.pixbuf.release(), false);
  queue_draw();
}

void PicturePreview::set_quarter_turns(int turns) {
  // Brings negative turns into 0 to 3 as well: -1 becomes 3, and 5 becomes 1.
  turns_ = ((turns % 4) + 4) % 4;
  queue_draw();
}

void PicturePreview::set_zoom(double zoom) {
  zoom_ = std::clamp(zoom, kPictureMinZoom, kPictureMaxZoom);
  if (zoom_ <= 1.0) pan_x_ = pan_y_ = 0;
  queue_draw();
}

bool PicturePreview::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (!pixbuf_) return true;
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  const bool sideways = turns_ % 2 == 1;
  const double pw = sideways ? pixbuf_->get_height() : pixbuf_->get_width();
  const double ph = sideways ? pixbuf_->get_width() : pixbuf_->get_height();
  const double fit = std::min(w / pw, h / ph);
  const double scale = fit * zoom_;
  cr->save();
  // Cairo applies these to the picture last call first: centred on the origin, scaled, turned,
  // then moved to the middle. The pan therefore stays in widget pixels at any zoom or turn.
  cr->translate(w / 2 + pan_x_, h / 2 + pan_y_);
  cr->rotate(turns_ * M_PI / 2);
  cr->scale(scale, scale);
  Gdk::Cairo::set_source_pixbuf(cr, pixbuf_, -pixbuf_->get_width() / 2.0, -pixbuf_->get_height() / 2.0);
  cr->paint();
  cr->restore();
  return true;
}

bool PicturePreview::on_scroll_event(GdkEventScroll* event) {
  double step = 0;
  if (event->direction == GDK_SCROLL_UP) step = 1;
  if (event->direction == GDK_SCROLL_DOWN) step = -1;
  if (event->direction == GDK_SCROLL_SMOOTH) step = -event->delta_y;
  if (step != 0) set_zoom(zoom_ * std::pow(1.15, step));
  return true;
}

bool PicturePreview::on_button_press_event(GdkEventButton* event) {
  // Keeps the press point less the current pan: a press at 300 with a pan of 20 stores 280, and
  // moving to 310 then pans to 30, without a jump.
  if (event->button == 1) drag_from_ = std::make_pair(event->x - pan_x_, event->y - pan_y_);
  return true;
}

bool PicturePreview::on_motion_notify_event(GdkEventMotion* event) {
  // A drag ends here, on the first motion without button 1 held, not on the release itself.
  if (!drag_from_ || !(event->state & GDK_BUTTON1_MASK)) {
    drag_from_.reset();
    return false;
  }
  pan_x_ = event->x - drag_from_->first;
  pan_y_ = event->y - drag_from_->second;
  queue_draw();
  return true;
}

}  // namespace app
