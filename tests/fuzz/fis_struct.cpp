// FIS2System, and readModel, on FIS structures built from the bytes: well
// formed by default, with wrong classes, missing and extra fields, empty
// arrays, wrong sizes, NaN and huge indices chosen by the bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "matlab/aux_matlab.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Bytes in(data, size);
  mexhost::Array fis = fuzz::buildFis(in);
  int read = fuzz::checkFisReader(fis.get());

  // readModel hands a structure of 10 to 13 fields to FIS2System and refuses
  // anything else without a line of its own.
  const mxArray* source = fis.get();
  bool candidate = source && mxIsStruct(source) && mxGetNumberOfFields(source) >= 10 &&
                   mxGetNumberOfFields(source) <= 13;
  System model = fuzz::startModel();
  const std::string start = fuzz::describe(model);
  int selected;
  std::string printed;
  {
    mexhost::Capture capture;
    selected = readModel(source, model);
    printed = capture.text();
  }
  FUZZ_CHECK(selected == (candidate ? read : 0), printed);
  if (!candidate) FUZZ_CHECK(printed.empty(), printed);
  if (!selected) FUZZ_CHECK(fuzz::describe(model) == start, "a refused source changed the model");
  return 0;
}
