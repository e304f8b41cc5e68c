// Draws the application icon (512 x 512 PNG): a rounded tile with a blue to
// teal gradient, a white "Q" ring whose tail runs out to the lower right, and
// three rising blocks inside it for the construction trade.
#include <cairo.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kSize = 512;

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void draw_mark(cairo_t* cr) {
  const double cx = 248, cy = 240, radius = 138;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 44);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_move_to(cr, cx + 98, cy + 98);
  cairo_line_to(cr, cx + 168, cy + 168);
  cairo_stroke(cr);
  // Three rising blocks standing on a common base inside the ring.
  const double base = cy + 62, width = 36, gap = 12;
  const double heights[] = {56, 90, 124};
  double x = cx - 20 - (3 * width + 2 * gap) / 2;
  for (double h : heights) {
    rounded_rect(cr, x, base - h, width, h, 8);
    cairo_fill(cr);
    x += width + gap;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
  cairo_t* cr = cairo_create(surface);

  // Tile with a soft shadow below it.
  rounded_rect(cr, 24, 34, 464, 464, 104);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
  cairo_fill(cr);
  rounded_rect(cr, 24, 20, 464, 464, 104);
  cairo_pattern_t* gradient = cairo_pattern_create_linear(24, 20, 488, 484);
  cairo_pattern_add_color_stop_rgb(gradient, 0, 0x1f / 255.0, 0x3a / 255.0, 0x93 / 255.0);
  cairo_pattern_add_color_stop_rgb(gradient, 1, 0x12 / 255.0, 0xa3 / 255.0, 0xb4 / 255.0);
  cairo_set_source(cr, gradient);
  cairo_fill(cr);
  cairo_pattern_destroy(gradient);

  // The mark, with a faint shadow for depth.
  cairo_save(cr);
  cairo_translate(cr, 0, 6);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.16);
  draw_mark(cr);
  cairo_restore(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  draw_mark(cr);

  cairo_destroy(cr);
  const cairo_status_t status = cairo_surface_write_to_png(surface, argv[1]);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "cannot write %s: %s\n", argv[1], cairo_status_to_string(status));
    return 1;
  }
  return 0;
}
