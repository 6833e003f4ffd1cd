// Runs one reading step on a model file and exits, so that
// bench/memory_bench.py can measure the step's peak memory on its own:
//
//   memory_steps txt FILE       TXT2System
//   memory_steps readfis FILE   the host's readfis alone
//   memory_steps fis FILE       the host's readfis, then FIS2System
//
// Exit status 0 when the step read the model, 1 when it refused it.
#include <cstdio>
#include <cstring>
#include <string>

#include "algorithms/utilities.h"
#include "matlab/aux_matlab.h"
#include "mex.h"
#include "mex_host.h"
#include "model/system.h"

namespace {

const char* mode = "";
const char* file = "";
int result = 1;

void step(int, mxArray*[], int, const mxArray*[]) {
  System model;
  if (std::strcmp(mode, "txt") == 0) {
    result = TXT2System(file, model) ? 0 : 1;
    return;
  }
  MxArrayPtr name(mxCreateString(file));
  mxArray* args[] = {name.get()};
  mxArray* read[1] = {nullptr};
  if (mexCallMATLAB(1, read, 1, args, "readfis") != 0) return;
  MxArrayPtr fis(read[0]);
  if (std::strcmp(mode, "readfis") == 0) {
    result = 0;
    return;
  }
  result = FIS2System(fis.get(), model) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: memory_steps txt|readfis|fis FILE\n");
    return 2;
  }
  mode = argv[1];
  file = argv[2];
  mexhost::Capture quiet;  // the readers' reports are not what is measured
  if (mexhost::call(step, 0, nullptr, 0, nullptr, "memory_steps") != 0) return 1;
  return result;
}
