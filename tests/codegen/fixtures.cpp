#include "fixtures.h"

#include <cstdint>
#include <limits>

#include "tools/benchgen/grid_models.h"

namespace {

using tskfuzzy::Conjunction;

struct FunctionSpec {
  TYPE_MF type;
  std::vector<double> params;
};

struct RuleSpec {
  std::vector<FunctionSpec> functions;  // one per input; NOMF for an input not tested
  std::vector<double> coefficients;     // constant term first
};

// Coefficients in [-2, 2] from a fixed sequence, so that the models are the
// same on every machine.
class Coefficients {
 public:
  double next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0 * 4.0 - 2.0;
  }
  std::vector<double> take(int count) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) values.push_back(next());
    return values;
  }

 private:
  std::uint64_t state = 12345;
};

System system_of(int inputs, const std::vector<std::vector<RuleSpec>>& outputs, double low,
                 double high) {
  std::vector<int> counts;
  for (const auto& rules : outputs) counts.push_back(static_cast<int>(rules.size()));
  System system(inputs, static_cast<int>(outputs.size()), counts.data());
  std::vector<double> mins(inputs, low), maxs(inputs, high);
  system.in_min(mins.data());
  system.in_max(maxs.data());
  for (std::size_t o = 0; o < outputs.size(); ++o)
    for (std::size_t r = 0; r < outputs[o].size(); ++r) {
      Rule rule(inputs);
      const RuleSpec& spec = outputs[o][r];
      for (int k = 0; k < inputs; ++k) {
        rule.change_function(spec.functions[k].type, k);
        Membership* mf = rule.read_function(k);
        for (std::size_t p = 0; p < spec.functions[k].params.size(); ++p)
          mf->edit(static_cast<int>(p), spec.functions[k].params[p]);
      }
      for (std::size_t p = 0; p < spec.coefficients.size(); ++p)
        rule.write_TSK(spec.coefficients[p], static_cast<int>(p));
      system.write_Rule(rule, static_cast<int>(r), static_cast<int>(o));
    }
  return system;
}

tskfuzzy::Description named(const std::string& name, std::vector<std::string> inputs,
                            std::vector<std::string> outputs) {
  tskfuzzy::Description description;
  description.name = name;
  for (auto& input : inputs) description.inputs.push_back({input, {-1.0, 1.0}});
  for (auto& output : outputs) description.outputs.push_back({output, {-1.0, 1.0}});
  return description;
}

// Parameter sets of each type over [-1, 1], the degenerate ones among them
// (equal corners, reversed feet, a slope or exponent of 0, a negative width).
std::vector<std::vector<double>> parameter_sets(TYPE_MF t) {
  switch (t) {
    case BELLMF:
      return {{0.5, 2, 0}, {1, 0.5, 0.3}, {-0.4, 1.5, -0.2}, {0.3, 0, 0.1}};
    case CONSTMF:
      return {{0.25}, {0.75}, {1.5}};
    case GAUSSMF:
      return {{0, 0.5}, {0.3, 0.2}, {-0.5, -0.4}};
    case GAUSS2MF:
      return {{-0.2, 0.3, 0.2, 0.4}, {0.3, 0.2, -0.1, 0.5}};
    case PIMF:
      return {{-1, -0.5, 0.5, 1}, {-0.2, -0.2, 0.3, 0.3}, {0, 0.5, 0.2, 0.8}};
    case PSIGMF:
      return {{5, -0.5, -5, 0.5}, {0, 0, 3, 0.2}};
    case SMF:
      return {{-0.5, 0.5}, {0.2, 0.2}, {0.5, -0.5}};
    case SIGMF:
      return {{4, 0}, {-3, 0.3}, {0, 0.5}};
    case SIG2MF:
      return {{5, -0.5, 5, 0.5}, {0, 0, 2, 0.1}};
    case TRAPMF:
      return {{-1, -0.5, 0.5, 1}, {-0.3, -0.3, 0.1, 0.4}, {0, 0.2, 0.2, 0.2}};
    case TRAP2MF:
      return {{-1, -0.8, -0.6, -0.4, 0, 0.2, 0.5, 0.9},
              {-0.5, -0.5, -0.2, -0.1, 0.1, 0.3, 0.3, 0.6}};
    case TRIMF:
      return {{-1, 0, 1}, {-0.2, -0.2, 0.4}, {0.1, 0.5, 0.5}};
    case ZMF:
      return {{-0.5, 0.5}, {0.1, 0.1}, {0.4, -0.2}};
    default:
      return {};
  }
}

// Two inputs (a state and an external input), one output: every parameter
// set of the type on the first input, with on the second nothing, the first
// set or the second set of the same type.
CodegenModel shape_model(TYPE_MF t, Coefficients& random) {
  std::string name = MF_NAMES[t];
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::vector<std::vector<double>> sets = parameter_sets(t);
  std::vector<RuleSpec> rules;
  for (const auto& set : sets)
    for (int second = 0; second < 3; ++second) {
      FunctionSpec other =
          second == 0 ? FunctionSpec{NOMF, {}} : FunctionSpec{t, sets[(second - 1) % sets.size()]};
      rules.push_back({{{t, set}, other}, random.take(3)});
    }
  CodegenModel model;
  model.name = "shape_" + name;
  model.system = system_of(2, {rules}, -1.0, 1.0);
  model.description = named(name + " shapes", {"x", "u"}, {"y"});
  return model;
}

}  // namespace

std::vector<CodegenModel> codegen_models() {
  Coefficients random;
  std::vector<CodegenModel> models;
  for (int t = BELLMF; t <= ZMF; ++t)
    models.push_back(shape_model(static_cast<TYPE_MF>(t), random));

  // Three inputs (two states, one external), two outputs of different rule
  // counts: mixed types, untested inputs, a rule that tests nothing,
  // coefficients of -0, 0 and extreme size; names a comment must not end on.
  {
    double const nz = -0.0;
    std::vector<RuleSpec> first = {
        {{{GAUSSMF, {0, 0.6}}, {TRIMF, {-1, 0, 1}}, {NOMF, {}}}, {0.5, 1, -1, 2}},
        {{{TRIMF, {-1, -0.5, 0}}, {NOMF, {}}, {SIGMF, {3, 0}}}, {nz, 0, 1e-300, -0.25}},
        {{{NOMF, {}}, {NOMF, {}}, {NOMF, {}}}, {0.125, nz, 0.5, 0}},
        {{{GAUSSMF, {0, 0.6}}, {TRAPMF, {-0.5, 0, 0.5, 1}}, {BELLMF, {0.4, 2, 0.1}}},
         {1e10, -1e10, 3, 1}},
        {{{PIMF, {-1, -0.2, 0.2, 1}}, {TRIMF, {-1, 0, 1}}, {ZMF, {-0.3, 0.6}}}, random.take(4)},
    };
    std::vector<RuleSpec> second = {
        {{{SMF, {-0.5, 0.5}}, {GAUSS2MF, {-0.2, 0.3, 0.2, 0.4}}, {CONSTMF, {0.9}}}, random.take(4)},
        {{{TRAP2MF, {-1, -0.8, -0.6, -0.4, 0, 0.2, 0.5, 0.9}},
          {NOMF, {}},
          {PSIGMF, {2, -1, -2, 1}}},
         random.take(4)},
        {{{SIG2MF, {4, -0.5, 4, 0.5}}, {GAUSSMF, {0.2, 0.5}}, {GAUSSMF, {0.2, 0.5}}},
         random.take(4)},
    };
    CodegenModel model;
    model.name = "mixed";
    model.system = system_of(3, {first, second}, -1.0, 1.0);
    model.description =
        named("mixed */ model", {"level", "rate*/", "valve \xff"}, {"flow", "heat"});
    models.push_back(std::move(model));
  }

  // Narrow triangles: between and beyond them no rule fires.
  {
    std::vector<RuleSpec> rules = {
        {{{TRIMF, {-0.6, -0.4, -0.2}}, {TRIMF, {-0.6, -0.4, -0.2}}}, {1, 2, 3}},
        {{{TRIMF, {0.2, 0.4, 0.6}}, {TRIMF, {-0.6, -0.4, -0.2}}}, {-1, 0.5, 0.25}},
        {{{TRIMF, {0.2, 0.4, 0.6}}, {TRIMF, {0.2, 0.4, 0.6}}}, {2, -3, 1}},
    };
    CodegenModel model;
    model.name = "sparse";
    model.system = system_of(2, {rules}, -1.0, 1.0);
    model.description = named("sparse", {"a", "b"}, {"c"});
    models.push_back(std::move(model));
  }

  // Outputs that overflow for large inputs; the second stays ordinary.
  {
    double const big = std::numeric_limits<double>::max() / 4;
    std::vector<RuleSpec> first = {
        {{{CONSTMF, {1}}, {NOMF, {}}}, {big, big, 0}},
        {{{GAUSSMF, {0, 1}}, {NOMF, {}}}, {1, 9007199254740992.0, 1}},
    };
    std::vector<RuleSpec> second = {{{{NOMF, {}}, {GAUSSMF, {0, 1}}}, {0.5, 0, 1}}};
    CodegenModel model;
    model.name = "huge";
    model.system = system_of(2, {first, second}, -1.0, 1.0);
    model.description = named("huge", {"p", "q"}, {"big", "small"});
    model.float_range = false;
    models.push_back(std::move(model));
  }

  // Grids: M2's Gaussians (4 inputs, 2 outputs, 81 rules each) and a small
  // mixed grid of Gaussians and triangles.
  {
    GridModel grid = make_grid_model(*find_grid_model_spec("M2"));
    CodegenModel model;
    model.name = "grid_m2";
    model.system = grid_system(grid);
    model.description.name = "M2";
    model.linearization_points = 60;
    models.push_back(std::move(model));
  }
  {
    GridModelSpec spec;
    spec.name = "mixed grid";
    spec.functions = {3, 4, 3};
    spec.outputs = 2;
    spec.mixed = true;
    spec.seed = 7;
    CodegenModel model;
    model.name = "grid_mixed";
    model.system = grid_system(make_grid_model(spec));
    model.description.name = spec.name;
    model.linearization_points = 100;
    models.push_back(std::move(model));
  }
  // The same models under the least of the degrees (AND min).
  for (const char* name : {"mixed", "sparse", "grid_mixed", "shape_trapmf", "shape_gaussmf"})
    for (const CodegenModel& model : std::vector<CodegenModel>(models))
      if (model.name == name) {
        CodegenModel least = model;
        least.name += "_min";
        least.conjunction = Conjunction::Minimum;
        models.push_back(std::move(least));
      }
  return models;
}
