// tsk fit: a model from a table of data (api/fit.h), written as FIS or TXT,
// with a progress line on a terminal, a summary, and the training curve
// drawn with cairo when asked.
#include "api/fit.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "algorithms/ascii.h"
#include "algorithms/number_text.h"
#include "algorithms/whole_file.h"
#include "cli/args.h"
#include "cli/files.h"
#include "cli/messages.h"
#include "cli/models.h"
#include "cli/verbs.h"

#ifdef TSK_HAVE_CAIRO
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#endif

namespace cli {

namespace {

// A table read from a file: rows of numbers, and the names of a header row.
struct DataTable {
  // Empty when the file has no header row, else one name per column.
  std::vector<std::string> names;
  std::vector<double> values;  // row after row
  std::size_t rows = 0;
  // Set by the first row accepted, header or data; 0 until then, which tells read_table that no
  // width is fixed yet.
  std::size_t columns = 0;
};

// Two commas in a row leave an empty field between them, so that a missing value is noticed and
// the later columns do not shift: "1,,2" gives "1", "" and "2". A comma at the end of the line
// adds no field: "1,2," gives two.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  bool comma = false;  // the last separator was a comma or semicolon
  auto end_field = [&](bool by_comma) {
    if (!field.empty() || by_comma || comma) fields.push_back(field);
    field.clear();
  };
  for (char c : line) {
    if (c == ',' || c == ';') {
      end_field(true);
      comma = true;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      // A blank ends a field only when one is open, so runs of blanks, or a blank after a comma,
      // add nothing. Counting '\r' as a blank drops the CR of a CRLF line end.
      if (!field.empty()) {
        fields.push_back(field);
        field.clear();
        comma = false;
      }
    } else {
      field += c;
      if (field.size() == 1) comma = false;
    }
  }
  if (!field.empty()) fields.push_back(field);
  return fields;
}

// Reads path: values separated by commas, semicolons, blanks or TABs, blank
// lines and lines starting with # skipped, an optional first row of names.
// false, with error set, for a file that cannot be read or a malformed row.
bool read_table(const std::string& path, DataTable& table, std::string& error) {
  UniqueFile file(std::fopen(path.c_str(), "r"));
  if (!file) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::string line;
  std::size_t number = 0;
  bool first = true;
  // Handles the line gathered so far; shared by the loop and by a last line without a line end. It
  // returns true for skipped lines too, and leaves first set over them, so a header may follow
  // comments.
  auto take = [&]() {
    std::vector<std::string> const fields = fields_of(line);
    if (fields.empty() || fields[0][0] == '#') return true;
    std::vector<double> row;
    // The first row is a header as long as none of its fields reads as a number: "x y z" is a
    // header and "1 2 3" is data. "x 2 3" is neither, which shows after the loop as 2 numbers for
    // 3 fields.
    bool names = first;
    for (const std::string& f : fields) {
      double v;
      if (parse_real(f, v)) {
        names = false;
        row.push_back(v);
      } else if (!first) {
        error = path + ", line " + std::to_string(number) + ": '" + f + "' is not a number";
        return false;
      }
    }
    if (first && !names && row.size() != fields.size()) {
      error = path + ", line " + std::to_string(number) +
              ": a header row must hold names only, and a data row numbers only";
      return false;
    }
    std::size_t const width = names ? fields.size() : row.size();
    // A header fixes the width as well, so data rows must have as many values as there are names.
    if (table.columns == 0) {
      table.columns = width;
    } else if (width != table.columns) {
      error = path + ", line " + std::to_string(number) + ": " + std::to_string(width) +
              " values where the rows before have " + std::to_string(table.columns);
      return false;
    }
    first = false;
    if (names) {
      table.names = fields;
    } else {
      table.values.insert(table.values.end(), row.begin(), row.end());
      ++table.rows;
    }
    return true;
  };
  int c;
  while ((c = std::fgetc(file.get())) != EOF) {
    if (c == '\n') {
      ++number;
      if (!take()) return false;
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  // fgetc returns EOF for a read error as well as for the end. This is checked before the last
  // line is taken, so that a line cut short by an error is not used as data.
  if (std::ferror(file.get())) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  // When the file ends in a line end, line is empty here and no row is added.
  ++number;
  if (!line.empty() && !take()) return false;
  // A header alone is refused too, so a table returned with true has at least one row.
  if (table.rows == 0) {
    error = path + ": no rows of data";
    return false;
  }
  return true;
}

// The inputs and outputs of a table whose last `outputs` columns are outputs.
struct Split {
  std::vector<double> x, y;
  tskfuzzy::DataView view;
};

// Needs outputs to be less than the number of columns, which run_fit checks first. With 5 columns
// and 2 outputs, each row gives 3 values to x and 2 to y.
Split split(const DataTable& t, int outputs) {
  Split s;
  int const inputs = static_cast<int>(t.columns) - outputs;
  for (std::size_t i = 0; i < t.rows; ++i) {
    const double* row = &t.values[i * t.columns];
    s.x.insert(s.x.end(), row, row + inputs);
    s.y.insert(s.y.end(), row + inputs, row + t.columns);
  }
  // The view points into the buffers of s.x and s.y. Moving a Split keeps those buffers, but the
  // view of a copy would still point at the vectors of the original. The vectors must not grow
  // after this line.
  s.view = tskfuzzy::DataView{s.x.data(), s.y.data(), t.rows, inputs, outputs};
  return s;
}

// An error as the summary and the progress line show it: 6 significant digits.
std::string shown(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", v);
  return text;
}

#ifdef TSK_HAVE_CAIRO

// Called by cairo for each piece of the picture it writes; closure is the string that collects
// them.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The training curve, RMSE on a log scale against the epoch, into a PNG or
// SVG file; kDone or the status of the line printed.
int draw_curve(const std::string& path, const std::vector<tskfuzzy::Epoch>& history, int best) {
  // The edges of the plot frame within the picture; the margins around it hold the labels. y grows
  // downwards, so kBottom is the larger of the two.
  constexpr double kWidth = 720, kHeight = 440, kLeft = 80, kRight = 690, kTop = 40, kBottom = 380;
  bool const svg = ends_with_ascii(path, ".svg");
  // The picture is built in memory and reaches the disk only once it is complete. The SVG surface
  // writes here until it is finished, so bytes must outlive it.
  std::string bytes;
  cairo_surface_t* surface =
      svg ? cairo_svg_surface_create_for_stream(append_bytes, &bytes, kWidth, kHeight)
          : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(kWidth),
                                       static_cast<int>(kHeight));
  cairo_t* c = cairo_create(surface);
  cairo_set_source_rgb(c, 1, 1, 1);
  cairo_paint(c);
  // The range starts inside out, so the first usable value sets both ends. Zero, negative,
  // infinite and NaN errors have no place on a log scale and are passed over.
  double lo = INFINITY, hi = -INFINITY;
  for (const tskfuzzy::Epoch& e : history)
    for (double v : {e.training, e.checking})
      if (v > 0 && std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
  // One distinct value, or none, gives no range. A single value is set inside one: 0.5 gives 0.25
  // to 1. With none, lo is still infinite and the range becomes 0.001 to 0.004.
  if (!(lo < hi)) {
    lo = std::isfinite(lo) && lo > 0 ? lo / 2 : 1e-3;
    hi = lo * 4;
  }
  // The axis runs between whole powers of 10: errors from 0.03 to 0.5 give the exponents -2 to 0.
  double const llo = std::floor(std::log10(lo)), lhi = std::ceil(std::log10(hi));
  // At least 1, since px divides by it and a history may end at epoch 0. history must not be
  // empty.
  double const last = std::max(1, history.back().epoch);
  auto px = [&](double epoch) { return kLeft + (kRight - kLeft) * epoch / last; };
  // On an axis from 0.01 to 1, the value 0.1 lies halfway: 380 - 340 * 1 / 2 = 210. The max keeps
  // the divisor from being 0.
  auto py = [&](double v) {
    return kBottom - (kBottom - kTop) * (std::log10(v) - llo) / std::max(lhi - llo, 1.0);
  };
  // align is the share of the text's width that lies before x: 0 starts it there, 0.5 centres it,
  // 1 ends it there. The save and restore keep the font size, colour and rotation set here from
  // leaking into the lines drawn next.
  auto text = [&](const std::string& s, double x, double y, double align, bool vertical) {
    cairo_text_extents_t extents;
    cairo_save(c);
    cairo_set_font_size(c, 13);
    cairo_text_extents(c, s.c_str(), &extents);
    cairo_translate(c, x, y);
    if (vertical) cairo_rotate(c, -M_PI / 2);
    cairo_move_to(c, -extents.width * align - extents.x_bearing, extents.height / 2);
    cairo_set_source_rgb(c, 0.1, 0.1, 0.1);
    cairo_show_text(c, s.c_str());
    cairo_restore(c);
  };
  cairo_select_font_face(c, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_source_rgb(c, 0.2, 0.2, 0.2);
  cairo_set_line_width(c, 1);
  cairo_rectangle(c, kLeft, kTop, kRight - kLeft, kBottom - kTop);
  cairo_stroke(c);
  for (double p = llo; p <= lhi; ++p) {
    cairo_move_to(c, kLeft - 5, py(std::pow(10, p)));
    cairo_line_to(c, kLeft, py(std::pow(10, p)));
    cairo_stroke(c);
    text(shortest_text(std::pow(10, p)), kLeft - 8, py(std::pow(10, p)), 1, false);
  }
  // Ticks at multiples of 1, 2 or 5 times a power of 10, about five of them.
  double tick = std::pow(10, std::floor(std::log10(last / 5)));
  // Tick is now the power of 10 that fits between 5 and 50 times into last. For 300 epochs it is
  // 10, which would give 30 steps, so it becomes 50 and the labels are 0, 50, up to 300.
  if (last / tick > 25)
    tick *= 5;
  else if (last / tick > 10)
    tick *= 2;
  // Epochs are whole numbers, so a short run must not get ticks at fractions: for last = 1 the
  // step would be 0.1.
  tick = std::max(tick, 1.0);
  for (double epoch = 0; epoch <= last; epoch += tick) {
    cairo_move_to(c, px(epoch), kBottom);
    cairo_line_to(c, px(epoch), kBottom + 5);
    cairo_stroke(c);
    text(shortest_text(epoch), px(epoch), kBottom + 16, 0.5, false);
  }
  text("epoch", (kLeft + kRight) / 2, kBottom + 40, 0.5, false);
  text("RMSE", 25, (kTop + kBottom) / 2, 0.5, true);
  const double colours[2][3] = {{0.12, 0.38, 0.72}, {0.85, 0.33, 0.10}};
  for (int which = 0; which < 2; ++which) {
    bool started = false;
    cairo_set_source_rgb(c, colours[which][0], colours[which][1], colours[which][2]);
    cairo_set_line_width(c, 2);
    for (const tskfuzzy::Epoch& e : history) {
      double const v = which == 0 ? e.training : e.checking;
      // A point that cannot be shown is skipped without ending the line, which then joins its
      // neighbours directly.
      if (!(v > 0) || !std::isfinite(v)) continue;
      if (started) {
        cairo_line_to(c, px(e.epoch), py(v));
      } else {
        cairo_move_to(c, px(e.epoch), py(v));
      }
      started = true;
    }
    cairo_stroke(c);
    // The legend lists a curve only if it has a point, so a run without usable checking errors
    // shows "training" alone.
    if (started) {
      cairo_move_to(c, kRight - 150, kTop + 18 + 18 * which);
      cairo_line_to(c, kRight - 125, kTop + 18 + 18 * which);
      cairo_stroke(c);
      text(which == 0 ? "training" : "checking", kRight - 118, kTop + 18 + 18 * which, 0, false);
    }
  }
  cairo_set_source_rgb(c, 0.5, 0.5, 0.5);
  cairo_set_line_width(c, 1);
  double const dash = 4;
  cairo_set_dash(c, &dash, 1, 0);
  // A dashed upright line marks the best epoch; it comes last, so it lies over the curves.
  cairo_move_to(c, px(best), kTop);
  cairo_line_to(c, px(best), kBottom);
  cairo_stroke(c);
  text("best", px(best) + 4, kTop + 8, 0, false);
  cairo_destroy(c);
  // Finishing the SVG surface pushes its remaining output into bytes, and only then does its
  // status tell whether all went well. The PNG is encoded in one go by the other call.
  cairo_status_t const made =
      svg ? (cairo_surface_finish(surface), cairo_surface_status(surface))
          : cairo_surface_write_to_png_stream(surface, append_bytes, &bytes);
  cairo_surface_destroy(surface);
  // cairo's and fontconfig's caches let go, as tsk plot does, so that a
  // leak checker sees nothing left.
  cairo_debug_reset_static_data();
  FcFini();
  if (made != CAIRO_STATUS_SUCCESS)
    return fail(kDataFile, "cannot draw " + path + ": " + cairo_status_to_string(made));
  FileWrite const write = write_whole_file(path.c_str(), bytes, FileMode::Binary);
  if (!write.written)
    return fail(kDataFile, "cannot write " + path + ": " + std::strerror(write.error));
  return kDone;
}

#endif

// An option not given passes and leaves value at its default. Since false therefore means that
// text is not null, callers may dereference it in their message.
bool parse_positive(const std::string* text, double& value) {
  return text == nullptr || (parse_real(*text, value) && value > 0 && std::isfinite(value));
}

}  // namespace

int run_fit(const Args& args) {
  if (args.positional.size() != 1) return usage("expected DATA");
  const std::string* out = option(args, "-o");
  if (out == nullptr)
    return usage("-o MODEL is needed: the .fis, .txt, .fll or .fcl file to write");
  // Everything on the command line is checked before the data is read, so that a typing error does
  // not surface only after a long fit.
  if (format_of(*out) == Format::None)
    return usage("-o " + *out + ": the file name must end in .fis, .txt, .fll or .fcl");
  const std::string* curve = option(args, "--curve");
#ifdef TSK_HAVE_CAIRO
  if (curve && !ends_with_ascii(*curve, ".png") && !ends_with_ascii(*curve, ".svg"))
    return usage("--curve " + *curve + ": the picture must end in .png or .svg");
#else
  if (curve)
    return fail(kUsage, "fit: this tsk was built without plotting (cairo): leave out --curve");
#endif

  tskfuzzy::FitOptions options;
  int outputs = 1;
  if (const std::string* t = option(args, "--outputs"); t && !parse_int(*t, 1, 1000000, outputs))
    return usage("--outputs " + *t + ": not a whole number of at least 1");
  if (const std::string* t = option(args, "--structure")) {
    if (*t == "grid") {
      options.structure = tskfuzzy::Structure::Grid;
    } else if (*t == "subtractive") {
      options.structure = tskfuzzy::Structure::Subtractive;
    } else if (*t == "cmeans") {
      options.structure = tskfuzzy::Structure::CMeans;
    } else {
      return usage("--structure " + *t + ": grid, subtractive or cmeans");
    }
  }
  if (const std::string* t = option(args, "--functions")) {
    Matrix m;
    if (!parse_matrix(*t, m) || m.values.empty())
      return usage("--functions " + *t + ": a number per input, or one for all");
    options.functions.clear();
    for (double v : m.values) {
      // Written as a negated condition so that NaN, which fails every comparison, is refused as
      // well. The range test also makes the cast to int below well defined.
      if (!(v >= 1 && v <= 1000 && v == std::floor(v)))
        return usage("--functions " + *t + ": whole numbers from 1 to 1000");
      options.functions.push_back(static_cast<int>(v));
    }
    // A count of functions per input implies a grid, unless a structure is named.
    if (!option(args, "--structure")) options.structure = tskfuzzy::Structure::Grid;
  }
  if (const std::string* t = option(args, "--type")) {
    std::string name;
    // Upper case by hand for ASCII letters only, so the result does not depend on the locale.
    for (char ch : *t) name += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
    if (name == "GBELLMF") name = "BELLMF";
    int found = -1;
    // The position in MF_NAMES is the value of the type, hence the cast below. Entry 0 is not
    // offered as a choice.
    for (int k = 1; k < MF_TYPE_COUNT; ++k)
      if (name == MF_NAMES[k]) found = k;
    if (found < 0)
      return usage("--type " + *t + ": gaussmf, bellmf, gauss2mf, trimf, trapmf or pimf");
    options.type = static_cast<TYPE_MF>(found);
  }
  if (!parse_positive(option(args, "--radius"), options.radius))
    return usage("--radius " + *option(args, "--radius") + ": a positive number");
  if (const std::string* t = option(args, "--clusters")) {
    if (!parse_int(*t, 1, 100000, options.clusters))
      return usage("--clusters " + *t + ": a whole number of at least 1");
    // Likewise, a number of clusters without a named structure selects c-means.
    if (!option(args, "--structure")) options.structure = tskfuzzy::Structure::CMeans;
  }
  if (const std::string* t = option(args, "--exponent");
      t && !(parse_real(*t, options.exponent) && options.exponent > 1))
    return usage("--exponent " + *t + ": a number above 1");
  if (has_switch(args, "--per-output")) options.shared = false;
  if (has_switch(args, "--local")) options.least_squares = tskfuzzy::LeastSquares::Local;
  if (const std::string* t = option(args, "--ridge");
      t && !(parse_real(*t, options.ridge) && options.ridge >= 0))
    return usage("--ridge " + *t + ": a number of at least 0");
  // Printed in the summary. Without --tuning the options keep the library's default, so this name
  // has to agree with it.
  std::string tuning_name = "lm";
  if (const std::string* t = option(args, "--tuning")) {
    tuning_name = *t;
    if (*t == "hybrid") {
      options.tuning = tskfuzzy::Tuning::Hybrid;
    } else if (*t == "lm") {
      options.tuning = tskfuzzy::Tuning::LevenbergMarquardt;
    } else if (*t == "lm-all") {
      // Same method as lm; all_parameters is the only difference.
      options.tuning = tskfuzzy::Tuning::LevenbergMarquardt;
      options.all_parameters = true;
    } else if (*t == "none") {
      options.tuning = tskfuzzy::Tuning::None;
    } else {
      return usage("--tuning " + *t + ": lm, lm-all, hybrid or none");
    }
  }
  if (const std::string* t = option(args, "--epochs");
      t && !parse_int(*t, 0, 100000000, options.epochs))
    return usage("--epochs " + *t + ": a whole number of at least 0");
  if (!parse_positive(option(args, "--step"), options.step))
    return usage("--step " + *option(args, "--step") + ": a positive number");
  if (const std::string* t = option(args, "--patience");
      t && !parse_int(*t, 0, 100000000, options.patience))
    return usage("--patience " + *t + ": a whole number of at least 0 (0: never stop early)");
  int threads = 0;
  if (const std::string* t = option(args, "--threads"); t && !parse_int(*t, 0, 4096, threads))
    return usage("--threads " + *t + ": a whole number from 0 (all) to 4096");
  options.threads = static_cast<unsigned>(threads);
  // Read as int because parse_int works in int, which is why the limit is 2147483647; the
  // conversion to unsigned then loses nothing.
  int seed = 1;
  if (const std::string* t = option(args, "--seed"); t && !parse_int(*t, 0, 2147483647, seed))
    return usage("--seed " + *t + ": a whole number of at least 0");
  options.seed = static_cast<unsigned>(seed);

  std::string error;
  DataTable train, check;
  if (!read_table(args.positional[0], train, error)) return fail(kDataFile, error);
  // At least one column must remain as an input: with --outputs 2, a table needs 3 columns or
  // more.
  if (static_cast<int>(train.columns) <= outputs)
    return fail(kDataFile, args.positional[0] + ": " + std::to_string(train.columns) +
                               " columns leave no input beside " + count_of(outputs, "output"));
  const std::string* check_path = option(args, "--check");
  if (check_path) {
    if (!read_table(*check_path, check, error)) return fail(kDataFile, error);
    if (check.columns != train.columns)
      return fail(kDataFile, *check_path + ": " + std::to_string(check.columns) + " columns; " +
                                 args.positional[0] + " has " + std::to_string(train.columns));
  }
  // These own the numbers that the views point to, so they must live until fit() has returned.
  Split const training = split(train, outputs);
  Split const checking = check_path ? split(check, outputs) : Split();
  int const inputs = training.view.inputs;
  // The names come from the training table alone; a header in the checking table is read but not
  // used. The first columns name the inputs, the rest the outputs.
  if (!train.names.empty()) {
    for (int k = 0; k < inputs; ++k) options.description.inputs.push_back({train.names[k], {}});
    for (int o = 0; o < outputs; ++o)
      options.description.outputs.push_back({train.names[inputs + o], {}});
  }

  bool const terminal = stderr_is_terminal();
  auto const started = std::chrono::steady_clock::now();
  auto last_shown = started;
  if (terminal) {
    options.progress = [&](int epoch, double training_error, double checking_error) {
      auto const now = std::chrono::steady_clock::now();
      // At most one update in 100 ms, so that fast epochs do not spend their time on the terminal;
      // epoch 0 is shown in any case.
      if (epoch != 0 && now - last_shown < std::chrono::milliseconds(100)) return;
      last_shown = now;
      std::string line = "\repoch " + std::to_string(epoch) + "/" + std::to_string(options.epochs) +
                         "  training " + shown(training_error);
      if (check_path) line += "  checking " + shown(checking_error);
      // Each update returns to the start of the line and writes over the last one; the blanks
      // cover what a slightly longer text left behind.
      line += "   ";
      std::fputs(line.c_str(), stderr);
      std::fflush(stderr);
    };
  }
  tskfuzzy::FitResult result;
  try {
    result = tskfuzzy::fit(training.view, options, check_path ? &checking.view : nullptr);
  } catch (const tskfuzzy::Error& e) {
    // Leaves the progress line, so that the error message starts on a line of its own.
    if (terminal) std::fputs("\n", stderr);
    return fail(e.kind() == tskfuzzy::ErrorKind::Usage ? kUsage : kDataFile, e.what());
  }
  if (terminal) {
    double const seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The 40 blanks wipe the rest of the last progress line.
    std::fprintf(stderr, "\rdone in %.3g s%40s\n", seconds, "");
  }
  // The model is written before the summary and the curve, so a picture that fails does not cost
  // the fitted model.
  if (const int status = write_model(result.model, *out)) return status;
  const tskfuzzy::Model& model = result.model;
  // The number of rules is given only when it is the same for all outputs: two outputs with 5
  // rules each read "5 rules per output", while 5 and 7 read "rules per output".
  std::string rules = count_of(static_cast<std::size_t>(model.rules(0)), "rule");
  for (int o = 1; o < model.outputs(); ++o)
    if (model.rules(o) != model.rules(0)) rules = "rules";
  std::printf("Model: %s, %s, %s\n", count_of(inputs, "input").c_str(),
              count_of(outputs, "output").c_str(),
              outputs == 1 ? rules.c_str() : (rules + " per output").c_str());
  // The history has one entry more than the epochs reported: 11 entries are 10 epochs. It must
  // hold at least one, or the subtraction would wrap.
  std::printf("Tuning: %s, %s, best at epoch %d\n", tuning_name.c_str(),
              count_of(result.history.size() - 1, "epoch").c_str(), result.best_epoch);
  std::printf("Training RMSE: %s\n", shown(result.training).c_str());
  if (check_path) std::printf("Checking RMSE: %s\n", shown(result.checking).c_str());
  std::printf("Written: %s\n", out->c_str());
#ifdef TSK_HAVE_CAIRO
  // The status of the drawing becomes that of the verb, even though the model is already written.
  if (curve) return draw_curve(*curve, result.history, result.best_epoch);
#endif
  return kDone;
}

}  // namespace cli
