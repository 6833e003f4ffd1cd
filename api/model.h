// tskfuzzy::Model, the public face of the library: a TSK model with its
// names, read from and written to every format the library knows, and the
// operations on it. A Model is an immutable value: copies share one model,
// every operation is const, and one Model may be used from many threads at
// once. Indices are 0-based and checked (Error of kind Usage); failures are
// Errors (api/error.h).
//
// The declared functions (algorithms/utilities.h, matlab/aux_matlab.h) stay
// as they are; Model is built on them.
#ifndef TSK_API_MODEL_H
#define TSK_API_MODEL_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "algorithms/model_format.h"
#include "api/conjunction.h"
#include "api/error.h"
#include "model/description.h"
#include "model/system.h"

namespace tskfuzzy {

// A model file's format by its name: the last three characters, in any
// letter case, are fis or txt (no full stop needed), for every reader and
// writer of the library.
using ::model_format;
using ::ModelFormat;

// Rule `rule` of output `output`, both 0-based.
struct RulePick {
  int output;
  int rule;
};

// What a reduced model keeps: the source's names and ranges, or the form the
// subsystem MEX function declares (Input1, ..., Output1, ... and -100 to 100).
enum class Reduced { KeepSource, Declared };

struct EvaluateOptions {
  unsigned threads = 0;                 // 0: as many as the process may run on
  bool fast = false;                    // the plan's fast exp
  const class Model* feeder = nullptr;  // a controller feeding the external inputs
};

// How linearize works out A and B: the closed form in one pass over the
// rules (linearization_one_pass), the declared closed form (linearization),
// or forward differences of a step (linearaprox).
enum class Linearizer { OnePass, Declared, Differences };

struct LinearizeOptions {
  Linearizer method = Linearizer::OnePass;
  double step = 1e-6;  // of Differences: finite, not 0, large enough to move the point
};

struct Linearization {
  int states = 0, externals = 0;
  std::vector<double> A;   // states x states, row after row
  std::vector<double> B;   // states x externals, row after row
  std::vector<double> y0;  // states: the outputs at the point
  // false when an entry of A, B or y0 is infinite or at least 2^53 in
  // magnitude (every entry is written all the same)
  bool in_range = true;
};

struct Firing {
  std::vector<double> degrees;    // one per rule of the output
  std::vector<double> gradients;  // rules x inputs, row after row
};

enum class Parameters { Antecedents, Consequents };

// The files Model::read takes. Any: a FIFO too, read as a file once its
// writer comes (tsk reads a model from a shell's process substitution).
// RegularOnly: a FIFO or a socket is refused at once (Usage), for callers
// that must not wait. A device or a directory is refused either way, and a
// regular file larger than its format's bound before it is read.
enum class ModelFiles { Any, RegularOnly };

class Model {
 public:
  // An empty model (no inputs, no outputs).
  Model();
  // Takes the system; description gives names and ranges (missing entries
  // get labels and the system's ranges).
  explicit Model(System system, Description description = {},
                 Conjunction conjunction = Conjunction::Product);

  // By extension, in any letter case: .fis, .txt (and the formats the
  // library gains). Warnings of the normalising import are appended to
  // warnings when given.
  static Model read(const std::string& path, std::vector<std::string>* warnings = nullptr);
  static Model read(const std::string& path, std::vector<std::string>* warnings, ModelFiles files);
  // By extension, replacing the file whole.
  void write(const std::string& path) const;
  // The bytes write gives a file of that format (for standard output).
  std::string text(ModelFormat format) const;
  // The System itself, moved out when no other Model shares it (copied
  // otherwise); this Model is left empty. For the declared functions, which
  // take System&.
  System take_system();

  int inputs() const;
  int outputs() const;
  int rules(int output) const;
  const System& system() const;
  const Description& description() const;
  Conjunction conjunction() const;

  // Raises Selection with subsystem's report as the message.
  Model subsystem(const std::vector<RulePick>& picks, Reduced form = Reduced::KeepSource) const;

  // The width of a point: inputs(), or the state inputs when fed.
  std::size_t point_width(const EvaluateOptions& options = {}) const;
  // One point; returns Evaluate's result flag.
  int evaluate(const double* x, double* y, const EvaluateOptions& options = {}) const;
  // points rows of x into points rows of y; flags, when not null, gets each
  // point's result flag.
  void evaluate(const double* x, double* y, std::size_t points, const EvaluateOptions& options = {},
                int* flags = nullptr) const;

  // At state x (outputs() values) and external inputs u (inputs() -
  // outputs() values; may be null when there are none).
  Linearization linearize(const double* x, const double* u) const;
  Linearization linearize(const double* x, const double* u, const LinearizeOptions& options) const;
  // The firing degree of each rule of output at the inputs() values x, and
  // its gradient.
  Firing firing(int output, const double* x) const;
  // Whether no rule of output fires (every degree 0) at the point x of
  // point_width(options) values, which makes that output 0; fed, at the
  // states and the feeder's outputs there, by the one feeder rule.
  bool no_rule_fires(int output, const double* x, const EvaluateOptions& options = {}) const;
  // The flat parameter vector of the whole model, or of one rule.
  std::vector<double> parameters(Parameters kind) const;
  std::vector<double> parameters(Parameters kind, RulePick rule) const;
  // A model with the vector written back (exactly as many values as
  // parameters gives), the same names and ranges.
  Model with_parameters(Parameters kind, const std::vector<double>& values) const;
  Model with_parameters(Parameters kind, RulePick rule, const std::vector<double>& values) const;
  // The IF-THEN listing; precision 0 writes each number in its shortest exact form.
  std::string listing(int precision = 0) const;

 private:
  struct Contents;
  std::shared_ptr<const Contents> contents_;
};

// The model with each input a rule does not test (NOMF) as a constant
// factor of exactly 1, which gives the same results under either
// conjunction: the toolkits' readfis reads no function without parameters,
// so a FIS file of this model is one they read. (write keeps NOMF, which
// the library's own readers take.)
Model untested_as_constant(const Model& model);

// What a front end warns of before it writes model to path: a TXT model
// file keeps 10 significant digits, so a model some of whose numbers had
// more gets the warning, which points to .fis. "" when there is nothing to
// warn of (every number kept, or path no .txt name).
std::string write_warning(const Model& model, const std::string& path);

}  // namespace tskfuzzy

#endif
