// The gateway mexFunction on argument lists built from the bytes: counts of
// arguments and results, models given as FIS structures (well formed or
// not), as FIS objects (given, or returned by a readfis that makes them,
// converted or failing to convert), as names of TXT and FIS files (good ones,
// ones made of the bytes, missing ones, names of odd lengths) and as values
// of other classes, and index vectors of every shape, class and value, full
// and sparse.
//
// Properties: the call returns normally; the arguments are not changed; a
// call either leaves a result and prints no report, or leaves none and ends
// its output with one of the gateway's reports; a result is the FIS
// structure that System2FIS writes for the subsystem of the selected rules.
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "algorithms/utilities.h"
#include "fuzz_support.h"
#include "matlab/aux_matlab.h"
#include "model/constants.h"

namespace {

// The gateway's reports, as printed.
std::vector<std::string> reports() {
  const std::string head = "??? Error using ==> subsystem.cpp\b\b\b\n";
  const std::string help = U_SeeHelp;
  const std::string args = E_NumberArgIn;
  std::vector<std::string> texts = {
      std::string(E_NumberArg) + " " + O_OfIn + ", " + help,
      std::string(E_NumberArg) + " " + O_OfOut + ", " + help,
      E_ArgNoValid,
      args + " The sizes of Outputs and Rules must be the same, " + help,
      args + ", " + help,
      E_Model,
      args + ", " + help + "\nAt least, 1 rule for each output is needed.\nCheck indices.",
      E_FISOut,
  };
  for (std::string& t : texts) t = head + t + "\n\n";
  return texts;
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Files the model argument can name, made once.
struct Files {
  fuzz::TempFile txt{"good.txt"};
  fuzz::TempFile fis{"good.fis"};
  fuzz::TempFile bytes_txt{"bytes.txt"};
  fuzz::TempFile bytes_fis{"bytes.FIS"};
  MxArrayPtr structure;  // the model of fis as a structure
  std::string long_txt;  // a name of 255 characters, naming a good TXT file
  std::string too_long;  // a name of 256 characters

  Files() {
    System model = fuzz::start_model();
    std::string text;
    if (!fuzz::txt_of(model, txt, &text)) fuzz::fail("cannot write the TXT model");
    structure = fuzz::fis_of(model);
    MxArrayPtr name(mxCreateString(fis.path()));
    mxArray* args[] = {structure.get(), name.get()};
    mexhost::Capture quiet;
    if (mexCallMATLAB(0, nullptr, 2, args, "writefis") != 0)
      fuzz::fail("cannot write the FIS model");
    std::string folder = txt.path();
    folder.resize(folder.rfind('/') + 1);
    long_txt = folder + std::string(255 - folder.size() - 4, 'a') + ".txt";
    std::FILE* out = std::fopen(long_txt.c_str(), "wb");
    if (!out) fuzz::fail("cannot write", long_txt);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    too_long = folder + std::string(256 - folder.size() - 4, 'a') + ".txt";
  }
  ~Files() { std::remove(long_txt.c_str()); }
};

// Functions registered with the host for one input, removed with the object.
struct Registrations {
  std::vector<std::string> names;
  void add(const char* name, mexhost::MexFunction fn) {
    mexhost::register_function(name, fn);
    names.push_back(name);
  }
  ~Registrations() {
    for (const std::string& name : names) mexhost::register_function(name, nullptr);
  }
};

// The structure the readfis stand-in puts into the objects it returns.
const mxArray* readfis_contents = nullptr;

void readfis_making_objects(int, mxArray* plhs[], int, const mxArray*[]) {
  plhs[0] = mexhost::create_object("sugfis", mxDuplicateArray(readfis_contents));
}

void convert_to_struct_failing(int, mxArray*[], int, const mxArray*[]) {
  mexPrintf("convertToStruct: cannot convert\n");
  mexhost::fail();
}

void convert_to_struct_giving_a_number(int, mxArray* plhs[], int, const mxArray*[]) {
  plhs[0] = mxCreateDoubleScalar(1);
}

// A FIS object: holding a structure built from the bytes, returned by a
// readfis stand-in, or one whose conversion fails.
MxArrayPtr fis_object(fuzz::Bytes& in, const Files& files, Registrations& registrations) {
  switch (in.below(5)) {
    case 0:
      return MxArrayPtr(mexhost::create_object("sugfis", fuzz::build_fis(in).release()));
    case 1:
      return MxArrayPtr(mexhost::create_object("mamfis", fuzz::build_fis(in).release()));
    case 2:
      readfis_contents = files.structure.get();
      registrations.add("readfis", readfis_making_objects);
      return MxArrayPtr(mxCreateString(files.fis.path()));
    case 3:
      registrations.add("convertToStruct", in.below(2) ? convert_to_struct_failing
                                                       : convert_to_struct_giving_a_number);
      return MxArrayPtr(mexhost::create_object("sugfis", fuzz::build_fis(in).release()));
    default:
      // Of a class that holds no model: never converted.
      return MxArrayPtr(mexhost::create_object("timeseries", fuzz::build_fis(in).release()));
  }
}

MxArrayPtr model_argument(fuzz::Bytes& in, const Files& files, Registrations& registrations) {
  switch (in.below(10)) {
    case 0:
    case 1:
    case 2:
      return fuzz::build_fis(in);
    case 3:
      return MxArrayPtr(mxCreateString(files.txt.path()));
    case 4:
      return MxArrayPtr(mxCreateString(files.fis.path()));
    case 5: {
      const fuzz::TempFile& file = in.below(2) ? files.bytes_fis : files.bytes_txt;
      std::string content = in.text(255);
      file.write(content.data(), content.size());
      return MxArrayPtr(mxCreateString(file.path()));
    }
    case 6: {
      const char* names[] = {
          "", "a", "tx", "txt", "fis", "missing.txt", "missing.fis", "model.fis2", "model.TxT"};
      unsigned k = in.below(sizeof names / sizeof names[0] + 2);
      if (k == sizeof names / sizeof names[0])
        return MxArrayPtr(mxCreateString(files.long_txt.c_str()));
      if (k > sizeof names / sizeof names[0])
        return MxArrayPtr(mxCreateString(files.too_long.c_str()));
      return MxArrayPtr(mxCreateString(names[k]));
    }
    case 7: {
      // Structures of 9 and 14 fields, and other counts.
      std::vector<std::string> fields;
      unsigned n = in.below(16);
      for (unsigned f = 0; f < n; ++f) fields.push_back("f" + std::to_string(f));
      std::vector<const char*> names;
      for (const std::string& f : fields) names.push_back(f.c_str());
      return MxArrayPtr(mxCreateStructMatrix(1, 1, static_cast<int>(n), names.data()));
    }
    case 8:
      return fis_object(in, files, registrations);
    default:
      return fuzz::build_odd_value(in);
  }
}

int zero_based(double value) {
  double t = std::trunc(value);
  if (!(t >= INT_MIN + 1.0 && t <= INT_MAX)) return -1;
  return static_cast<int>(t) - 1;
}

// The result the call should have given, computed from the library directly,
// with the indices worked out from the values the builders took from the bytes.
MxArrayPtr expected(const mxArray* model_argument, const std::vector<double>& output_values,
                    const std::vector<double>& rule_values) {
  System model;
  System sub;
  mexhost::Capture quiet;
  if (!readModel(model_argument, model)) return nullptr;
  size_t n = output_values.size();
  if (rule_values.size() != n) return nullptr;
  std::vector<int> outputs(n), rules(n);
  for (size_t k = 0; k < n; ++k) {
    outputs[k] = zero_based(output_values[k]);
    rules[k] = zero_based(rule_values[k]);
  }
  if (subSystem(model, sub, static_cast<int>(n), outputs.data(), rules.data()) != 0) return nullptr;
  return fuzz::fis_of(sub);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Files files;
  fuzz::Bytes in(data, size);

  int nrhs = in.rare(12) ? static_cast<int>(in.below(6)) : 3;
  int nlhs = in.rare(12) ? 2 + static_cast<int>(in.below(2)) : static_cast<int>(in.below(2));
  Registrations registrations;
  std::vector<MxArrayPtr> owned;
  std::vector<std::vector<double>> numbers(6);
  owned.push_back(model_argument(in, files, registrations));
  unsigned rows = 1, columns = 1 + in.below(4);
  if (in.rare(4)) std::swap(rows, columns);
  if (in.rare(10)) rows = in.below(3);
  for (int k = 1; k < 6; ++k) {
    unsigned r = rows, c = columns;
    if (in.rare(16)) {
      r = in.below(3);
      c = in.below(3);
    }
    owned.push_back(in.rare(30) ? fuzz::build_odd_value(in, &numbers[k])
                                : fuzz::build_index_array(in, r, c, 3, &numbers[k]));
  }
  std::vector<const mxArray*> args;
  std::vector<std::string> before;
  for (int k = 0; k < nrhs; ++k) {
    args.push_back(owned[k].get());
    before.push_back(fuzz::describe(owned[k].get()));
  }

  mxArray* results[4] = {nullptr, nullptr, nullptr, nullptr};
  int status;
  std::string printed;
  {
    mexhost::Capture capture;
    status = mexhost::call(mexFunction, nlhs, results, nrhs, args.data(), "subsystem");
    printed = capture.text();
  }
  std::vector<MxArrayPtr> result;
  for (mxArray* r : results) result.emplace_back(r);

  FUZZ_CHECK(status == 0, "the call did not return normally\n" + printed);
  for (int k = 0; k < nrhs; ++k)
    FUZZ_CHECK(fuzz::describe(args[k]) == before[k], "argument changed: " + std::to_string(k));
  for (int k = 1; k < 4; ++k) FUZZ_CHECK(!result[k], "a result beyond the first slot");

  static const std::vector<std::string> gateway_reports = reports();
  if (!result[0]) {
    bool reported = false;
    for (const std::string& r : gateway_reports) reported = reported || ends_with(printed, r);
    FUZZ_CHECK(reported, "a call without a result does not end with a report\n" + printed);
    return 0;
  }
  FUZZ_CHECK(printed.find("??? Error using ==>") == std::string::npos,
             "a result and a report\n" + printed);
  FUZZ_CHECK(nrhs == 3 && nlhs <= 1, "a result for a wrong call");
  const mxArray* fis = result[0].get();
  FUZZ_CHECK(mxIsStruct(fis) && mxGetNumberOfElements(fis) == 1 && mxGetNumberOfFields(fis) == 10,
             fuzz::describe(fis));
  MxArrayPtr wanted = expected(args[0], numbers[1], numbers[2]);
  FUZZ_CHECK(wanted && fuzz::describe(wanted.get()) == fuzz::describe(fis),
             "the result is not the subsystem of the selected rules");
  fuzz::check_fis_reader(fis);
  return 0;
}
