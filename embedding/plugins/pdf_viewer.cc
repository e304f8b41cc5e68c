/*
 * Opens PDF bytes through a poppler function table from a lazily loaded module and shows the pages
 * in a scrolled drawing area. PdfDocument owns the poppler document and does the measuring and
 * painting. The view reads the page sizes once and derives the area's size, the page positions and
 * the current page from them and zoom_. Zoom changes by the caller, the wheel, the keys or a
 * resize all end in apply_zoom, which limits the value and lays the pages out again. Without a
 * document the view stays blank and reports the failure on a later main-loop turn.
 */
#include "embedding/plugins/pdf_viewer.h"

#include <gdk/gdkkeysyms.h>
#include <glib.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "embedding/lazy_module.h"
#include "embedding/pdf_functions.h"
#include "embedding/plugins/operation.h"

namespace quenlo::embedding {
namespace {

constexpr double kMargin = 12;  // around the pages, in pixels
constexpr double kGap = 12;     // between pages
constexpr double kZoomStep = 1.25;
constexpr double kWheelZoomStep = 1.1;

// Null when the symbol cannot be had or the entry itself returns null. PdfDocument::open checks
// for this; the other methods rely on an open that succeeded.
const PdfFunctions* pdf_functions() {
  using Entry = const PdfFunctions* (*)();
  auto entry = reinterpret_cast<Entry>(lazy_module_symbol("libquenlo_pdf.so", "quenlo_pdf_functions"));
  return entry ? entry() : nullptr;
}

class PopplerPdfView final : public Gtk::ScrolledWindow, public PdfView {
 public:
  explicit PopplerPdfView(ByteBuffer bytes) {
    set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    area_.set_can_focus(true);
    area_.add_events(Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK | Gdk::KEY_PRESS_MASK |
                     Gdk::BUTTON_PRESS_MASK);
    area_.signal_draw().connect(sigc::mem_fun(*this, &PopplerPdfView::draw_pages));
    // With `false` the handler runs ahead of the widget's default one, so returning true keeps the
    // event from it.
    area_.signal_scroll_event().connect(sigc::mem_fun(*this, &PopplerPdfView::on_area_scroll), false);
    area_.signal_key_press_event().connect(sigc::mem_fun(*this, &PopplerPdfView::on_area_key), false);
    area_.signal_button_press_event().connect([this](GdkEventButton*) {
      area_.grab_focus();
      return false;
    });
    signal_size_allocate().connect([this](Gtk::Allocation&) { schedule_fit(); });
    add(area_);
    area_.show();

    std::string error;
    document_ = PdfDocument::open(std::move(bytes), &error);
    if (!document_) {
      load_error_ = error;
      // The caller has no view to connect to until the constructor returns, hence the delay. If
      // the view is destroyed first, alive_ is gone, the lock fails and `this` is not touched.
      post_to_main_loop([alive = std::weak_ptr<bool>(alive_), this, error] {
        if (alive.lock()) load_failed_.emit(error);
      });
      return;
    }
    for (int i = 0; i < document_->page_count(); ++i) sizes_.push_back(document_->page_size(i));
    update_layout();
  }

  ~PopplerPdfView() override { fit_idle_.disconnect(); }

  Gtk::Widget& widget() override { return *this; }
  bool loaded() const override { return document_ != nullptr; }
  int page_count() const override { return document_ ? document_->page_count() : 0; }
  double zoom() const override { return zoom_; }
  bool fits_width() const override { return fit_; }

  void set_zoom(double zoom) override {
    fit_ = false;
    apply_zoom(zoom);
  }

  void fit_width() override {
    fit_ = true;
    apply_zoom(fitting_zoom());
  }

  int current_page() const override {
    // The page under a line one margin below the top edge, where go_to_page puts a page's top.
    const double line = get_vadjustment()->get_value() + kMargin;
    // The gap below a page counts as part of it. With two pages 800 points high at zoom 1, page 0
    // reaches to 12 + 800 + 12 = 824; go_to_page(1) scrolls to 824 - 12 = 812, which puts the line
    // at 824 and so gives page 1.
    for (int i = 0; i < static_cast<int>(sizes_.size()); ++i) {
      if (line < page_top(i) + sizes_[i].second * zoom_ + kGap) return i;
    }
    return std::max(0, static_cast<int>(sizes_.size()) - 1);
  }

  void go_to_page(int index) override {
    if (sizes_.empty()) return;
    index = std::clamp(index, 0, static_cast<int>(sizes_.size()) - 1);
    get_vadjustment()->set_value(page_top(index) - kMargin);
  }

 private:
  double widest_page() const {
    double w = 0;
    for (const auto& s : sizes_) w = std::max(w, s.first);
    return w;
  }

  double fitting_zoom() const {
    const double widest = widest_page();
    const int width = get_allocated_width();
    // GTK reports a width of 1 before the first allocation. Keeping the current zoom then makes
    // apply_zoom do nothing. Otherwise a view 624 pixels wide with a widest page of 600 points
    // gives (624 - 24) / 600 = 1.0.
    if (widest <= 0 || width <= 1) return zoom_;
    return std::clamp((width - 2 * kMargin) / widest, kMinZoom, kMaxZoom);
  }

  double page_top(int index) const {
    double top = kMargin;
    for (int i = 0; i < index; ++i) top += sizes_[i].second * zoom_ + kGap;
    return top;
  }

  void apply_zoom(double zoom) {
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (std::abs(zoom - zoom_) < 1e-9) return;
    // Keep the same place of the document at the top of the view.
    auto v = get_vadjustment();
    const double ratio = zoom / zoom_;
    const double anchor = v->get_value();
    zoom_ = zoom;
    update_layout();
    v->set_value(anchor * ratio);
  }

  // Must agree with page_top: margins and gaps keep their pixel size while pages scale. Two pages
  // 800 points high at zoom 1 need 24 + 1600 + 12 = 1636 pixels, which is the second page's top at
  // 824 plus its height and the bottom margin.
  void update_layout() {
    double height = 2 * kMargin;
    for (const auto& s : sizes_) height += s.second * zoom_;
    if (sizes_.size() > 1) height += kGap * static_cast<double>(sizes_.size() - 1);
    const double width = widest_page() * zoom_ + 2 * kMargin;
    area_.set_size_request(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
    area_.queue_draw();
  }

  // Fit-to-width follows the view's width; the new size is applied after the
  // allocation in progress, never inside it.
  void schedule_fit() {
    // A connected idle means a fit is already waiting, so a burst of allocations leads to one zoom
    // change.
    if (!fit_ || !document_ || fit_idle_.connected()) return;
    fit_idle_ = Glib::signal_idle().connect([this] {
      // set_zoom may have left fit mode since this was queued, so the flag is read again.
      if (fit_) apply_zoom(fitting_zoom());
      return false;
    });
  }

  bool draw_pages(const Cairo::RefPtr<Cairo::Context>& cr) {
    cr->set_source_rgb(0.82, 0.82, 0.84);
    cr->paint();
    if (!document_) return true;
    double x1, y1, x2, y2;
    cr->get_clip_extents(x1, y1, x2, y2);
    const double area_width = area_.get_allocated_width();
    double top = kMargin;
    for (int i = 0; i < static_cast<int>(sizes_.size()); ++i) {
      const double w = sizes_[i].first * zoom_;
      const double h = sizes_[i].second * zoom_;
      if (top > y2) break;
      // Pages above the clip are not rendered but still advance `top`; the first page below it
      // ends the loop.
      if (top + h >= y1) {
        // Centres the page, but never closer to the left edge than the margin: an area of 1000 and
        // a page of 600 give 200.
        const double left = std::max(kMargin, std::floor((area_width - w) / 2));
        cr->save();
        cr->set_source_rgba(0, 0, 0, 0.25);
        cr->rectangle(left - 1, top - 1, w + 2, h + 2);
        cr->fill();
        cr->rectangle(left, top, w, h);
        cr->clip();
        cr->translate(left, top);
        document_->render(i, cr->cobj(), zoom_);
        cr->restore();
      }
      top += h + kGap;
    }
    return true;
  }

  bool on_area_scroll(GdkEventScroll* event) {
    if (!(event->state & GDK_CONTROL_MASK)) return false;
    double dy = 0;
    if (event->direction == GDK_SCROLL_UP) dy = -1;
    if (event->direction == GDK_SCROLL_DOWN) dy = 1;
    if (event->direction == GDK_SCROLL_SMOOTH) dy = event->delta_y;
    if (dy != 0) set_zoom(dy < 0 ? zoom_ * kWheelZoomStep : zoom_ / kWheelZoomStep);
    // With Ctrl held the event is consumed even when dy is 0, so the view does not scroll; without
    // Ctrl it passes on to the scrolled window.
    return true;
  }

  bool on_area_key(GdkEventKey* event) {
    if (!(event->state & GDK_CONTROL_MASK)) return false;
    switch (event->keyval) {
      case GDK_KEY_plus:
      case GDK_KEY_equal:
      case GDK_KEY_KP_Add:
        set_zoom(zoom_ * kZoomStep);
        return true;
      case GDK_KEY_minus:
      case GDK_KEY_KP_Subtract:
        set_zoom(zoom_ / kZoomStep);
        return true;
      case GDK_KEY_0:
      case GDK_KEY_KP_0:
        fit_width();
        return true;
      default:
        return false;
    }
  }

  Gtk::DrawingArea area_;
  std::unique_ptr<PdfDocument> document_;
  std::vector<std::pair<double, double>> sizes_;
  std::string load_error_;
  double zoom_ = 1.0;
  bool fit_ = true;
  sigc::connection fit_idle_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

std::unique_ptr<PdfDocument> PdfDocument::open(ByteBuffer bytes, std::string* error) {
  if (bytes.empty()) {
    if (error) *error = "the document is empty";
    return nullptr;
  }
  const PdfFunctions* pdf = pdf_functions();
  if (!pdf) {
    if (error) *error = "the PDF module cannot be loaded";
    return nullptr;
  }
  // GBytes takes the vector's storage without copying it again.
  auto* owned = std::make_unique<ByteBuffer>(std::move(bytes)).release();
  // The buffer lives on the heap until the last GBytes reference goes, when the callback deletes
  // it. The unref after the open call gives up only this function's reference.
  GBytes* data = g_bytes_new_with_free_func(
      owned->data(), owned->size(),
      [](gpointer p) { std::unique_ptr<ByteBuffer>(static_cast<ByteBuffer*>(p)); }, owned);
  GError* raw = nullptr;
  PopplerDocument* document = pdf->open(data, &raw);
  g_bytes_unref(data);
  if (!document) {
    if (error) *error = raw ? raw->message : "the document cannot be opened";
    if (raw) g_error_free(raw);
    return nullptr;
  }
  if (pdf->page_count(document) <= 0) {
    g_object_unref(document);
    if (error) *error = "the document has no pages";
    return nullptr;
  }
  return std::make_unique<PdfDocument>(document);
}

// Only `open` makes documents, after the module has loaded.
PdfDocument::PdfDocument(PopplerDocument* document)
    : document_(document), page_count_(pdf_functions()->page_count(document)) {}

PdfDocument::~PdfDocument() {
  g_object_unref(document_);
}

std::pair<double, double> PdfDocument::page_size(int index) const {
  // Starting from zero gives an empty page size when the lookup fails without writing a result.
  double w = 0, h = 0;
  pdf_functions()->page_size(document_, index, &w, &h);
  return {w, h};
}

void PdfDocument::render(int index, cairo_t* cr, double scale) const {
  const PdfFunctions* pdf = pdf_functions();
  double w = 0, h = 0;
  if (!pdf->page_size(document_, index, &w, &h)) return;
  cairo_save(cr);
  // After scaling, the white page and poppler's drawing both use points; the caller's
  // transformation and colour come back with cairo_restore.
  cairo_scale(cr, scale, scale);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  pdf->render_page(document_, index, cr);
  cairo_restore(cr);
}

std::unique_ptr<PdfView> PopplerPdfViewer::create_view(ByteBuffer bytes) {
  return std::make_unique<PopplerPdfView>(std::move(bytes));
}

void register_pdf_viewer(PluginRegistrar& registrar) {
  registrar.add_plugin(std::make_shared<PopplerPdfViewer>());
}

}  // namespace quenlo::embedding
