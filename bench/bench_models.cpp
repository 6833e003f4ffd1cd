// A minimal FIS text reader for the benchmark models, and the reference loop.
#include "bench_models.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// The numbers between the brackets of "...[a b c]".
std::vector<double> bracketed(std::string const& line) {
  // Stays empty when a bracket is missing; reading ends at the first token that is not a number.
  std::vector<double> values;
  std::string::size_type open = line.find('['), close = line.find(']');
  if (open == std::string::npos || close == std::string::npos) return values;
  std::istringstream in(line.substr(open + 1, close - open - 1));
  double v;
  while (in >> v) values.push_back(v);
  return values;
}

struct InputMF {
  int type;
  double p[3];
};

bool fail(std::string const& path, char const* why) {
  std::fprintf(stderr, "%s: %s\n", path.c_str(), why);
  return false;
}

}  // namespace

bool read_flat_model(std::string const& path, FlatModel& model) {
  std::ifstream file(path);
  if (!file) return fail(path, "cannot open");
  std::vector<std::vector<InputMF>> input_mfs;
  std::vector<std::vector<std::vector<double>>> output_mfs;
  std::string line, section;
  // The reset comes before parsing, so a later failure leaves whatever was read by then in model.
  model = FlatModel();
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '[') {
      section = line;
      // Each header opens a new list, so back() is the section being read. The rules take the
      // numbers of inputs and outputs from these lists and must therefore follow them in the file.
      if (section.rfind("[Input", 0) == 0) input_mfs.emplace_back();
      if (section.rfind("[Output", 0) == 0) output_mfs.emplace_back();
      continue;
    }
    if (section.rfind("[Input", 0) == 0) {
      if (line.rfind("Range=", 0) == 0) {
        std::vector<double> r = bracketed(line);
        if (r.size() != 2) return fail(path, "bad input range");
        model.in_min.push_back(r[0]);
        model.in_max.push_back(r[1]);
      } else if (line.rfind("MF", 0) == 0) {
        std::vector<double> p = bracketed(line);
        if (line.find("'gaussmf'") != std::string::npos && p.size() == 2) {
          // The file gives sigma before the centre. [2 5] becomes {5, 2.828, 0}, and exp(-((x - 5)
          // / 2.828)^2) equals exp(-(x - 5)^2 / (2 * 2^2)).
          input_mfs.back().push_back({GAUSSMF, {p[1], p[0] * std::sqrt(2.0), 0.0}});
        } else if (line.find("'trimf'") != std::string::npos && p.size() == 3) {
          input_mfs.back().push_back({TRIMF, {p[0], p[1], p[2]}});
        } else {
          return fail(path, "input function other than gaussmf or trimf");
        }
      }
    } else if (section.rfind("[Output", 0) == 0 && line.rfind("MF", 0) == 0) {
      if (line.find("'linear'") == std::string::npos) return fail(path, "non-linear output");
      output_mfs.back().push_back(bracketed(line));
    } else if (section == "[Rules]") {
      int const n = static_cast<int>(input_mfs.size());
      int const m = static_cast<int>(output_mfs.size());
      if (model.outputs.empty()) {
        model.inputs = n;
        model.outputs.resize(m);
      }
      std::istringstream in(line);
      // With 2 inputs and 2 outputs, "1 2, 0 3 (1) : 1" gives ante {1, 2} and cons {0, 3}, hence o
      // = 1 and the third function of the second output. The rest of the line is not read.
      std::vector<int> ante(n), cons(m);
      for (int& a : ante) in >> a;
      char comma;
      in >> comma;
      for (int& c : cons) in >> c;
      if (!in || comma != ',') return fail(path, "bad rule");
      int o = -1;
      for (int k = 0; k < m; ++k)
        if (cons[k] != 0) o = o < 0 ? k : -2;
      if (o < 0) return fail(path, "rule must name exactly one output");
      std::vector<double> const& linear = output_mfs[o].at(cons[o] - 1);
      if (static_cast<int>(linear.size()) != n + 1) return fail(path, "bad linear output");
      FlatModel::Output& out = model.outputs[o];
      ++out.rules;
      for (int i = 0; i < n; ++i) {
        // Function numbers count from 1, and 0 leaves the input out of the rule; negative numbers
        // are refused.
        if (ante[i] < 0 || ante[i] > static_cast<int>(input_mfs[i].size()))
          return fail(path, "bad antecedent");
        // An input left out still takes one type and three parameters, since the evaluator moves
        // through the arrays by a fixed stride per rule.
        InputMF const mf = ante[i] == 0 ? InputMF{NOMF, {0, 0, 0}} : input_mfs[i][ante[i] - 1];
        out.types.push_back(mf.type);
        out.params.insert(out.params.end(), mf.p, mf.p + 3);
      }
      // The file puts the constant last, the flat layout first: [2 3 5] for two inputs is stored
      // as 5, 2, 3.
      out.coeffs.push_back(linear[n]);
      out.coeffs.insert(out.coeffs.end(), linear.begin(), linear.begin() + n);
    }
  }
  if (model.outputs.empty()) return fail(path, "no rules");
  return true;
}

FlatModel flat_model_of(GridModel const& grid) {
  FlatModel model;
  int const n = grid.inputs;
  model.inputs = n;
  model.in_min = grid.in_min;
  model.in_max = grid.in_max;
  model.outputs.resize(grid.outputs);
  for (int o = 0; o < grid.outputs; ++o) {
    FlatModel::Output& out = model.outputs[o];
    out.rules = grid.rules_per_output;
    for (int r = 0; r < grid.rules_per_output; ++r) {
      // Rules are numbered across outputs, one output's block after another. With 10 rules per
      // output, o = 1 and r = 3 give 13; with 2 inputs the antecedents then start at 26 and the
      // coefficients at 39.
      std::size_t const at = static_cast<std::size_t>(o) * grid.rules_per_output + r;
      for (int i = 0; i < n; ++i) {
        GridFunction const& f = grid.functions[i][grid.antecedents[at * n + i]];
        out.types.push_back(f.type);
        if (f.type == GAUSSMF)
          out.params.insert(out.params.end(), {f.params[1], f.params[0] * std::sqrt(2.0), 0.0});
        else
          out.params.insert(out.params.end(), f.params, f.params + 3);
      }
      double const* a = &grid.coefficients[at * (n + 1)];
      out.coeffs.push_back(a[n]);
      out.coeffs.insert(out.coeffs.end(), a, a + n);
    }
  }
  return model;
}

void reference_evaluate(FlatModel const& model, double const* x, double* y) {
  int const n = model.inputs;
  for (std::size_t o = 0; o < model.outputs.size(); ++o) {
    FlatModel::Output const& out = model.outputs[o];
    // The pointers run on from rule to rule: type moves by n, p by 3 * n and a by n + 1. The input
    // loop must therefore finish even once w is 0.
    int const* type = out.types.data();
    double const* p = out.params.data();
    double const* a = out.coeffs.data();
    double num = 0.0, den = 0.0;
    for (int r = 0; r < out.rules; ++r) {
      double w = 1.0;
      for (int i = 0; i < n; ++i, ++type, p += 3) {
        double const v = x[i];
        if (*type == GAUSSMF) {
          double const u = (v - p[0]) / p[1];
          w *= std::exp(-u * u);
        } else if (*type == TRIMF) {
          // Each condition implies a positive width, so neither division is by zero. With 0, 2, 4
          // the degree is 0.5 at 1, 1 at 2 and 0.5 at 3.
          if (p[0] < v && v <= p[1])
            w *= (v - p[0]) / (p[1] - p[0]);
          else if (p[1] < v && v < p[2])
            w *= (p[2] - v) / (p[2] - p[1]);
          else
            w *= 0.0;
        }
      }
      double yr = a[0];
      for (int i = 0; i < n; ++i) yr += a[i + 1] * x[i];
      a += n + 1;
      num += w * yr;
      den += w;
    }
    // When no rule fires this gives 0 / 1e-16 = 0 instead of 0 / 0. At a den of 1 the small term
    // vanishes in rounding.
    y[o] = num / (den + 1e-16);
  }
}

#ifdef TSK_BENCH_FUZZYLITE
std::unique_ptr<fl::Engine> load_fuzzylite(std::string const& path) {
  // This setting is global to fuzzylite, not tied to the engine loaded here.
  fl::fuzzylite::setMachEps(0.0);
  std::unique_ptr<fl::Engine> engine(fl::FisImporter().fromFile(path));
  // The methods named in the file are replaced so that the engine multiplies degrees and averages
  // by weight, as reference_evaluate does.
  for (std::size_t b = 0; b < engine->numberOfRuleBlocks(); ++b)
    engine->getRuleBlock(b)->setConjunction(new fl::AlgebraicProduct);
  for (std::size_t o = 0; o < engine->numberOfOutputVariables(); ++o)
    engine->getOutputVariable(o)->setDefuzzifier(new fl::WeightedAverage);
  return engine;
}
#endif

std::vector<std::vector<double>> read_points(std::string const& path, int inputs) {
  std::vector<std::vector<double>> points;
  std::ifstream file(path);
  std::vector<double> point(inputs);
  while (true) {
    // Line breaks do not matter here. A point cut short by the end of the file is dropped, and a
    // file that cannot be opened yields an empty list.
    for (double& v : point) file >> v;
    if (!file) break;
    points.push_back(point);
  }
  return points;
}
