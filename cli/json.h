// The JSON that tsk writes with --json (nlohmann-json, when the build has it).
#ifndef TSK_CLI_JSON_H
#define TSK_CLI_JSON_H

#include <cstddef>
#include <string>
#include <vector>

#include "cli/models.h"
#include "cli/shape.h"

namespace cli {

// Whether this build writes JSON; kNoJson says why it does not.
bool json_available();
extern const char kNoJson[];

// One point of eval on one line: {"inputs":{NAME:VALUE,...},"outputs":{...}}.
// Numbers are written in their shortest exact form; NaN and infinities,
// which JSON cannot hold, as null.
std::string json_point(const std::vector<std::string>& input_names, const double* x, std::size_t n,
                       const std::vector<std::string>& output_names, const double* y,
                       std::size_t m);

// A linearization: {"point":{INPUT:VALUE,...},"A":[[...],...],"B":[[...],...],
// "y0":[...]}; A and B row by row, a row per output.
std::string json_linearization(const ModelNames& names, const std::vector<double>& point,
                               const std::vector<std::vector<double>>& a,
                               const std::vector<std::vector<double>>& b,
                               const std::vector<double>& y0);

// What tsk show tells, as one object: {"model":NAME,"kind":TYPE,"inputs":[{"name":..,
// "range":[MIN,MAX],"functions":{TYPE:COUNT,...}},...],"outputs":[{"name":..,"range":[..],
// "rules":COUNT},...],"refused":null or the library's report}.
std::string json_shape(const std::string& name, const ModelShape& shape);

}  // namespace cli

#endif
