// Grid-shaped benchmark models: description, library model and FIS file.
#include "grid_models.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// splitmix64: a small, well-mixed generator whose sequence is the same on
// every platform (the standard distributions are not).
class Sequence {
 public:
  explicit Sequence(std::uint64_t seed) : state(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi), from the top 53 bits.
  double uniform(double lo, double hi) {
    double const unit = static_cast<double>(next() >> 11) * 0x1.0p-53;
    return lo + (hi - lo) * unit;
  }

 private:
  std::uint64_t state;
};

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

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
    double const spacing = count > 1 ? (hi - lo) / (count - 1) : hi - lo;
    model.in_min.push_back(lo);
    model.in_max.push_back(hi);
    std::vector<GridFunction> row;
    for (int f = 0; f < count; ++f) {
      double const c = lo + f * spacing;
      if (spec.mixed && (f + i) % 2 == 1)
        row.push_back({TRIMF, {c - spacing, c, c + spacing}});
      else
        row.push_back({GAUSSMF, {spacing / 2, c, 0.0}});
    }
    model.functions.push_back(row);
    model.rules_per_output *= count;
  }
  Sequence random(spec.seed);
  std::vector<int> index(model.inputs, 0);
  for (int o = 0; o < model.outputs; ++o) {
    // Every combination, the last input's index running fastest.
    for (int r = 0; r < model.rules_per_output; ++r) {
      model.antecedents.insert(model.antecedents.end(), index.begin(), index.end());
      for (int k = model.inputs - 1; k >= 0; --k) {
        if (++index[k] < spec.functions[k]) break;
        index[k] = 0;
      }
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
  std::vector<double> out_min(model.outputs, -1.0), out_max(model.outputs, 1.0);
  system.in_min(in_min.data());
  system.in_max(in_max.data());
  system.out_min(out_min.data());
  system.out_max(out_max.data());
  int const n = model.inputs;
  Rule rule(n);
  for (int o = 0; o < model.outputs; ++o)
    for (int r = 0; r < model.rules_per_output; ++r) {
      std::size_t const at = static_cast<std::size_t>(o) * model.rules_per_output + r;
      for (int i = 0; i < n; ++i) {
        GridFunction const& f = model.functions[i][model.antecedents[at * n + i]];
        rule.change_function(f.type, i);
        Membership* mf = rule.read_function(i);
        if (f.type == GAUSSMF) {
          mf->edit(0, f.params[1]);
          mf->edit(1, f.params[0] * std::sqrt(2.0));
        } else {
          for (int p = 0; p < 3; ++p) mf->edit(p, f.params[p]);
        }
      }
      double const* a = &model.coefficients[at * (n + 1)];
      rule.write_TSK(a[n], 0);
      for (int i = 0; i < n; ++i) rule.write_TSK(a[i], i + 1);
      system.write_Rule(rule, r, o);
    }
  return system;
}

bool write_grid_fis(GridModel const& model, std::string const& path) {
  File file(std::fopen(path.c_str(), "w"));
  if (!file) return false;
  std::FILE* f = file.get();
  int const n = model.inputs;
  int const total = model.outputs * model.rules_per_output;
  std::fprintf(f,
               "[System]\nName='%s'\nType='sugeno'\nVersion=2.0\nNumInputs=%d\nNumOutputs=%d\n"
               "NumRules=%d\nAndMethod='prod'\nOrMethod='probor'\nImpMethod='prod'\n"
               "AggMethod='sum'\nDefuzzMethod='wtaver'\n",
               model.name.c_str(), n, model.outputs, total);
  for (int i = 0; i < n; ++i) {
    std::vector<GridFunction> const& row = model.functions[i];
    std::fprintf(f, "\n[Input%d]\nName='x%d'\nRange=[%.17g %.17g]\nNumMFs=%zu\n", i + 1, i + 1,
                 model.in_min[i], model.in_max[i], row.size());
    for (std::size_t k = 0; k < row.size(); ++k) {
      if (row[k].type == GAUSSMF)
        std::fprintf(f, "MF%zu='in%dmf%zu':'gaussmf',[%.17g %.17g]\n", k + 1, i + 1, k + 1,
                     row[k].params[0], row[k].params[1]);
      else
        std::fprintf(f, "MF%zu='in%dmf%zu':'trimf',[%.17g %.17g %.17g]\n", k + 1, i + 1, k + 1,
                     row[k].params[0], row[k].params[1], row[k].params[2]);
    }
  }
  for (int o = 0; o < model.outputs; ++o) {
    std::fprintf(f, "\n[Output%d]\nName='y%d'\nRange=[-1 1]\nNumMFs=%d\n", o + 1, o + 1,
                 model.rules_per_output);
    for (int r = 0; r < model.rules_per_output; ++r) {
      std::fprintf(f, "MF%d='out%dmf%d':'linear',[", r + 1, o + 1, r + 1);
      double const* a =
          &model.coefficients[(static_cast<std::size_t>(o) * model.rules_per_output + r) * (n + 1)];
      for (int p = 0; p <= n; ++p) std::fprintf(f, p ? " %.17g" : "%.17g", a[p]);
      std::fprintf(f, "]\n");
    }
  }
  std::fprintf(f, "\n[Rules]\n");
  for (int o = 0; o < model.outputs; ++o)
    for (int r = 0; r < model.rules_per_output; ++r) {
      int const* index =
          &model.antecedents[(static_cast<std::size_t>(o) * model.rules_per_output + r) * n];
      for (int i = 0; i < n; ++i) std::fprintf(f, i ? " %d" : "%d", index[i] + 1);
      std::fprintf(f, ",");
      for (int k = 0; k < model.outputs; ++k) std::fprintf(f, " %d", k == o ? r + 1 : 0);
      std::fprintf(f, " (1) : 1\n");
    }
  bool const written = !std::ferror(f);
  return std::fclose(file.release()) == 0 && written;
}

std::vector<std::vector<double>> grid_check_points(GridModel const& model, int count,
                                                   std::uint64_t seed) {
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
  for (std::vector<double> const& point : points)
    for (std::size_t i = 0; i < point.size(); ++i)
      std::fprintf(file.get(), i + 1 < point.size() ? "%.17g " : "%.17g\n", point[i]);
  bool const written = !std::ferror(file.get());
  return std::fclose(file.release()) == 0 && written;
}
