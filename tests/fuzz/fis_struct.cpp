// FIS2System, and readModel, on FIS structures built from the bytes: well
// formed by default, with wrong classes, missing and extra fields, empty
// arrays, wrong sizes, NaN and huge indices chosen by the bytes. The host's
// writefis, given the same structure, either refuses it with one line and
// leaves no file, or writes a file that readfis reads; when FIS2System reads
// both the structure (made of rows only) and what readfis made of the file,
// the models agree. The normalising import leaves the structure as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "matlab/aux_matlab.h"
#include "matlab/fis_import.h"

namespace {

// True when every array in a, at any depth, has at most one row. The FIS
// reader counts the columns of an array, writefis its elements: the two agree
// only on rows.
bool only_rows(const mxArray* a) {
  if (!a) return true;
  if (mxGetM(a) > 1 || mxGetNumberOfDimensions(a) > 2) return false;
  if (!mxIsStruct(a)) return true;
  for (mwSize e = 0; e < mxGetNumberOfElements(a); ++e)
    for (int f = 0; f < mxGetNumberOfFields(a); ++f)
      if (!only_rows(mxGetFieldByNumber(a, e, f))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::TempFile file("written.fis");
  fuzz::Bytes in(data, size);
  MxArrayPtr fis = fuzz::build_fis(in);
  int read = fuzz::check_fis_reader(fis.get());

  // readModel hands a structure of 10 to 13 fields to FIS2System, and a FIS
  // object the structure its conversion gives (here what it holds; the host
  // prints its own line when it holds nothing); it refuses anything else
  // without a line of its own.
  const mxArray* source = fis.get();
  bool candidate = source && mxIsStruct(source) && mxGetNumberOfFields(source) >= 10 &&
                   mxGetNumberOfFields(source) <= 13;
  const bool object = mxIsClass(source, "sugfis") || mxIsClass(source, "mamfis");
  if (object) {
    const mxArray* contents = mexhost::object_contents(source);
    System converted = fuzz::start_model();
    candidate = contents != nullptr;
    read = contents ? fuzz::read_fis(contents, converted) : 0;
  }
  System model = fuzz::start_model();
  const std::string start = fuzz::describe(model);
  int selected;
  std::string printed;
  {
    mexhost::Capture capture;
    selected = readModel(source, model);
    printed = capture.text();
  }
  FUZZ_CHECK(selected == (candidate ? read : 0), printed);
  if (!candidate && !object) FUZZ_CHECK(printed.empty(), printed);
  if (!selected) FUZZ_CHECK(fuzz::describe(model) == start, "a refused source changed the model");

  // The import only reads the structure; what it gives back is a structure
  // FIS2System takes or refuses with its reports, and a refusal has its line.
  if (source) {
    const std::string before = fuzz::describe(source, true);
    FisImport imported = normalize_fis(source);
    FUZZ_CHECK(fuzz::describe(source, true) == before, "normalize_fis changed its argument");
    FUZZ_CHECK((imported.fis == nullptr) == !imported.refusal.empty(),
               "normalize_fis: a result with a refusal, or neither: " + imported.refusal);
    System normalized = fuzz::start_model();
    if (imported.fis) fuzz::read_fis(imported.fis.get(), normalized);
  }

  std::remove(file.path());
  if (fuzz::call_writefis(source, file.path(), &printed) != 0) {
    FUZZ_CHECK(printed.rfind("writefis: ", 0) == 0,
               "writefis refused without a report: " + printed);
    FUZZ_CHECK(file.read().empty() && !std::ifstream(std::string(file.path()) + ".writefis~"),
               "writefis refused but left a file");
    return 0;
  }
  MxArrayPtr again;
  FUZZ_CHECK(fuzz::call_readfis(file.path(), &again, &printed) == 0,
             "readfis refused what writefis wrote: " + printed + file.read());
  System first = fuzz::start_model(), second = fuzz::start_model();
  if (read && only_rows(source) && fuzz::read_fis(again.get(), second)) {
    FUZZ_CHECK(fuzz::read_fis(source, first) == 1, "FIS2System");
    std::string why;
    FUZZ_CHECK(fuzz::same_model(first, second, false, &why),
               "the structure and its FIS file give different models: " + why);
  }
  return 0;
}
