// The C++ column of the front-end table (tests/python/test_front_ends.py):
// the core API's answers, printed as the table compares them.
//
//   front_end_probe read MODEL                  inputs, outputs, names, ranges
//   front_end_probe eval MODEL FEEDER|- X...    outputs at each point (states when fed)
//   front_end_probe subsystem MODEL O R [O R]   the reduced model's names and ranges (1-based)
// A refusal prints "refused: MESSAGE" and ends with status 1.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api/model.h"

namespace {

void describe(const tskfuzzy::Model& model) {
  std::printf("%d %d\n", model.inputs(), model.outputs());
  for (const auto* side : {&model.description().inputs, &model.description().outputs})
    for (const tskfuzzy::Variable& v : *side)
      std::printf("%s %.17g %.17g\n", v.name.c_str(), v.range.min, v.range.max);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string verb = argv[1];
  try {
    const tskfuzzy::Model model = tskfuzzy::Model::read(argv[2]);
    if (verb == "read") {
      describe(model);
    } else if (verb == "eval" && argc >= 4) {
      const std::string feeder_path = argv[3];
      tskfuzzy::Model feeder;
      tskfuzzy::EvaluateOptions options;
      if (feeder_path != "-") {
        feeder = tskfuzzy::Model::read(feeder_path);
        options.feeder = &feeder;
      }
      const std::size_t width = model.point_width(options);
      std::vector<double> x;
      for (int k = 4; k < argc; ++k) x.push_back(std::strtod(argv[k], nullptr));
      const std::size_t points = width ? x.size() / width : 0;
      std::vector<double> y(points * static_cast<std::size_t>(model.outputs()));
      model.evaluate(x.data(), y.data(), points, options);
      for (double v : y) std::printf("%.17g\n", v);
    } else if (verb == "subsystem") {
      std::vector<tskfuzzy::RulePick> picks;
      for (int k = 3; k + 1 < argc; k += 2)
        picks.push_back({std::atoi(argv[k]) - 1, std::atoi(argv[k + 1]) - 1});
      describe(model.subsystem(picks));
    } else {
      return 2;
    }
  } catch (const tskfuzzy::Error& e) {
    std::printf("refused: %s\n", e.what());
    return 1;
  }
  return 0;
}
