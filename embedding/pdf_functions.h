// The poppler calls of the PDF viewer, reached through the PDF module
// (libquenlo_pdf.so), which is loaded the first time a document is opened.
#pragma once

#include <cairo.h>
#include <glib.h>

typedef struct _PopplerDocument PopplerDocument;

namespace quenlo::embedding {

struct PdfFunctions {
  // A new reference (release with g_object_unref), or null with `error` set.
  PopplerDocument* (*open)(GBytes* data, GError** error);
  int (*page_count)(PopplerDocument* document);
  // False when there is no such page.
  bool (*page_size)(PopplerDocument* document, int index, double* width, double* height);
  // Draws the page at the current origin and scale of `cr`.
  void (*render_page)(PopplerDocument* document, int index, cairo_t* cr);
};

}  // namespace quenlo::embedding

// The module's one entry.
extern "C" const quenlo::embedding::PdfFunctions* quenlo_pdf_functions();
