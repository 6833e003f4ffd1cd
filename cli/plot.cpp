// tsk plot: an input's membership functions, or an output's surface over two
// inputs with the others fixed, drawn with cairo into a PNG or SVG file.
#include <string>
#include <vector>

#include "algorithms/ascii.h"
#include "cli/args.h"
#include "cli/messages.h"
#include "cli/models.h"
#include "cli/verbs.h"

#ifdef TSK_HAVE_CAIRO
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "algorithms/number_text.h"
#include "algorithms/utilities.h"
#include "algorithms/whole_file.h"
#include "model/constants.h"
#endif

namespace cli {

#ifndef TSK_HAVE_CAIRO

int run_plot(const Args&) {
  return fail(kUsage, "plot: this tsk was built without plotting (cairo)");
}

int plot_series(const std::string&, const std::string&, const std::string&,
                const std::vector<double>&, const std::vector<Series>&) {
  return fail(kUsage, "this tsk was built without plotting (cairo)");
}

#else

namespace {

constexpr double kWidth = 800, kHeight = 520;
// The plotting area inside the margins: room for the title, the tick labels
// and axis names, and on the right for the legend or the colour bar.
constexpr double kLeft = 80, kRight = 600, kTop = 50, kBottom = 450;

enum class ImageType { Png, Svg };

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The text as cairo draws it: valid UTF-8, each byte that is not part of a
// UTF-8 sequence (a name of a Latin-1 file, say) shown as U+FFFD, as --json
// writes it; cairo draws nothing of a text that is not UTF-8 and stops drawing.
std::string drawable_text(const std::string& text) {
  std::string result;
  const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  for (std::size_t k = 0; k < text.size();) {
    const unsigned char lead = byte(k);
    // The sequence's length and the range of its second byte (RFC 3629).
    std::size_t length = 1;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else if (lead >= 0x80) {
      length = 0;
    }
    bool valid = length > 0 && k + length <= text.size();
    for (std::size_t j = 1; valid && j < length; ++j) {
      const unsigned char next = byte(k + j);
      valid = j == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
    }
    if (valid) {
      result.append(text, k, length);
      k += length;
    } else {
      result += "\xEF\xBF\xBD";
      ++k;
    }
  }
  return result;
}

// A picture being drawn, and where it goes: the image is made in memory and
// written as a whole file, so that a failed plot leaves no half-written file.
class Picture {
 public:
  Picture(const std::string& path, ImageType type) : path_(path), type_(type) {
    surface_.reset(type == ImageType::Svg
                       ? cairo_svg_surface_create_for_stream(append_bytes, &bytes_, kWidth, kHeight)
                       : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(kWidth),
                                                    static_cast<int>(kHeight)));
    cr_.reset(cairo_create(surface_.get()));
    cairo_set_source_rgb(cr_.get(), 1, 1, 1);
    cairo_paint(cr_.get());
    cairo_select_font_face(cr_.get(), "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
  }
  bool ok() const {
    return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS &&
           cairo_status(cr_.get()) == CAIRO_STATUS_SUCCESS;
  }
  cairo_t* cr() { return cr_.get(); }

  // What went wrong in drawing, as cairo says it.
  std::string failure() const {
    const cairo_status_t status = cairo_surface_status(surface_.get());
    return cairo_status_to_string(status != CAIRO_STATUS_SUCCESS || !cr_ ? status
                                                                         : cairo_status(cr_.get()));
  }

  // Writes the file: tsk's status, after its line when the picture cannot be
  // made or written.
  int finish() {
    if (!ok()) return fail(kModel, "cannot draw " + path_ + ": " + failure());
    cr_.reset();
    const cairo_status_t made =
        type_ == ImageType::Png
            ? cairo_surface_write_to_png_stream(surface_.get(), append_bytes, &bytes_)
            : (cairo_surface_finish(surface_.get()), cairo_surface_status(surface_.get()));
    if (made != CAIRO_STATUS_SUCCESS)
      return fail(kModel, "cannot draw " + path_ + ": " + cairo_status_to_string(made));
    const FileWrite write = write_whole_file(path_.c_str(), bytes_, FileMode::Binary);
    if (!write.written)
      return fail(kDataFile, "cannot write " + path_ + ": " + std::strerror(write.error));
    return kDone;
  }

  // Text with its anchor at (x, y): align 0 left, 0.5 centred, 1 right.
  void text(const std::string& shown, double x, double y, double size, double align,
            bool vertical = false) {
    const std::string s = drawable_text(shown);
    cairo_t* c = cr_.get();
    cairo_save(c);
    cairo_set_font_size(c, size);
    cairo_text_extents_t extents;
    cairo_text_extents(c, s.c_str(), &extents);
    cairo_translate(c, x, y);
    if (vertical) cairo_rotate(c, -M_PI / 2);
    cairo_move_to(c, -extents.width * align - extents.x_bearing, extents.height / 2);
    cairo_set_source_rgb(c, 0.1, 0.1, 0.1);
    cairo_show_text(c, s.c_str());
    cairo_restore(c);
  }

 private:
  std::string path_;
  ImageType type_;
  std::string bytes_;
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface_;
  std::unique_ptr<cairo_t, ContextDeleter> cr_;
};

// About five round values from lo to hi: steps of 1, 2 or 5 times a power of ten.
// A span of a few ulps of its ends has no round steps a double can count (past
// 2^53 a counter no longer moves): it gets its two ends.
std::vector<double> ticks(double lo, double hi) {
  std::vector<double> result;
  const double span = hi - lo;
  if (!(span > 0) || !std::isfinite(span)) return {lo};
  const double raw = span / 5, power = std::pow(10.0, std::floor(std::log10(raw)));
  const double step = raw / power < 1.5 ? power : raw / power < 3.5 ? 2 * power : 5 * power;
  const double first = std::ceil(lo / step);
  if (!(std::fabs(first) < 0x1p52)) return {lo, hi};
  for (int k = 0; k <= 12 && (first + k) * step <= hi + step * 1e-9; ++k) {
    const double value = (first + k) * step;
    result.push_back(std::fabs(value) < step * 1e-9 ? 0.0 : value);
  }
  return result;
}

// What an axis spans for a range: the range itself, or around a single value
// (a range [5 5]) a little on each side, so that the picture has a width.
struct Span {
  double lo, hi;
};
Span axis_span(double lo, double hi) {
  if (hi > lo) return {lo, hi};
  const double half = lo == 0 ? 1 : std::fabs(lo) * 0.05;
  return {lo - half, lo + half};
}

std::string tick_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// The axes of a plot from (x0, y0) to (x1, y1), with ticks and names.
struct Axes {
  double x0, x1, y0, y1;
  double px(double x) const { return kLeft + (x - x0) / (x1 - x0) * (kRight - kLeft); }
  double py(double y) const { return kBottom - (y - y0) / (y1 - y0) * (kBottom - kTop); }

  void draw(Picture& picture, const std::string& title, const std::string& x_name,
            const std::string& y_name) const {
    cairo_t* c = picture.cr();
    cairo_set_source_rgb(c, 0.2, 0.2, 0.2);
    cairo_set_line_width(c, 1);
    cairo_rectangle(c, kLeft, kTop, kRight - kLeft, kBottom - kTop);
    cairo_stroke(c);
    for (const double t : ticks(x0, x1)) {
      cairo_move_to(c, px(t), kBottom);
      cairo_line_to(c, px(t), kBottom + 5);
      cairo_stroke(c);
      picture.text(tick_text(t), px(t), kBottom + 16, 11, 0.5);
    }
    for (const double t : ticks(y0, y1)) {
      cairo_move_to(c, kLeft - 5, py(t));
      cairo_line_to(c, kLeft, py(t));
      cairo_stroke(c);
      picture.text(tick_text(t), kLeft - 8, py(t), 11, 1);
    }
    picture.text(title, (kLeft + kRight) / 2, kTop - 25, 15, 0.5);
    picture.text(x_name, (kLeft + kRight) / 2, kBottom + 42, 13, 0.5);
    picture.text(y_name, kLeft - 55, (kTop + kBottom) / 2, 13, 0.5, true);
  }
};

// Colours of a sequence for curves, and of a scale from low (dark blue) to high (yellow).
void curve_colour(cairo_t* c, std::size_t k) {
  static const double colours[][3] = {{0.12, 0.47, 0.71}, {1.0, 0.5, 0.05},  {0.17, 0.63, 0.17},
                                      {0.84, 0.15, 0.16}, {0.58, 0.4, 0.74}, {0.55, 0.34, 0.29},
                                      {0.89, 0.47, 0.76}, {0.5, 0.5, 0.5}};
  const double* rgb = colours[k % 8];
  cairo_set_source_rgb(c, rgb[0], rgb[1], rgb[2]);
}

// A curve's next point: a line from the last one, or the start of a new
// stretch after a gap (a value that could not be drawn).
void curve_to(cairo_t* c, double px, double py, bool& drawing) {
  if (drawing)
    cairo_line_to(c, px, py);
  else
    cairo_move_to(c, px, py);
  drawing = true;
}

// Entry k of the legend, to the right of the plot: a stroke in the curve's
// colour (already set) and its label.
void legend_entry(Picture& picture, std::size_t k, const std::string& label, double size) {
  cairo_t* c = picture.cr();
  const double y = kTop + 10 + 20 * static_cast<double>(k);
  cairo_move_to(c, kRight + 15, y);
  cairo_line_to(c, kRight + 35, y);
  cairo_stroke(c);
  picture.text(label, kRight + 40, y, size, 0);
}

void scale_colour(cairo_t* c, double t) {
  static const double stops[][3] = {{0.27, 0.0, 0.33},
                                    {0.23, 0.32, 0.55},
                                    {0.13, 0.57, 0.55},
                                    {0.37, 0.79, 0.38},
                                    {0.99, 0.91, 0.14}};
  t = std::min(1.0, std::max(0.0, t)) * 4;
  const int k = std::min(3, static_cast<int>(t));
  const double f = t - k;
  cairo_set_source_rgb(c, stops[k][0] + f * (stops[k + 1][0] - stops[k][0]),
                       stops[k][1] + f * (stops[k + 1][1] - stops[k][1]),
                       stops[k][2] + f * (stops[k + 1][2] - stops[k][2]));
}

// The variable a text names: its number from 1, or its label.
bool find_variable(const std::string& text, const std::vector<std::string>& labels, int& index) {
  for (std::size_t k = 0; k < labels.size(); ++k)
    if (labels[k] == text) {
      index = static_cast<int>(k);
      return true;
    }
  int number = 0;
  if (!parse_int(text, 1, static_cast<int>(labels.size()), number)) return false;
  index = number - 1;
  return true;
}

std::string function_label(const Membership& mf) {
  std::string label = std::string(MF_NAMES[mf.type()]) + "(";
  for (int k = 0; k < mf.n_param(); ++k) label += (k ? ";" : "") + tick_text(mf.read(k));
  return label + ")";
}

void plot_input(Picture& picture, const std::string& name, System& model, const ModelNames& names,
                int i) {
  const Span span = axis_span(model.in_min(i), model.in_max(i));
  const double lo = span.lo, hi = span.hi;
  const Axes axes{lo, hi, 0.0, 1.05};
  cairo_t* c = picture.cr();
  const std::vector<const Membership*> functions = distinct_functions(model, i);
  constexpr int kSamples = 600;
  for (std::size_t k = 0; k < functions.size(); ++k) {
    curve_colour(c, k);
    cairo_set_line_width(c, 2);
    bool drawing = false;
    // NOMF marks an input a rule does not test: it has no values to draw.
    const int samples = functions[k]->type() == NOMF ? -1 : kSamples;
    for (int s = 0; s <= samples; ++s) {
      const double x = lo + (hi - lo) * s / samples;
      const double y = functions[k]->eval(x);
      if (!std::isfinite(y)) {
        drawing = false;
        continue;
      }
      curve_to(c, axes.px(x), axes.py(std::min(1.05, std::max(0.0, y))), drawing);
    }
    cairo_stroke(c);
    legend_entry(picture, k, function_label(*functions[k]) + (samples < 0 ? " (not tested)" : ""),
                 10);
  }
  axes.draw(picture, name + ": membership functions of " + names.inputs[i], names.inputs[i],
            "degree of membership");
}

void plot_surface(Picture& picture, const std::string& name, System& model, const ModelNames& names,
                  int o, int ix, int iy, std::vector<double> point) {
  const Span x_span = axis_span(model.in_min(ix), model.in_max(ix));
  const Span y_span = axis_span(model.in_min(iy), model.in_max(iy));
  const Axes axes{x_span.lo, x_span.hi, y_span.lo, y_span.hi};
  constexpr int kCells = 120;
  std::vector<double> values(kCells * kCells), y(static_cast<std::size_t>(model.outputs()) + 1);
  double lo = INFINITY, hi = -INFINITY;
  for (int a = 0; a < kCells; ++a)
    for (int b = 0; b < kCells; ++b) {
      point[ix] = axes.x0 + (axes.x1 - axes.x0) * (a + 0.5) / kCells;
      point[iy] = axes.y0 + (axes.y1 - axes.y0) * (b + 0.5) / kCells;
      double& v = values[a * kCells + b];
      v = Evaluate(point.data(), y.data(), model) != 0 ? y[o] : NAN;
      if (std::isfinite(v)) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
  // Values that differ only by rounding (consequents all one constant) are a
  // flat surface; it, or one with no finite value, still gets a scale.
  if (!(lo <= hi)) lo = hi = 0;
  if (!(hi - lo > 1e-12 * std::max(std::fabs(lo), std::fabs(hi)))) {
    const Span flat = axis_span(lo, lo);
    lo = flat.lo;
    hi = flat.hi;
  }
  // The cells, a pixel each of a small image that is then painted scaled up
  // over the plotting area, smoothly and without seams (and small in an SVG).
  std::unique_ptr<cairo_surface_t, SurfaceDeleter> cells(
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, kCells, kCells));
  {
    std::unique_ptr<cairo_t, ContextDeleter> cell_cr(cairo_create(cells.get()));
    cairo_t* cc = cell_cr.get();
    cairo_set_antialias(cc, CAIRO_ANTIALIAS_NONE);
    for (int a = 0; a < kCells; ++a)
      for (int b = 0; b < kCells; ++b) {
        const double v = values[a * kCells + b];
        if (std::isfinite(v))
          scale_colour(cc, (v - lo) / (hi - lo));
        else
          cairo_set_source_rgb(cc, 0.8, 0.8, 0.8);
        cairo_rectangle(cc, a, kCells - 1 - b, 1, 1);
        cairo_fill(cc);
      }
  }
  cairo_t* c = picture.cr();
  cairo_save(c);
  cairo_translate(c, kLeft, kTop);
  cairo_scale(c, (kRight - kLeft) / kCells, (kBottom - kTop) / kCells);
  cairo_set_source_surface(c, cells.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(cairo_get_source(c), CAIRO_EXTEND_PAD);
  cairo_rectangle(c, 0, 0, kCells, kCells);
  cairo_fill(c);
  cairo_restore(c);
  // The colour bar, with the output's values.
  const double bar = kRight + 30;
  for (int k = 0; k < 200; ++k) {
    scale_colour(c, k / 199.0);
    cairo_rectangle(c, bar, kBottom - (k + 1) * (kBottom - kTop) / 200, 20,
                    (kBottom - kTop) / 200 + 0.5);
    cairo_fill(c);
  }
  for (const double t : ticks(lo, hi)) {
    const double py = kBottom - (t - lo) / (hi - lo) * (kBottom - kTop);
    picture.text(tick_text(t), bar + 26, py, 11, 0);
  }
  picture.text(names.outputs[o], bar + 10, kTop - 12, 12, 0.5);
  std::string fixed;
  for (std::size_t k = 0; k < point.size(); ++k)
    if (static_cast<int>(k) != ix && static_cast<int>(k) != iy)
      fixed += (fixed.empty() ? ", " : "; ") + names.inputs[k] + " = " + tick_text(point[k]);
  axes.draw(picture, name + ": " + names.outputs[o] + fixed, names.inputs[ix], names.inputs[iy]);
}

// An axis needs a finite range; a reversed one is refused too, as no
// function of the model is drawn the right way round on it.
int check_range(const std::string& name, System& model, const ModelNames& names, int i) {
  const double lo = model.in_min(i), hi = model.in_max(i);
  if (std::isfinite(lo) && std::isfinite(hi) && lo <= hi) return kDone;
  return fail(kModel, "cannot plot " + names.inputs[i] + " of " + name + ": its range [" +
                          tick_text(lo) + " " + tick_text(hi) +
                          "] is not two finite values from low to high");
}

int draw_plot(const Args& args) {
  if (args.positional.size() != 1) return usage("expected MODEL");
  const std::string* out = option(args, "-o");
  const std::string* input = option(args, "--input");
  const std::string* surface = option(args, "--surface");
  if (!out) return usage("-o FILE is required: a .png or .svg file");
  const bool svg = ends_with_ascii(*out, ".svg");
  if (!svg && !ends_with_ascii(*out, ".png"))
    return usage("-o " + *out + ": the file name must end in .png or .svg");
  if ((input != nullptr) == (surface != nullptr))
    return usage("give --input I, or --surface O with --x I and --y J");
  const std::string* x_text = option(args, "--x");
  const std::string* y_text = option(args, "--y");
  const std::string* at_text = option(args, "--at");
  if (input && (x_text || y_text || at_text)) return usage("--x, --y and --at belong to --surface");
  if (surface && (!x_text || !y_text)) return usage("--surface needs --x I and --y J");

  const std::string& name = args.positional[0];
  System model;
  ModelNames names;
  if (const int status = load_model(name, model, &names)) return status;
  Picture picture(*out, svg ? ImageType::Svg : ImageType::Png);
  if (!picture.ok()) return fail(kModel, "cannot make a picture");
  if (input) {
    int i = 0;
    if (!find_variable(*input, names.inputs, i))
      return usage("--input " + *input + ": " + name + " has no such input (a name, or 1 to " +
                   std::to_string(model.inputs()) + ")");
    if (const int status = check_range(name, model, names, i)) return status;
    plot_input(picture, name, model, names, i);
  } else {
    int o = 0, ix = 0, iy = 0;
    if (!find_variable(*surface, names.outputs, o))
      return usage("--surface " + *surface + ": " + name + " has no such output (a name, or 1 to " +
                   std::to_string(model.outputs()) + ")");
    if (!find_variable(*x_text, names.inputs, ix) || !find_variable(*y_text, names.inputs, iy))
      return usage(name + " has no input " +
                   (find_variable(*x_text, names.inputs, ix) ? *y_text : *x_text) +
                   " (a name, or 1 to " + std::to_string(model.inputs()) + ")");
    if (ix == iy) return usage("--x and --y name the same input");
    if (const int status = check_range(name, model, names, ix)) return status;
    if (const int status = check_range(name, model, names, iy)) return status;
    if (model.inputs() < model.outputs())
      return fail(kModel, name + " cannot be evaluated: it has " +
                              count_of(model.inputs(), "input") + ", fewer than its " +
                              count_of(model.outputs(), "output"));
    // The other inputs at the middle of their ranges, or at the values of --at.
    std::vector<double> point;
    for (int k = 0; k < model.inputs(); ++k)
      point.push_back((model.in_min(k) + model.in_max(k)) / 2);
    if (at_text) {
      Matrix at;
      if (!parse_matrix(*at_text, at) || at.values.size() != point.size())
        return usage("--at " + *at_text + ": " + count_of(point.size(), "value") +
                     " expected, one per input (those of --x and --y are not used)");
      point = at.values;
    }
    plot_surface(picture, name, model, names, o, ix, iy, point);
  }
  return picture.finish();
}

}  // namespace

int run_plot(const Args& args) {
  const int status = draw_plot(args);
  // cairo and fontconfig keep caches of fonts for the life of the process;
  // they are let go here, every picture being gone, so that a leak checker
  // sees only what tsk itself holds.
  cairo_debug_reset_static_data();
  FcFini();
  return status;
}

int plot_series(const std::string& path, const std::string& title, const std::string& x_name,
                const std::vector<double>& x, const std::vector<Series>& series) {
  const bool svg = ends_with_ascii(path, ".svg");
  if (!svg && !ends_with_ascii(path, ".png"))
    return usage(path + ": the picture's name must end in .png or .svg");
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (const Series& one : series)
    for (const double v : one.values)
      if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
  if (!(lo <= hi)) lo = 0, hi = 1;
  const double pad = hi > lo ? 0.05 * (hi - lo) : 0.0;
  const Span across = axis_span(x.empty() ? 0.0 : x.front(), x.empty() ? 0.0 : x.back());
  const Span up = axis_span(lo - pad, hi + pad);
  const Axes axes{across.lo, across.hi, up.lo, up.hi};
  int status;
  {
    Picture picture(path, svg ? ImageType::Svg : ImageType::Png);
    cairo_t* c = picture.cr();
    for (std::size_t k = 0; k < series.size(); ++k) {
      curve_colour(c, k);
      cairo_set_line_width(c, 2);
      bool drawing = false;
      for (std::size_t p = 0; p < x.size() && p < series[k].values.size(); ++p) {
        const double v = series[k].values[p];
        if (!std::isfinite(v) || !std::isfinite(x[p])) {
          drawing = false;
          continue;
        }
        curve_to(c, axes.px(x[p]), axes.py(v), drawing);
      }
      cairo_stroke(c);
      legend_entry(picture, k, series[k].name, 11);
    }
    axes.draw(picture, title, x_name, "");
    status = picture.finish();
  }
  cairo_debug_reset_static_data();
  FcFini();
  return status;
}

#endif

}  // namespace cli
