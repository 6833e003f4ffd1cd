// What tsk show tells of a model: its kind and its variables.
#ifndef TSK_CLI_SHAPE_H
#define TSK_CLI_SHAPE_H

#include <string>
#include <utility>
#include <vector>

namespace cli {

struct ShownVariable {
  std::string name;
  double min = 0.0, max = 0.0;
  // How many functions of each type, in the order first met.
  std::vector<std::pair<std::string, int>> functions;
  int rules = -1;  // an output's rules; -1 where not known
};

struct ModelShape {
  std::string kind;  // the FIS type ("sugeno"); "" where a structure gives none
  std::vector<ShownVariable> inputs, outputs;
  bool refused = false;  // a FIS structure the library does not take
  std::string report;    // then what the library printed about it
};

}  // namespace cli

#endif
