// A PDF viewer widget fed with document bytes held in memory: the pages one
// below the other, scrolled, zoomed to the width of the view or by the user
// (Ctrl + wheel, Ctrl + "+" / "-" / "0").
#pragma once

#include <cairo.h>
#include <sigc++/signal.h>

#include <memory>
#include <string>
#include <utility>

#include "embedding/encodable_value.h"
#include "embedding/export.h"
#include "embedding/plugin_registry.h"

namespace Gtk {
class Widget;
}

typedef struct _PopplerDocument PopplerDocument;

namespace quenlo::embedding {

// One embeddable viewer. The application puts `widget()` into its layout and
// destroys the view (which takes the widget out) when it is done.
class QUENLO_EMBEDDING_EXPORT PdfView {
 public:
  static constexpr double kMinZoom = 0.1;
  static constexpr double kMaxZoom = 8.0;

  virtual ~PdfView() = default;
  virtual Gtk::Widget& widget() = 0;
  // False when the bytes are not a readable PDF; the view then stays empty.
  virtual bool loaded() const = 0;
  virtual int page_count() const = 0;
  // Pixels per PDF point (1.0 shows a page at 72 dpi).
  virtual double zoom() const = 0;
  // Sets the zoom, limited to [kMinZoom, kMaxZoom], and leaves fit-to-width.
  virtual void set_zoom(double zoom) = 0;
  // Zooms so the widest page fills the view's width, also after resizes (the initial mode).
  virtual void fit_width() = 0;
  virtual bool fits_width() const = 0;
  // The page (from 0) at the top of the visible area.
  virtual int current_page() const = 0;
  virtual void go_to_page(int index) = 0;

  // The bytes could not be opened; the text says why. Emitted once, on a
  // main-loop turn after the view was created, so it can be connected first.
  sigc::signal<void(const std::string&)>& signal_load_failed() { return load_failed_; }

 protected:
  sigc::signal<void(const std::string&)> load_failed_;
};

class QUENLO_EMBEDDING_EXPORT PdfViewer : public Plugin {
 public:
  static constexpr const char* kName = "pdf_viewer";
  virtual std::unique_ptr<PdfView> create_view(ByteBuffer bytes) = 0;
};

// A document opened from bytes with poppler.
class QUENLO_EMBEDDING_EXPORT PdfDocument {
 public:
  // Null with `error` set when the bytes are not a readable PDF (also when
  // empty or password-protected).
  static std::unique_ptr<PdfDocument> open(ByteBuffer bytes, std::string* error);
  // Takes over `document`.
  explicit PdfDocument(PopplerDocument* document);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  int page_count() const { return page_count_; }
  // Width and height of a page in points.
  std::pair<double, double> page_size(int index) const;
  // Paints the page on white at `scale` pixels per point, with its top-left at
  // the current origin of `cr`.
  void render(int index, cairo_t* cr, double scale) const;

 private:
  PopplerDocument* document_;
  int page_count_;
};

class QUENLO_EMBEDDING_EXPORT PopplerPdfViewer final : public PdfViewer {
 public:
  std::unique_ptr<PdfView> create_view(ByteBuffer bytes) override;
};

QUENLO_EMBEDDING_EXPORT void register_pdf_viewer(PluginRegistrar& registrar);

}  // namespace quenlo::embedding
