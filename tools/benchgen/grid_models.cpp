// Grid-shaped benchmark models: description, library model and FIS structure.
#include "grid_models.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include "matlab/fis_fields.h"
#include "matlab/fis_files.h"
#include "matlab/mx_array.h"
#include "mex.h"

namespace {

// splitmix64: a small, well-mixed generator whose sequence is the same on
// every platform (the standard distributions are not).
class Sequence {
 public:
  // The seed is the starting state itself; next advances it before mixing, so equal seeds give
  // equal sequences.
  explicit Sequence(std::uint64_t seed) : state(seed) {}
  std::uint64_t next() {
    // Only this addition changes the state, wrapping modulo 2^64 as unsigned arithmetic does. The
    // mixing below works on the copy z and is not fed back.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi), from the top 53 bits.
  double uniform(double lo, double hi) {
    // The shift leaves 53 bits, which a double holds exactly, so unit is a multiple of 2^-53 below
    // 1. A shifted value of 2^52 gives 0.5, and uniform(-1, 1) then returns 0.
    double const unit = static_cast<double>(next() >> 11) * 0x1.0p-53;
    return lo + (hi - lo) * unit;
  }

 private:
  std::uint64_t state;
};

// unique_ptr calls this only for a non-null file, so a failed fopen needs no special case.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

// The table is built on the first call and lives until the program ends, so references and
// pointers into it stay valid. Each entry gives name, functions per input, outputs, mixed and
// seed; changing a seed changes that model's coefficients.
std::vector<GridModelSpec> const& grid_model_specs() {
  static std::vector<GridModelSpec> const specs = {
      {"M1", {3, 3}, 1, false, 11},
      {"M2", {3, 3, 3, 3}, 2, false, 12},
      {"M3", {4, 4, 4, 4, 4, 4}, 1, true, 13},
      {"M4", {4, 4, 4, 4, 4, 4, 5}, 1, true, 14},
      {"Grid16k", {4, 4, 4, 4, 4, 4, 4}, 1, true, 17},
      {"Grid100k", {10, 10, 10, 10, 10}, 1, true, 15},
      {"Grid1M", {10, 10, 10, 10, 10, 10}, 1, true, 16},
  };
  return specs;
}

// The name must match exactly, case included.
GridModelSpec const* find_grid_model_spec(std::string const& name) {
  for (GridModelSpec const& spec : grid_model_specs())
    if (spec.name == name) return &spec;
  return nullptr;
}

GridModel make_grid_model(GridModelSpec const& spec) {
  GridModel model;
  model.name = spec.name;
  model.inputs = static_cast<int>(spec.functions.size());
  model.outputs = spec.outputs;
  model.rules_per_output = 1;
  for (int i = 0; i < model.inputs; ++i) {
    // Input i (from 0) ranges over [-(i+1), 2(i+1)-1]; its functions sit at
    // evenly spaced centres from one end to the other, neighbours overlapping.
    double const lo = -(i + 1.0), hi = 2.0 * (i + 1) - 1.0;
    int const count = spec.functions[i];
    // A single function would divide by zero, so it takes the whole range as its spacing. With
    // three functions on input 0, the range [-1, 1] gives spacing 1 and centres -1, 0 and 1.
    double const spacing = count > 1 ? (hi - lo) / (count - 1) : hi - lo;
    model.in_min.push_back(lo);
    model.in_max.push_back(hi);
    std::vector<GridFunction> row;
    for (int f = 0; f < count; ++f) {
      // In a mixed model the type alternates with f + i, so input 0 starts with a Gaussian and
      // input 1 with a triangle. A triangle reaches zero at its neighbours' centres; a Gaussian's
      // sigma is half the spacing, and its third parameter is mere padding.
      double const c = lo + f * spacing;
      if (spec.mixed && (f + i) % 2 == 1)
        row.push_back({TRIMF, {c - spacing, c, c + spacing}});
      else
        row.push_back({GAUSSMF, {spacing / 2, c, 0.0}});
    }
    model.functions.push_back(row);
    model.rules_per_output *= count;
  }
  // One sequence serves all outputs in turn, so the order of the loops below fixes which
  // coefficient gets which number.
  Sequence random(spec.seed);
  // Counts like an odometer. After the last combination every digit has wrapped to 0, so the next
  // output starts afresh without a reset.
  std::vector<int> index(model.inputs, 0);
  for (int o = 0; o < model.outputs; ++o) {
    // Every combination, the last input's index running fastest.
    for (int r = 0; r < model.rules_per_output; ++r) {
      model.antecedents.insert(model.antecedents.end(), index.begin(), index.end());
      // Adds one to the last index and carries to the left while a digit overflows: with three
      // functions per input, {0, 2} becomes {1, 0}.
      for (int k = model.inputs - 1; k >= 0; --k) {
        if (++index[k] < spec.functions[k]) break;
        index[k] = 0;
      }
      // Draws inputs + 1 numbers, the last of them being the constant term a0.
      for (int p = 0; p <= model.inputs; ++p)
        model.coefficients.push_back(random.uniform(-1.0, 1.0));
    }
  }
  return model;
}

System grid_system(GridModel const& model) {
  std::vector<int> counts(model.outputs, model.rules_per_output);
  System system(model.inputs, model.outputs, counts.data());
  std::vector<double> in_min = model.in_min, in_max = model.in_max;
  // The same output range that grid_fis writes; the two must agree for the file to read back as
  // this model.
  std::vector<double> out_min(model.outputs, -1.0), out_max(model.outputs, 1.0);
  system.in_min(in_min.data());
  system.in_max(in_max.data());
  system.out_min(out_min.data());
  system.out_max(out_max.data());
  int const n = model.inputs;
  // One rule object is refilled for every rule: each pass sets every input's function and all n +
  // 1 coefficients, so nothing carries over from the previous one.
  Rule rule(n);
  for (int o = 0; o < model.outputs; ++o)
    for (int r = 0; r < model.rules_per_output; ++r) {
      // The rule's position in the flat arrays, output by output: in M2, rule 0 of output 1 is at
      // 81. The cast comes first so that the product is computed in size_t.
      std::size_t const at = static_cast<std::size_t>(o) * model.rules_per_output + r;
      for (int i = 0; i < n; ++i) {
        GridFunction const& f = model.functions[i][model.antecedents[at * n + i]];
        // The type is set before the function is fetched, because the edits below depend on that
        // type's parameters.
        rule.change_function(f.type, i);
        Membership* mf = rule.read_function(i);
        if (f.type == GAUSSMF) {
          // The library takes the centre first and the FIS order has sigma first, so the two are
          // swapped. The width becomes sigma * sqrt(2) because exp(-(x-c)^2 / (2 sigma^2)) equals
          // exp(-((x-c) / (sigma sqrt(2)))^2); a sigma of 0.5 gives about 0.7071.
          mf->edit(0, f.params[1]);
          mf->edit(1, f.params[0] * std::sqrt(2.0));
        } else {
          for (int p = 0; p < 3; ++p) mf->edit(p, f.params[p]);
        }
      }
      double const* a = &model.coefficients[at * (n + 1)];
      // The constant is last in the FIS order but first in the library's, so a[n] goes to slot 0
      // and the others move up by one: [a1 a2 a0] fills slots 1, 2 and 0.
      rule.write_TSK(a[n], 0);
      for (int i = 0; i < n; ++i) rule.write_TSK(a[i], i + 1);
      system.write_Rule(rule, r, o);
    }
  return system;
}

namespace {

MxArrayPtr text_value(const std::string& text) { return MxArrayPtr(mxCreateString(text.c_str())); }

// Null when the array cannot be made; set then turns that into false.
MxArrayPtr row_value(const double* values, std::size_t count) {
  MxArrayPtr row(mxCreateDoubleMatrix(1, count, mxREAL));
  if (row && count > 0) std::copy(values, values + count, mxGetPr(row.get()));
  return row;
}

// Sets field name of element index of the structure; false when the value
// could not be made.
bool set(mxArray* structure, std::size_t index, const char* name, MxArrayPtr value) {
  if (!value) return false;
  // The structure takes over the array itself, not a copy, so the pointer must give up ownership
  // or the value would be freed twice.
  mxSetField(structure, index, name, value.release());
  return true;
}

// The model as a FIS structure whose inputs each hold their grid's functions
// once, every rule naming one of them per input; null when it cannot be made.
MxArrayPtr grid_fis(const GridModel& model) {
  const int n = model.inputs;
  const std::size_t rules = static_cast<std::size_t>(model.outputs) * model.rules_per_output;
  MxArrayPtr fis = create_fis_structure();
  MxArrayPtr inputs = create_struct_array(1, n, kVariableFields);
  MxArrayPtr outputs = create_struct_array(1, model.outputs, kVariableFields);
  MxArrayPtr rule_list = create_struct_array(1, rules, kRuleFields);
  if (!fis || !inputs || !outputs || !rule_list) return nullptr;
  // From here on made carries the first failure forward: the && chains and loop conditions skip
  // the remaining work, and the check at the end returns null.
  bool made = set(fis.get(), 0, "name", text_value(model.name)) &&
              set(fis.get(), 0, "type", text_value("sugeno")) &&
              set(fis.get(), 0, "andMethod", text_value("prod")) &&
              set(fis.get(), 0, "orMethod", text_value("probor")) &&
              set(fis.get(), 0, "defuzzMethod", text_value("wtaver")) &&
              set(fis.get(), 0, "impMethod", text_value("prod")) &&
              set(fis.get(), 0, "aggMethod", text_value("sum"));
  for (int i = 0; i < n && made; ++i) {
    const std::vector<GridFunction>& row = model.functions[i];
    MxArrayPtr mfs = create_struct_array(1, row.size(), kMfFields);
    if (!mfs) return nullptr;
    for (std::size_t k = 0; k < row.size() && made; ++k) {
      // Decides both the type's name and how many of the three stored parameters are written,
      // leaving out a Gaussian's padding.
      const bool gaussian = row[k].type == GAUSSMF;
      made = set(mfs.get(), k, "name",
                 text_value("in" + std::to_string(i + 1) + "mf" + std::to_string(k + 1))) &&
             set(mfs.get(), k, "type", text_value(gaussian ? "gaussmf" : "trimf")) &&
             set(mfs.get(), k, "params", row_value(row[k].params, gaussian ? 2 : 3));
    }
    const double range[] = {model.in_min[i], model.in_max[i]};
    made = made && set(inputs.get(), i, "name", text_value("x" + std::to_string(i + 1))) &&
           set(inputs.get(), i, "range", row_value(range, 2)) &&
           set(inputs.get(), i, "mf", std::move(mfs));
  }
  for (int o = 0; o < model.outputs && made; ++o) {
    // Each rule gets a linear function of its own in its output, so rule r of the output refers to
    // function r + 1.
    MxArrayPtr mfs = create_struct_array(1, model.rules_per_output, kMfFields);
    if (!mfs) return nullptr;
    for (int r = 0; r < model.rules_per_output && made; ++r) {
      const double* a =
          &model.coefficients[(static_cast<std::size_t>(o) * model.rules_per_output + r) * (n + 1)];
      made = set(mfs.get(), r, "name",
                 text_value("out" + std::to_string(o + 1) + "mf" + std::to_string(r + 1))) &&
             set(mfs.get(), r, "type", text_value("linear")) &&
             set(mfs.get(), r, "params", row_value(a, n + 1));
    }
    const double range[] = {-1.0, 1.0};
    made = made && set(outputs.get(), o, "name", text_value("y" + std::to_string(o + 1))) &&
           set(outputs.get(), o, "range", row_value(range, 2)) &&
           set(outputs.get(), o, "mf", std::move(mfs));
  }
  std::vector<double> antecedent(n), consequent(model.outputs);
  const double one = 1.0;
  for (std::size_t at = 0; at < rules && made; ++at) {
    const int o = static_cast<int>(at / model.rules_per_output);
    const int r = static_cast<int>(at % model.rules_per_output);
    // FIS files count functions from 1, with 0 meaning none, hence the added 1.
    for (int i = 0; i < n; ++i) antecedent[i] = model.antecedents[at * n + i] + 1.0;
    // A rule acts on its own output only and has 0 for the others. In M2, rule 100 has o = 1 and r
    // = 19, so its consequent is [0 20].
    for (int k = 0; k < model.outputs; ++k) consequent[k] = k == o ? r + 1.0 : 0.0;
    made = set(rule_list.get(), at, "antecedent", row_value(antecedent.data(), n)) &&
           set(rule_list.get(), at, "consequent", row_value(consequent.data(), model.outputs)) &&
           set(rule_list.get(), at, "weight", row_value(&one, 1)) &&
           set(rule_list.get(), at, "connection", row_value(&one, 1));
  }
  if (!made) return nullptr;
  // The lists are attached only once everything is made. Until then their own pointers hold them,
  // so each early return frees them.
  mxSetField(fis.get(), 0, "input", inputs.release());
  mxSetField(fis.get(), 0, "output", outputs.release());
  mxSetField(fis.get(), 0, "rule", rule_list.release());
  return fis;
}

}  // namespace

bool write_grid_fis(GridModel const& model, std::string const& path) {
  const MxArrayPtr fis = grid_fis(model);
  std::string error;
  // A null structure ends the expression before the writer is called. The writer's error text is
  // dropped, and the caller learns only that it failed.
  return fis && fisfile::write_fis_file(fis.get(), path, &error);
}

std::vector<std::vector<double>> grid_check_points(GridModel const& model, int count,
                                                   std::uint64_t seed) {
  // Numbers are drawn point by point, so for one seed a smaller count yields the first points of a
  // larger one.
  Sequence random(seed);
  std::vector<std::vector<double>> points(count, std::vector<double>(model.inputs));
  for (std::vector<double>& point : points)
    for (int i = 0; i < model.inputs; ++i)
      point[i] = random.uniform(model.in_min[i], model.in_max[i]);
  return points;
}

bool write_grid_points(std::vector<std::vector<double>> const& points, std::string const& path) {
  File file(std::fopen(path.c_str(), "w"));
  if (!file) return false;
  // Seventeen significant digits let each double be read back exactly; a space separates values
  // and the last one ends the line.
  for (std::vector<double> const& point : points)
    for (std::size_t i = 0; i < point.size(); ++i)
      std::fprintf(file.get(), i + 1 < point.size() ? "%.17g " : "%.17g\n", point[i]);
  bool const written = !std::ferror(file.get());
  // The file is released first so that the deleter does not close it again. fclose comes before
  // written in the test so that it runs even after a failed write, and its result counts because
  // buffered data may fail only when flushed.
  return std::fclose(file.release()) == 0 && written;
}
