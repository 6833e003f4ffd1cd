// Runs subsystem in the substitute host on a FIS file (read by the host's own
// readfis) and prints the structure it returns, one line per field, in the
// form that fis_dump.m prints in Octave, so that the two can be compared as
// text:
//
//   fis_dump FILE OUTPUTS RULES     (OUTPUTS and RULES: comma-separated lists)
//
// Exit status 0 when subsystem returned a structure, 1 otherwise.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "matlab/mx_array.h"
#include "mex.h"
#include "mex_host.h"

namespace {

std::vector<double> numbers(const std::string& list) {
  std::vector<double> values;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) values.push_back(std::strtod(item.c_str(), nullptr));
  return values;
}

mxArray* row(const std::vector<double>& values) {
  mxArray* a = mxCreateDoubleMatrix(1, values.size(), mxREAL);
  for (size_t k = 0; k < values.size(); ++k) mxGetPr(a)[k] = values[k];
  return a;
}

void dump(const mxArray* a, const std::string& path) {
  size_t rows = mxGetM(a), cols = mxGetN(a);
  if (mxIsStruct(a)) {
    std::vector<std::string> names;
    for (int f = 0; f < mxGetNumberOfFields(a); ++f) {
      const char* name = mxGetFieldNameByNumber(a, f);
      names.push_back(name ? name : "?");
    }
    std::printf("%s = struct %zux%zu", path.c_str(), rows, cols);
    for (const std::string& name : names) std::printf(" %s", name.c_str());
    std::printf("\n");
    for (size_t k = 0; k < rows * cols; ++k) {
      for (int f = 0; f < static_cast<int>(names.size()); ++f) {
        std::string sub = path + "(" + std::to_string(k + 1) + ")." + names[f];
        const mxArray* value = mxGetFieldByNumber(a, k, f);
        if (value == nullptr) {
          std::printf("%s = unset\n", sub.c_str());
        } else {
          dump(value, sub);
        }
      }
    }
  } else if (mxIsChar(a)) {
    std::string text(rows * cols + 1, '\0');
    mxGetString(a, &text[0], text.size());
    std::printf("%s = char %zux%zu \"%s\"\n", path.c_str(), rows, cols, text.c_str());
  } else if (mxIsDouble(a)) {
    std::printf("%s = double %zux%zu", path.c_str(), rows, cols);
    for (size_t k = 0; k < rows * cols; ++k) std::printf(" %.17g", mxGetPr(a)[k]);
    std::printf("\n");
  } else {
    std::printf("%s = class %d\n", path.c_str(), static_cast<int>(mxGetClassID(a)));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: fis_dump FILE OUTPUTS RULES\n");
    return 2;
  }
  MxArrayPtr name(mxCreateString(argv[1]));
  MxArrayPtr outputs(row(numbers(argv[2])));
  MxArrayPtr rules(row(numbers(argv[3])));
  const mxArray* prhs[] = {name.get(), outputs.get(), rules.get()};
  mxArray* plhs[1] = {nullptr};
  if (mexhost::call(mexFunction, 1, plhs, 3, prhs, "subsystem") != 0 || plhs[0] == nullptr)
    return 1;
  MxArrayPtr fis(plhs[0]);
  dump(fis.get(), "fis");
  return 0;
}
