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

#include "api/error.h"
#include "model/system.h"

namespace tskfuzzy {

// How a rule's firing degree combines its functions' degrees.
enum class Conjunction { Product, Minimum };

struct Range {
  double min = -100.0;
  double max = 100.0;
};

struct Variable {
  std::string name;  // never empty: a missing or repeated name gets a label
  Range range;
};

// The names and ranges a model carries beside its System.
struct Description {
  std::string name;  // of the system; may be empty
  std::vector<Variable> inputs;
  std::vector<Variable> outputs;
};

// Rule `rule` of output `output`, both 0-based.
struct RulePick {
  int output;
  int rule;
};

// What a reduced model keeps: the source's names and ranges, or the form the
// subsystem MEX function declares (Input1, ..., Output1, ... and -100 to 100).
enum class Reduced { KeepSource, Declared };

struct EvaluateOptions {
  unsigned threads = 0;            // 0: as many as the process may run on
  bool fast = false;               // the plan's fast exp
  const class Model* feeder = nullptr;  // a controller feeding the external inputs
};

struct Linearization {
  int states = 0, externals = 0;
  std::vector<double> A;   // states x states, row after row
  std::vector<double> B;   // states x externals, row after row
  std::vector<double> y0;  // states
};

struct Firing {
  std::vector<double> degrees;    // one per rule of the output
  std::vector<double> gradients;  // rules x inputs, row after row
};

enum class Parameters { Antecedents, Consequents };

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
  // By extension, replacing the file whole.
  void write(const std::string& path) const;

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
  void evaluate(const double* x, double* y, std::size_t points,
                const EvaluateOptions& options = {}, int* flags = nullptr) const;

  Linearization linearize(const double* x, const double* u) const;
  Firing firing(int output, const double* x) const;
  std::vector<double> parameters(Parameters kind) const;
  Model with_parameters(Parameters kind, const std::vector<double>& values) const;
  // The IF-THEN listing; precision 0 writes each number in its shortest exact form.
  std::string listing(int precision = 0) const;

 private:
  struct Contents;
  std::shared_ptr<const Contents> contents_;
};

}  // namespace tskfuzzy

#endif
