// The PDF module: every call into poppler the program makes.
#include <poppler.h>

#include <memory>

#include "embedding/pdf_functions.h"

namespace {

// poppler_document_get_page returns a new reference, which this deleter drops when the Page goes
// out of scope.
struct PageUnref {
  void operator()(PopplerPage* page) const { g_object_unref(page); }
};
using Page = std::unique_ptr<PopplerPage, PageUnref>;

PopplerDocument* open(GBytes* data, GError** error) {
  return poppler_document_new_from_bytes(data, nullptr, error);
}

int page_count(PopplerDocument* document) {
  return poppler_document_get_n_pages(document);
}

bool page_size(PopplerDocument* document, int index, double* width, double* height) {
  Page page(poppler_document_get_page(document, index));
  // Width and height stay untouched when the page is missing.
  if (!page) return false;
  poppler_page_get_size(page.get(), width, height);
  return true;
}

void render_page(PopplerDocument* document, int index, cairo_t* cr) {
  Page page(poppler_document_get_page(document, index));
  if (page) poppler_page_render(page.get(), cr);
}

// Filled by position, so the order has to match the fields of PdfFunctions.
const quenlo::embedding::PdfFunctions kFunctions{open, page_count, page_size, render_page};

}  // namespace

// C linkage keeps the name unmangled for lookup by string; the table is static and not the
// caller's to free.
extern "C" __attribute__((visibility("default"))) const quenlo::embedding::PdfFunctions*
quenlo_pdf_functions() {
  return &kFunctions;
}
